#pragma once
// Texts that reach a terminal from outside: names, cells and file names from logs other players
// send, lines of files we read. A terminal obeys control sequences inside them (clear the
// screen, set the window title, write the clipboard), so every such text is printed with its
// control characters shown as escapes ("\x1b"), never raw. JSON output needs none of this: its
// encoder escapes what it must and keeps the texts exact.

#include <cstddef>
#include <string>
#include <string_view>

namespace rw {

// How the text is encoded: UTF-8 (what the tool prints), or the single-byte text code page
// (`--raw` output), whose bytes 0x80 to 0xFF are letters of the code page.
enum class TerminalEncoding { Utf8, CodePage };

// Whether tab and line ends (LF, CR LF) may pass: they may inside output that is made of lines (a
// message, a CSV file); a single field of an aligned table or a one-line message keeps its place
// only when they are escaped too.
enum class LineBreaks { Escape, Keep };

// The text with C0 controls (but tab, LF and CR LF when `breaks` is Keep), DEL and ESC written as
// "\xHH". In UTF-8, the C1 controls U+0080 to U+009F are written "\u0080" to "\u009f", and a
// byte that is not part of a well-formed sequence as "\xHH", so the result is valid UTF-8. A
// text without such characters is returned unchanged.
std::string TerminalSafe(std::string_view text, LineBreaks breaks = LineBreaks::Escape,
                         TerminalEncoding encoding = TerminalEncoding::Utf8);

// How much of an input line a message repeats.
inline constexpr std::size_t kEchoedInputBytes = 80;

// A piece of input quoted in a message: at most its first 80 bytes, then "... (N bytes)" when
// it is longer, so one bad line of a hostile file cannot flood the error stream.
std::string EchoedInput(std::string_view input);

}  // namespace rw
