/*
 * Builds the mail link and the messages around the mail command, and assembles the help dialog's
 * content. MailCommand first shows which log to attach, then hands MailLink's text to the shell.
 * MailLink converts the panel text to UTF-8 and percent-encodes it with PercentEncode.
 * GetHelpContent lists only those bundled documents it finds in the program folder.
 */
#include "shell/mail.h"

#include "shell/messages.h"

#include "common/files.h"
#include "common/paths.h"

namespace rw {

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                            b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      // High nibble first, then low: a space (0x20) becomes %20 and a byte 0xC3 becomes %C3.
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string MailLink(std::string_view panelText, const TextEncoding& text) {
  return "MailTo:?subject=Rinkwarden%20Online%20Game%20Log&body=Attach%20it:%20" +
         PercentEncode(text.ToUtf8(panelText));
}

void MailCommand(const MainWindowState& window, IUi& ui, IShell& shell, const TextEncoding& text,
                 const std::string& logPath) {
  const std::string panel = window.Panel(StatusPanel::CurrentLog);
  // A path gets a leading blank, so both forms start with one character before the name; the
  // warning below strips that first character from the panel text.
  const std::string shown = logPath.empty() ? panel : " " + logPath;
  ShowKindMessage(ui, "Attach file to e-mail manually:\r\n" + shown, kKindInformation);
  // The link's body names the log by the panel text, even when logPath is given.
  if (!shell.Open(MailLink(panel, text)))
    ShowKindMessage(ui,
                    "No mail program opened the message. Write to your opponent with any mail program and "
                    "attach the log by hand:\r\n" +
                        (logPath.empty() ? panel.substr(panel.empty() ? 0 : 1) : logPath),
                    kKindWarning);
}

std::string ShellFailureText(const std::string& what, const std::string& target) {
  return "Windows could not open " + what + ". Open it by hand:\r\n" + target;
}

HelpContent GetHelpContent(const std::string& programFolder) {
  HelpContent help{"Help / Support",
                   "Rinkwarden, release " RW_VERSION
                   ", written by the Rinkwarden developers.\r\n"
                   "Free software under the MIT licence, without warranty.",
                   {},
                   "README.txt and LICENSE.txt come with the program's zip."};
  if (!programFolder.empty()) {
    for (const char* name : {"README.txt", "LICENSE.txt"}) {
      const std::string path = JoinSystemPath(programFolder, name);
      // Missing documents are skipped, so contacts can end up empty, and then the dialog shows
      // noContacts.
      if (FileExists(path)) help.contacts.push_back(path);
    }
  }
  return help;
}

}  // namespace rw
