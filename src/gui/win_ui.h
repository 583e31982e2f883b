#pragma once
// The core's outside world as the desktop program shows it: modal MessageBoxA boxes, the
// system's default beep, the "Please wait" window; and the two file dialogs (open a log, pick a
// folder) with a "next answer" queue, so a test answers a dialog without a window appearing.

#include <deque>
#include <optional>
#include <string>

#include "common/outside.h"
#include "gui/win.h"

namespace rw::gui {

class PleaseWaitWindow;

class WinUi : public IUi {
 public:
  // The main window owns the boxes when no other window of ours is active.
  void SetMainWindow(HWND main) { main_ = main; }
  void SetPleaseWait(PleaseWaitWindow* window) { pleaseWait_ = window; }

  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  void Beep() override { MessageBeep(MB_OK); }
  void ShowPleaseWait() override;
  void HidePleaseWait() override;

  int MessagesShown() const { return shown_; }

 private:
  HWND main_ = nullptr;
  PleaseWaitWindow* pleaseWait_ = nullptr;
  int shown_ = 0;
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // The open dialog for a log: filter "*.log|*.log", default extension "log", file and path
  // must exist, read-only box hidden. nullopt when the user cancels.
  virtual std::optional<std::string> OpenLog(HWND owner) = 0;
  // The folder picker with a title; nullopt when the user cancels.
  virtual std::optional<std::string> PickFolder(HWND owner, const std::string& title) = 0;
};

class WinFileDialogs : public IFileDialogs {
 public:
  std::optional<std::string> OpenLog(HWND owner) override;
  std::optional<std::string> PickFolder(HWND owner, const std::string& title) override;

  // Test hook: each queued answer is returned by the next dialog instead of showing it.
  std::deque<std::optional<std::string>> nextAnswers;
  int asked = 0;

 private:
  std::optional<std::optional<std::string>> Queued();
};

}  // namespace rw::gui
