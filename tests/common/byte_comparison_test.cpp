// The byte comparison the format tests report through: the first differing offset and the bytes
// around it, from both sides.
#include <gtest/gtest.h>

#include "support/golden.h"

namespace rw {
namespace {

TEST(ByteComparison, NamesTheFirstDifferenceWithAWindowOfBothSides) {
  Bytes expected(40);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i);
  Bytes actual = expected;
  EXPECT_EQ(test::DescribeFirstDifference(expected, actual), "");
  EXPECT_TRUE(test::BytesEqual(expected, actual));

  actual[20] = 0xAB;
  actual[22] = 0xCD;
  const std::string text = test::DescribeFirstDifference(expected, actual);
  EXPECT_EQ(text,
            "first difference at offset 20 (0x14); expected 40 bytes, actual 40 bytes\n"
            "  offset    expected                                          actual\n"
            "  00000004  04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13   04 05 06 07 08 09 0a 0b 0c 0d 0e "
            "0f 10 11 12 13\n"
            "  00000014 *14 15*16 17 18 19 1a 1b 1c 1d 1e 1f 20 21 22 23  *ab 15*cd 17 18 19 1a 1b 1c 1d 1e "
            "1f 20 21 22 23\n"
            "  00000024  24" +
                std::string(45, ' ') + "   24" + std::string(45, ' ') + "\n" +
                "  (* marks bytes that differ, -- bytes past that side's end)");
  EXPECT_FALSE(test::BytesEqual(expected, actual));

  // One side a prefix of the other: the difference is where the shorter one ends.
  const Bytes shorter(expected.begin(), expected.begin() + 3);
  const std::string cut = test::DescribeFirstDifference(expected, shorter);
  EXPECT_NE(cut.find("first difference at offset 3 (0x3); expected 40 bytes, actual 3 bytes\n"),
            std::string::npos)
      << cut;
  EXPECT_NE(cut.find("  00000000  00 01 02*03"), std::string::npos) << cut;
  EXPECT_NE(cut.find("  00 01 02 -- --"), std::string::npos) << cut;
}

}  // namespace
}  // namespace rw
