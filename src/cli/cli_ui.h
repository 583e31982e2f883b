#pragma once
// The CLI's stand-ins for the GUI's message boxes, beep and "Please wait" window: each becomes
// a line on the error stream.

#include <ostream>

#include "common/codepage.h"
#include "common/outside.h"
#include "platform/system.h"  // PlainLocale, PrintingShell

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

}  // namespace rw::cli
