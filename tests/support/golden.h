#pragma once
// Byte-for-byte comparison of what a test builds with what it expects, and with reference files
// kept under tests/data. On a mismatch the message names the first differing offset and shows
// the bytes around it in both, so a fault in a binary format shows where it starts rather than
// as two vectors of thousands of numbers.
//
// The reference files are made by the tests that compare them: run those tests with
// RW_REGENERATE_GOLDENS=1 in the environment and each writes what it built over its reference
// file (and passes), e.g. `RW_REGENERATE_GOLDENS=1 ctest --preset dev -R ReferenceFile`, or
// scripts/regenerate-goldens. Review the change with git diff before committing it.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "common/bytes.h"

namespace rw::test {

// Empty when the two are equal; otherwise the first differing offset (the shorter one's size
// when one is a prefix of the other), both sizes, and `context` bytes before and after that
// offset from each, side by side in hex.
std::string DescribeFirstDifference(ByteSpan expected, ByteSpan actual, std::size_t context = 16);

// EXPECT_TRUE(BytesEqual(expected, actual)) in place of EXPECT_EQ on byte vectors.
::testing::AssertionResult BytesEqual(ByteSpan expected, ByteSpan actual);

// Compares `actual` with the reference file `golden`. With RW_REGENERATE_GOLDENS=1 it writes
// `actual` to `golden` instead (creating its folder) and succeeds unless the write fails.
::testing::AssertionResult MatchesGolden(const std::filesystem::path& golden, ByteSpan actual);

// Whether RW_REGENERATE_GOLDENS=1 is set.
bool RegeneratingGoldens();

}  // namespace rw::test
