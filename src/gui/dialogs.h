#pragma once
// The program's secondary windows: "Please wait", the log-check window, the settings dialog
// and the help dialog. Each is a thin view: what it does lives in the core (CheckLogs,
// SettingsDialog, GetHelpContent); the window binds controls and forwards the user's actions.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/win.h"
#include "gui/win_ui.h"
#include "logs/log_check_dialog.h"
#include "shell/settings.h"

namespace rw::gui {

// A fixed-size dialog-like window of our own class: a frame sized for its client area at the
// owner's DPI, the message font, Tab / Enter / Escape through the dialog manager, and a modal
// loop that ends when the window closes.
class DialogWindow : public WindowBase {
 public:
  // Shows the window modally over `owner`, centred on it; returns when it closes.
  void ShowModal(HWND owner);
  // Closes (hides) the window; a modal loop over it ends.
  void Close();
  bool Open() const { return !done_; }
  const Dpi& Scale() const { return dpi_; }

 protected:
  bool CreateFrame(const char* className, const std::string& caption, int clientW, int clientH, DWORD style,
                   HWND owner, HWND centreOn);
  HWND Add(const char* cls, const std::string& text, DWORD style, int id, int x, int y, int w, int h,
           DWORD exStyle = 0);
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  virtual void OnCommand(int id, int code) = 0;
  virtual void OnCancel() { Close(); }
  int defaultId_ = IDOK;
  Dpi dpi_;
  UniqueFont font_;

 private:
  bool done_ = true;
};

class PleaseWaitWindow : public DialogWindow {
 public:
  static constexpr const char* kCaption = "Please wait";
  static constexpr const char* kText = "Searching addresses...";
  bool Create(HWND owner);
  // Shows the window and paints it at once: the user-interface thread is busy right after.
  void ShowNow();
  void Hide();
  HWND TextControl() const { return text_.Handle(); }

 private:
  void OnCommand(int, int) override {}
  void OnCancel() override {}  // the search cannot be cancelled
  Control text_;
  UniqueFont bigFont_;
};

class LogCheckWindow : public DialogWindow {
 public:
  static constexpr const char* kCaption = "Check Rinkwarden Logs";
  enum Id { kOwnField = 101, kOwnButton, kOppField, kOppButton, kCheckButton, kMemo };

  // `runCheck` runs the logic's check under the core's guard (a refused run does nothing).
  bool Create(HWND owner, LogCheckDialog& logic, IDialogs& dialogs, std::function<void()> runCheck);
  // Shows the window without a modal loop (tests drive it through its controls).
  void ShowModeless(HWND centreOn);
  // The fields show the logic's paths again (after the logic was told of other paths).
  void Sync();

  const Edit& OwnField() const { return own_; }
  const Edit& OpponentField() const { return opp_; }
  const Button& OwnButton() const { return ownButton_; }
  const Button& OpponentButton() const { return oppButton_; }
  const Button& CheckButton() const { return check_; }
  const Edit& Memo() const { return memo_; }

  void ShowCentred(HWND owner);

 private:
  void OnCommand(int id, int code) override;
  void OnCancel() override;
  void RunCheck();

  LogCheckDialog* logic_ = nullptr;
  IDialogs* dialogs_ = nullptr;
  std::function<void()> runCheck_;
  Edit own_, opp_, memo_;
  Button ownButton_, oppButton_, check_;
  UniqueFont memoFont_;
};

class SettingsWindow : public DialogWindow {
 public:
  enum Id { kXls = 201, kCsv, kHtml, kFolderField, kFolderButton, kCancel = IDCANCEL, kApply = IDOK };
  bool Create(HWND owner, SettingsDialog& logic, IDialogs& dialogs);
  // "Showing the dialog": the logic's Show, then the controls follow it.
  void ShowModeless(HWND centreOn);
  void ShowCentred(HWND owner);

  const Button& Choice(int index) const { return choices_[static_cast<std::size_t>(index)]; }
  const Edit& FolderField() const { return folder_; }
  const Button& FolderButton() const { return folderButton_; }
  const Button& ApplyButton() const { return apply_; }
  const Button& CancelButton() const { return cancel_; }
  std::string FolderTooltip() const;

 private:
  void OnCommand(int id, int code) override;
  void OnCancel() override;
  void Sync();
  void Prepare();

  SettingsDialog* logic_ = nullptr;
  IDialogs* dialogs_ = nullptr;
  std::array<Button, 3> choices_;
  Edit folder_;
  Button folderButton_, apply_, cancel_;
  UniqueWindow tooltip_;
  std::string tipText_;
};

class HelpWindow : public DialogWindow {
 public:
  static constexpr int kOk = IDOK;
  // Creates the dialog centred on `owner`; `shell` opens the contact links.
  bool Create(HWND owner, IShell& shell, HICON icon);

 private:
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  void OnCommand(int id, int code) override;
  IShell* shell_ = nullptr;
  std::vector<std::string> links_;
  UniqueFont linkFont_;
};

}  // namespace rw::gui
