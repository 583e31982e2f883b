#include "gui/win_ui.h"

#include <commdlg.h>
#include <shlobj.h>

#include "gui/dialogs.h"

namespace rw::gui {

void WinUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  UINT flags = MB_OK;
  switch (icon) {
    case MessageIcon::Information:
      flags |= MB_ICONINFORMATION;
      break;
    case MessageIcon::Warning:
      flags |= MB_ICONWARNING;
      break;
    case MessageIcon::Error:
      flags |= MB_ICONERROR;
      break;
    case MessageIcon::None:
      break;
  }
  // Owned by whichever of our windows is active (a modal dialog), else the main window.
  HWND owner = GetActiveWindow();
  if (!owner || !IsWindowVisible(owner)) owner = main_;
  ++shown_;
  MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

void WinUi::ShowPleaseWait() {
  if (pleaseWait_) pleaseWait_->ShowNow();
}

void WinUi::HidePleaseWait() {
  if (pleaseWait_) pleaseWait_->Hide();
}

std::optional<std::optional<std::string>> WinFileDialogs::Queued() {
  ++asked;
  if (nextAnswers.empty()) return std::nullopt;
  auto answer = std::move(nextAnswers.front());
  nextAnswers.pop_front();
  return answer;
}

std::optional<std::string> WinFileDialogs::OpenLog(HWND owner) {
  if (auto queued = Queued()) return *queued;
  char file[MAX_PATH * 4] = {};
  // "*.log|*.log": one entry whose name and pattern are both "*.log".
  static const char filter[] = "*.log\0*.log\0";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "log";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetOpenFileNameA(&ofn)) return std::nullopt;
  return std::string(file);
}

std::optional<std::string> WinFileDialogs::PickFolder(HWND owner, const std::string& title) {
  if (auto queued = Queued()) return *queued;
  char name[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.hwndOwner = owner;
  bi.pszDisplayName = name;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  const HRESULT init = CoInitialize(nullptr);
  PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&bi);
  std::optional<std::string> result;
  if (picked) {
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(picked, path)) result = std::string(path);
    CoTaskMemFree(picked);
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

}  // namespace rw::gui
