#pragma once
// The CLI's stand-ins for the GUI's message boxes, beep and "Please wait" window: each becomes
// a line on the error stream.

#include <ostream>

#include "common/codepage.h"
#include "common/outside.h"

namespace rw::cli {

class StreamUi : public IUi {
 public:
  // Messages are texts of the code page of `text`; they are printed in UTF-8.
  explicit StreamUi(std::ostream& err, TextEncoding text = {}) : err_(err), text_(text) {}
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  void Beep() override { ++beeps; }
  void ShowPleaseWait() override;
  void HidePleaseWait() override {}

  int beeps = 0;
  int messages = 0;

 private:
  std::ostream& err_;
  TextEncoding text_;
};

// Local time formats for reports: dd.mm.yyyy and hh:mm:ss; "." as decimal separator unless the
// machine's user has another (a Wine prefix's, when the tool follows a game there).
class PlainLocale : public ILocale {
 public:
  explicit PlainLocale(char decimalSeparator = '.') : decimal_(decimalSeparator) {}
  char DecimalSeparator() override { return decimal_; }
  std::string FormatDateTime(const LocalDateTime& t) override;

 private:
  char decimal_;
};

// The shell's "open": the CLI prints what it would open.
class PrintingShell : public IShell {
 public:
  explicit PrintingShell(std::ostream& out) : out_(out) {}
  bool Open(const std::string& target) override;

 private:
  std::ostream& out_;
};

}  // namespace rw::cli
