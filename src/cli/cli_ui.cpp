/*
 * Turns the UI's message and "please wait" calls into lines on the error stream, converted from
 * the message code page, and counts messages and beeps in public fields.
 */
#include "cli/cli_ui.h"

#include <string>

#include "cli/text.h"

namespace rw::cli {

void StreamUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  ++messages;
  std::string line = text;
  for (char& c : line) {
    // Line breaks become spaces so each message stays on one line.
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string prefix = caption;
  if (prefix.empty()) {
    prefix = icon == MessageIcon::Error ? "Error" : icon == MessageIcon::Warning ? "Warning" : "Message";
  }
  err_ << ShowText(prefix, text_) << " " << ShowText(line, text_) << "\n";
}

void StreamUi::ShowPleaseWait() {
  err_ << "Searching addresses...\n";
}

}  // namespace rw::cli
