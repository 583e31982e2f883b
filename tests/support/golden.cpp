/*
 * Finds the first offset where two byte sequences part and shows a hex window around it in two
 * columns; BytesEqual and MatchesGolden pass exactly when that description is empty. MatchesGolden
 * either compares with the reference file or, with regeneration switched on, writes it.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace rw::test {
namespace {

// Bytes per row of the window; each byte takes three characters, so one column is 48 characters
// wide.
constexpr std::size_t kRowBytes = 16;

// One row of the window: each byte as " xx", "*xx" where the other side differs there, " --"
// past this side's end.
std::string HexRow(ByteSpan mine, ByteSpan other, std::size_t from, std::size_t to) {
  std::string row;
  char cell[8];
  for (std::size_t i = from; i < from + kRowBytes; ++i) {
    // Cells past `to` stay blank so the last row keeps its width; a cell before `to` but past this
    // side's own end shows as missing.
    if (i >= to || i >= mine.size()) {
      row += i >= to ? "   " : " --";
      continue;
    }
    // A byte also counts as differing where the other side has no byte at all.
    const bool differs = i >= other.size() || other[i] != mine[i];
    std::snprintf(cell, sizeof cell, "%c%02x", differs ? '*' : ' ', mine[i]);
    row += cell;
  }
  return row;
}

}  // namespace

std::string DescribeFirstDifference(ByteSpan expected, ByteSpan actual, std::size_t context) {
  const std::size_t common = std::min(expected.size(), actual.size());
  const auto mismatch =
      std::mismatch(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(common), actual.begin());
  const auto at = static_cast<std::size_t>(mismatch.first - expected.begin());
  // A matching prefix leaves `at` at `common`; only equal sizes then mean equality, otherwise the
  // reported offset is the shorter side's end.
  if (at == common && expected.size() == actual.size()) return {};

  char line[160];
  std::snprintf(line, sizeof line,
                "first difference at offset %zu (0x%zx); expected %zu bytes, actual %zu bytes\n", at, at,
                expected.size(), actual.size());
  std::string out = line;
  // Rows start at `from`, not at a multiple of 16: with `at` 40 and context 16, from is 24 and to
  // is 57 when both sides are longer, giving rows at 24, 40 and 56.
  const std::size_t from = at - std::min(at, context);
  const std::size_t to = std::min(at + context + 1, std::max(expected.size(), actual.size()));
  // Puts "actual" over the second column: the 48-character column less the eight of "expected",
  // plus the two-space gap.
  out += "  offset    expected" + std::string(3 * kRowBytes - 8 + 2, ' ') + "actual\n";
  for (std::size_t row = from; row < to; row += kRowBytes) {
    std::snprintf(line, sizeof line, "  %08zx ", row);
    out += line + HexRow(expected, actual, row, to) + "  " + HexRow(actual, expected, row, to) + "\n";
  }
  out += "  (* marks bytes that differ, -- bytes past that side's end)";
  return out;
}

::testing::AssertionResult BytesEqual(ByteSpan expected, ByteSpan actual) {
  const std::string difference = DescribeFirstDifference(expected, actual);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference;
}

bool RegeneratingGoldens() {
  const char* value = std::getenv("RW_REGENERATE_GOLDENS");
  return value && std::string(value) == "1";
}

::testing::AssertionResult MatchesGolden(const std::filesystem::path& golden, ByteSpan actual) {
  if (RegeneratingGoldens()) {
    std::error_code ec;
    std::filesystem::create_directories(golden.parent_path(), ec);
    std::ofstream out(golden, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(actual.data()), static_cast<std::streamsize>(actual.size()));
    // Closing flushes the data first, so the check after it also catches a failure of the final
    // write.
    out.close();
    if (!out) return ::testing::AssertionFailure() << "cannot write the reference file " << golden.string();
    std::printf("wrote the reference file %s (%zu bytes)\n", golden.string().c_str(), actual.size());
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(golden, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure() << "the reference file " << golden.string()
                                         << " is missing; RW_REGENERATE_GOLDENS=1 makes it from this test";
  }
  const Bytes expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string difference = DescribeFirstDifference(expected, actual);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "differs from the reference file " << golden.string() << "\n"
         << difference << "\nIf the change is meant, RW_REGENERATE_GOLDENS=1 rewrites the reference file.";
}

}  // namespace rw::test
