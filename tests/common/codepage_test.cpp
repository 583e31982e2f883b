/*
 * Tests conversion between single-byte Windows code pages and UTF-8, and the host-encoding wrapper
 * that decides when file names are converted. Every row must give the same UTF-8 and come back to
 * the same bytes. Every byte of every known code page must round-trip, so the 128 upper bytes must
 * map to distinct code points. UTF-8 characters a code page lacks are refused with a Conversion
 * error naming the character, and malformed UTF-8 with an Invalid error, each at the offset where
 * the bad character starts.
 */
#include "common/codepage.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

// One name per row: its bytes in the code page and the same text in UTF-8.
struct NameCase {
  const char* what;
  int codePage;
  std::string bytes;
  std::string utf8;
};

// Rows named "undefined" expect the byte to come out as the code point of the same number, so the
// way back can still restore it.
const NameCase kNames[] = {
    {"Latin accents", 1252, "J\xE1gr \xC5str\xF6m", "J\xC3\xA1gr \xC3\x85str\xC3\xB6m"},
    {"euro and quotes", 1252, "\x80\x93\x9C", "\xE2\x82\xAC\xE2\x80\x9C\xC5\x93"},
    {"undefined 0x81 0x8D", 1252, "a\x81\x8D", "a\xC2\x81\xC2\x8D"},
    {"Cyrillic", 1251, "\xCA\xEE\xE2\xE0\xEB\xB8\xE2",
     "\xD0\x9A\xD0\xBE\xD0\xB2\xD0\xB0\xD0\xBB\xD1\x91\xD0\xB2"},
    {"Macedonian KJE", 1251, "\x8D\xEE\xED\xE5\xE2", "\xD0\x8C\xD0\xBE\xD0\xBD\xD0\xB5\xD0\xB2"},
    {"undefined 0x98", 1251, "\x98", "\xC2\x98"},
    {"Czech", 1250, "Ji\xF8\xED \x8Akoda", "Ji\xC5\x99\xC3\xAD \xC5\xA0koda"},
    {"Polish", 1250, "\xA3\xF3\xE6", "\xC5\x81\xC3\xB3\xC4\x87"},
    {"undefined 0x98", 1250, "\x98", "\xC2\x98"},
    {"Greek", 1253, "\xC1\xE8\xDE\xED\xE1", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"},
    {"undefined 0xAA above the C1 controls", 1253, "\xAA", "\xC2\xAA"},
    {"Turkish", 1254, "\xDE\xFCkr\xFC", "\xC5\x9E\xC3\xBCkr\xC3\xBC"},
    {"Baltic", 1257, "\xD0ilut\xEB", "\xC5\xA0ilut\xC4\x97"},
    {"Thai", 874, "\xCA\xC1", "\xE0\xB8\xAA\xE0\xB8\xA1"},
};

TEST(CodePage, NamesConvertBothWays) {
  for (const auto& c : kNames) {
    SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(c.codePage));
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8);
    auto back = Utf8ToCodePage(c.utf8, c.codePage);
    // The conversion back returns a result that can fail, so the assertion stops the row before a
    // failed result is dereferenced.
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, c.bytes);
  }
}

TEST(CodePage, EveryByteComesBackInEveryCodePage) {
  std::string all;
  // All 256 byte values in order, including NUL and the ASCII half, so a conversion that dropped
  // or altered any single byte would show in the comparison.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Only the upper half is compared pairwise, 128 bytes giving 8128 pairs per code page.
  for (int cp : kKnownCodePages) {
    SCOPED_TRACE(cp);
    const std::string utf8 = CodePageToUtf8(all, cp);
    auto back = Utf8ToCodePage(utf8, cp);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, all);
    // No two bytes share a character, or the way back could not tell them apart.
    for (int a = 128; a < 256; ++a)
      for (int b = a + 1; b < 256; ++b)
        ASSERT_NE(CodePointOf(static_cast<unsigned char>(a), cp),
                  CodePointOf(static_cast<unsigned char>(b), cp));
  }
}

// The offset is the byte position in the UTF-8 input where the refused character begins: "ab"
// before a four-byte character gives 2, one letter before a two-byte character gives 1.
TEST(CodePage, CharactersOutsideTheCodePageAreRefusedByName) {
  const struct {
    int codePage;
    std::string utf8;
    std::string character;
    std::int64_t offset;
  } cases[] = {
      {1252, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\"\xD0\x98\" (U+0418)", 0},  // Иван
      {1251, "J\xC3\xA1gr", "\"\xC3\xA1\" (U+00E1)", 1},                       // Jágr
      {1250, "ab\xF0\x9F\x8F\x92", "\"\xF0\x9F\x8F\x92\" (U+1F3D2)", 2},       // a hockey stick
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    auto r = Utf8ToCodePage(c.utf8, c.codePage);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ErrorCode::Conversion);
    // The message quotes the character itself, then its code point as U+ and hex digits.
    EXPECT_EQ(r.error().message, c.character + " is not in code page " + std::to_string(c.codePage));
    EXPECT_EQ(r.error().offset, c.offset);
  }
}

// Invalid, unlike Conversion, marks input that is not UTF-8 at all, whatever the code page.
TEST(CodePage, MalformedUtf8IsRefused) {
  const std::pair<std::string, std::int64_t> cases[] = {
      {"ab\xC3", 2},            // cut short
      {"\xC0\xAF", 0},          // overlong "/"
      {"x\xED\xA0\x80", 1},     // a surrogate
      {"\xE1", 0},              // 1252 bytes given as if they were UTF-8
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"ok\x80", 2},            // a lone continuation byte
  };
  for (const auto& [text, offset] : cases) {
    SCOPED_TRACE(offset);
    auto r = Utf8ToCodePage(text, 1252);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ErrorCode::Invalid);
    // A sequence cut short reports the offset of its lead byte, not the end of the text: "ab\xC3"
    // gives 2.
    EXPECT_EQ(r.error().offset, offset);
  }
}

// The second member says whether the host stores file names as UTF-8; when it is false every call
// below returns its input unchanged.
TEST(CodePage, HostEncodingConvertsOnlyWhereTheHostIsUtf8) {
  const TextEncoding windows{1251, false};
  const TextEncoding utf8Host{1251, true};
  const std::string name = "\xC8\xE2\xE0\xED__BOS-TOR.log";                  // Иван__BOS-TOR.log in 1251
  const std::string utf8 = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD__BOS-TOR.log";  // the same in UTF-8

  EXPECT_EQ(windows.HostFileName(name), name);
  EXPECT_EQ(windows.TextOfHostName(name), name);
  EXPECT_EQ(*windows.FromHost(name), name);

  // With a UTF-8 host, HostFileName turns code page text into UTF-8, while TextOfHostName and
  // FromHost turn it back.
  EXPECT_EQ(utf8Host.HostFileName(name), utf8);
  EXPECT_EQ(utf8Host.TextOfHostName(utf8), name);
  EXPECT_EQ(*utf8Host.FromHost(utf8), name);
  // A host name that is not UTF-8 (a file saved under the raw bytes) is taken as it is.
  EXPECT_EQ(utf8Host.TextOfHostName(name), name);
  // FromHost, unlike TextOfHostName, does not fall back to the raw bytes: converting this name
  // into code page 1252 instead of 1251 gives an error.
  EXPECT_FALSE(TextEncoding({1252, true}).FromHost(utf8).ok());
}

}  // namespace
}  // namespace rw
