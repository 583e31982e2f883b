#pragma once
// The core's outside world as the desktop program shows it: modal MessageBoxA boxes, the
// system's default beep, the "Please wait" window, and the two file dialogs (open a log, pick a
// folder).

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

// The common open-file dialog and the folder picker, owned by whichever of our windows is
// active. Tests answer through a fake of IDialogs instead.
class WinDialogs : public IDialogs {
 public:
  void SetMainWindow(HWND main) { main_ = main; }
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> PickFolder(const std::string& title) override;

 private:
  HWND Owner() const;
  HWND main_ = nullptr;
};

}  // namespace rw::gui
