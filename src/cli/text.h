#pragma once
// The CLI's text edge. The core keeps texts as bytes in the installation's text code page; the
// terminal, JSON and `show`'s CSV want UTF-8, and what the user types arrives in UTF-8 on Linux.
// Every conversion here uses the one TextEncoding the command was started with.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "common/codepage.h"

namespace rw::cli {

// A text of the system, for a person or a script.
inline std::string ShowText(std::string_view text, const TextEncoding& enc) {
  return enc.ToUtf8(text);
}

// A path as the CLI prints it: with the separator of the machine it runs on, whichever of "\"
// and "/" the system or the user wrote. Every path the CLI prints goes through here.
std::string ShownPath(std::string_view path);
// A line of the check report. Like any text, except its ending ": ОК" for a column whose records
// agree: those are the report's own bytes CE CA of code page 1251, shown as "ОК" whatever the
// text code page.
std::string ShowReportLine(std::string_view line, const TextEncoding& enc);

// The text encoding of a CLI command: the platform's (on Linux the settings store's "TextCodePage",
// default 1252), or `codePage` when it is not 0. A damaged stored value is told on `err`.
TextEncoding CliTextEncoding(int codePage, std::ostream& err);

// An output stream for messages that passes everything on to `target` a line at a time, with
// control characters escaped (common/terminal_text.h): the error stream carries file names and
// texts of other players' logs, and none of them may drive the terminal.
class TerminalSafeStream : public std::ostream {
 public:
  explicit TerminalSafeStream(std::ostream& target);
  ~TerminalSafeStream() override;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::ostream& target) : target_(target) {}
    void Emit();

   protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    std::ostream& target_;
    std::string line_;
  };
  Buffer buffer_;
};

}  // namespace rw::cli
