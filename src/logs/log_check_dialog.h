#pragma once
// The log-check window's logic without its widgets: the two file fields, the check and the
// report memo. Created once at start-up and kept while the program runs, so the paths, the last
// report and the ten hidden tables survive between showings. A GUI binds its controls to this
// state and forwards the user's actions; the CLI and tests drive it directly.

#include <optional>
#include <string>
#include <vector>

#include "common/outside.h"
#include "logs/log_check.h"

namespace rw {

class LogCheckDialog {
 public:
  static constexpr const char* kCaption = "Check Rinkwarden Logs";
  static constexpr const char* kOwnLabel = "Your Rinkwarden Log:";
  static constexpr const char* kOpponentLabel = "Opponent Rinkwarden Log:";
  static constexpr const char* kCheckButton = "Check Logs";
  // The open dialog both file fields share.
  static OpenFileRequest LogFileRequest() { return LogOpenFileRequest(); }

  // `text`: the installation's code page, read at each check (the run-time values' Text); null:
  // the default one.
  LogCheckDialog(IUi& ui, ILocale& locale, const TextEncoding* text = nullptr)
      : ui_(ui), locale_(locale), text_(text) {}

  void Show() { visible_ = true; }
  void Close() { visible_ = false; }
  bool Visible() const { return visible_; }

  // A file field's button after the open dialog: a path becomes the field's text; nullopt (the
  // user cancelled) changes nothing.
  void ChooseOwn(const std::optional<std::string>& picked);
  void ChooseOpponent(const std::optional<std::string>& picked);
  // The same, asking `dialogs` with LogFileRequest().
  void BrowseOwn(IDialogs& dialogs) { ChooseOwn(dialogs.OpenFile(LogFileRequest())); }
  void BrowseOpponent(IDialogs& dialogs) { ChooseOpponent(dialogs.OpenFile(LogFileRequest())); }

  // "Check Logs": empties the memo, then runs the check on the two fields' paths. A refusal
  // (missing file, same path, another format version, different teams) leaves the memo empty;
  // a report fills it. The result stays readable until the next check.
  const LogCheckResult& Check();

  const std::string& OwnPath() const { return own_; }
  const std::string& OpponentPath() const { return opponent_; }
  const std::vector<std::string>& Memo() const { return last_.lines; }
  const LogCheckResult& LastResult() const { return last_; }
  LogCheckState& Tables() { return tables_; }

 private:
  IUi& ui_;
  ILocale& locale_;
  const TextEncoding* text_;
  bool visible_ = false;
  std::string own_, opponent_;
  LogCheckState tables_;
  LogCheckResult last_;
};

}  // namespace rw
