/*
 * Gives the core its desktop side: message boxes, the please-wait window, and the open-file and
 * folder-pick dialogs. Both WinUi and WinDialogs pick the owner the same way, the active window
 * when it is visible and otherwise the main window set by SetMainWindow, so a box or dialog opened
 * over a modal window stays above it.
 */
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
  // If no main window has been set, main_ is null and the box has no owner.
  if (!owner || !IsWindowVisible(owner)) owner = main_;
  // Counted before the box blocks, for MessagesShown.
  ++shown_;
  MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

void WinUi::ShowPleaseWait() {
  // With no please-wait window set, showing and hiding do nothing.
  if (pleaseWait_) pleaseWait_->ShowNow();
}

void WinUi::HidePleaseWait() {
  if (pleaseWait_) pleaseWait_->Hide();
}

HWND WinDialogs::Owner() const {
  HWND active = GetActiveWindow();
  return active && IsWindowVisible(active) ? active : main_;
}

std::optional<std::string> WinDialogs::OpenFile(const OpenFileRequest& request) {
  // "name|pattern|name|pattern" becomes the dialog's "name\0pattern\0...\0\0".
  std::string filter = request.filter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  // std::string keeps the embedded nulls, so c_str() hands the dialog the whole list; for example
  // "Logs|*.log|All|*.*" ends as "Logs\0*.log\0All\0*.*\0\0".
  filter.push_back('\0');
  filter.push_back('\0');
  // Zeroed so the dialog starts with no file name; nMaxFile is the buffer size in chars because
  // the buffer is char.
  char file[MAX_PATH * 4] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Owner();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
  ofn.Flags = OFN_EXPLORER | (request.mustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0) |
              (request.hideReadOnly ? OFN_HIDEREADONLY : 0);
  // Cancel and failure both give nullopt.
  if (!GetOpenFileNameA(&ofn)) return std::nullopt;
  return std::string(file);
}

std::optional<std::string> WinDialogs::PickFolder(const std::string& title) {
  char name[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.hwndOwner = Owner();
  bi.pszDisplayName = name;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  // The folder browser with BIF_NEWDIALOGSTYLE needs COM; CoUninitialize is called only when this
  // CoInitialize succeeded (S_FALSE counts), keeping the calls balanced.
  const HRESULT init = CoInitialize(nullptr);
  PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&bi);
  std::optional<std::string> result;
  if (picked) {
    char path[MAX_PATH] = {};
    // A pick without a file system path gives nullopt; the ID list is freed in both cases.
    if (SHGetPathFromIDListA(picked, path)) result = std::string(path);
    CoTaskMemFree(picked);
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

}  // namespace rw::gui
