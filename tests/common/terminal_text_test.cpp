#include "common/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rw {
namespace {

// Rows give input, line-break handling, encoding and the exact expected output.
TEST(TerminalSafe, ControlCharactersShowAsEscapes) {
  const struct {
    const char* name;
    std::string in;
    LineBreaks breaks;
    TerminalEncoding encoding;
    std::string out;
  } cases[] = {
      {"plain text unchanged", "Jágr 3-2 <b>", LineBreaks::Escape, TerminalEncoding::Utf8, "Jágr 3-2 <b>"},
      {"clear screen", "a\x1b[2Jb", LineBreaks::Escape, TerminalEncoding::Utf8, "a\\x1b[2Jb"},
      {"window title and bell", "\x1b]0;pwned\x07", LineBreaks::Escape, TerminalEncoding::Utf8,
       "\\x1b]0;pwned\\x07"},
      {"DEL and NUL", std::string("a\x7f\0b", 4), LineBreaks::Escape, TerminalEncoding::Utf8, "a\\x7f\\x00b"},
      {"C1 CSI in UTF-8",
       "a\xC2\x9B"
       "2Jb",
       LineBreaks::Escape, TerminalEncoding::Utf8, "a\\u009b2Jb"},
      {"lone byte of no UTF-8 sequence", "a\x9B\xFF", LineBreaks::Escape, TerminalEncoding::Utf8,
       "a\\x9b\\xff"},
      {"cut sequence at the end", "a\xE2\x82", LineBreaks::Escape, TerminalEncoding::Utf8, "a\\xe2\\x82"},
      {"tab and LF in one field", "a\tb\nc", LineBreaks::Escape, TerminalEncoding::Utf8, "a\\x09b\\x0ac"},
      {"tab, LF and CR LF in lines", "a\tb\nc\r\nd", LineBreaks::Keep, TerminalEncoding::Utf8,
       "a\tb\nc\r\nd"},
      {"CR alone overwrites its line", "safe\rEVIL", LineBreaks::Keep, TerminalEncoding::Utf8,
       "safe\\x0dEVIL"},
      {"code page letters stay", "\x8A\x9B\xE1\x1b", LineBreaks::Escape, TerminalEncoding::CodePage,
       "\x8A\x9B\xE1\\x1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalSafe(c.in, c.breaks, c.encoding), c.out);
  }
}

TEST(EchoedInput, LongInputIsCutWithItsLengthSaid) {
  EXPECT_EQ(EchoedInput("12x"), "12x");
  EXPECT_EQ(EchoedInput(std::string(80, 'a')), std::string(80, 'a'));
  // Past 80 bytes the first 80 are kept, followed by "... (N bytes)" with the full input length:
  // 81 gives "... (81 bytes)".
  EXPECT_EQ(EchoedInput(std::string(81, 'a')), std::string(80, 'a') + "... (81 bytes)");
}

}  // namespace
}  // namespace rw
