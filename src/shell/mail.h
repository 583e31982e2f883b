#pragma once
// The mail command and the help dialog's content.

#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/outside.h"
#include "model/main_window.h"

namespace rw {

// Every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) as %XX, so that "&", "#", "%"
// or "?" in a path cannot break the link; a blank becomes "%20".
std::string PercentEncode(std::string_view text);

// "MailTo:?subject=Rinkwarden%20Online%20Game%20Log&body=Attach%20it:%20" + the encoded text.
// The text (in the code page) is encoded as UTF-8, which is how mail programs read a link's
// escapes, so a log name outside ASCII reaches the message as it was written.
std::string MailLink(std::string_view panelText, const TextEncoding& text = {});

// Tells the user to attach the log, naming it by `logPath` (its full path) or, when that is
// empty, by the text of status panel 2; then opens the mail link (whose body names the log by the
// panel's text). When no mail program opens the link, says so and what to attach by hand.
void MailCommand(const MainWindowState& window, IUi& ui, IShell& shell, const TextEncoding& text = {},
                 const std::string& logPath = {});

// The message for a link or folder the shell could not open: what to open by hand.
std::string ShellFailureText(const std::string& what, const std::string& target);

struct HelpContent {
  std::string caption;                // "Help / Support"
  std::string author;                 // who wrote it, the release and the licence
  std::vector<std::string> contacts;  // documents to open: only those that exist
  std::string noContacts;             // what the group says when there is none
};
// The help dialog's content; the documents that came with the program (README.txt,
// LICENSE.txt) are linked when they lie in `programFolder` (a system path).
HelpContent GetHelpContent(const std::string& programFolder = {});

}  // namespace rw
