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
#include "logs/log_check_report.h"
#include "shell/registry.h"
#include "shell/settings.h"

namespace rw::gui {

// A fixed-size dialog-like window of our own class: a frame sized for its client area at the
// owner's DPI, the message font, Tab / Enter / Escape through the dialog manager, and a modal
// loop that ends when the window closes. Each showing prepares the window (the controls follow
// the logic), places it centred on another window, and shows it modally or modelessly.
class DialogWindow : public WindowBase {
 public:
  // Shows the window modally, centred on `owner`; returns when it closes.
  void ShowCentred(HWND owner);
  // Shows the window without a modal loop, centred on `centreOn` (tests drive it through its
  // controls).
  void ShowModeless(HWND centreOn);
  // Shows the window modally over `owner` where it stands; returns when it closes.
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
  // Before each showing.
  virtual void Prepare() {}
  // Where a showing puts the window: by default centred on `on` at its size, and for a modeless
  // showing on top of the others and shown.
  virtual void Place(HWND on, bool modeless);
  // Moves the window, at outer size `size`, to the centre of `on` (the work area when null).
  void MoveCentred(HWND on, SIZE size, HWND insertAfter, UINT flags);
  SIZE OuterSize() const;

  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  Handled OnCommand(int id, int code, HWND control) final;
  Handled OnClose() override;
  Handled OnControlColour(HDC dc, HWND control) override;
  // A button's click, a control's notification, or Enter on the default button.
  virtual void OnDialogCommand(int id, int code) = 0;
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
  void OnDialogCommand(int, int) override {}
  void OnCancel() override {}  // the search cannot be cancelled
  Control text_;
  UniqueFont bigFont_;
};

class LogCheckWindow : public DialogWindow {
 public:
  static constexpr const char* kCaption = "Check Rinkwarden Logs";
  enum Id {
    kOwnField = 101,
    kOwnButton,
    kOppField,
    kOppButton,
    kCheckButton,
    kVerdict,
    kReport,
    kDetailsHeading,
    kDetails
  };
  // The colours of the verdict line (background; the text is white on red and green) and of the
  // report's marked lines.
  static constexpr COLORREF kCheatRed = RGB(192, 0, 0);
  static constexpr COLORREF kCleanGreen = RGB(0, 128, 0);
  static constexpr COLORREF kWarnedAmber = RGB(240, 170, 0);
  static constexpr COLORREF kAmberText = RGB(160, 96, 0);  // amber that reads on white
  // The size a first showing gets (client area at 96 DPI); the window is resizable and keeps
  // the user's size, down to the minimum of 436 x 405.
  static constexpr int kMinWidth = 436, kMinHeight = 405;
  static constexpr int kFirstWidth = 600, kFirstHeight = 560;

  // `runCheck` runs the logic's check under the core's guard (a refused run does nothing).
  // `text` is the code page of the logs' texts, read at each check; `registry` keeps the size.
  bool Create(HWND owner, LogCheckDialog& logic, IDialogs& dialogs, std::function<void()> runCheck,
              const TextEncoding* text, IRegistry* registry);
  // The fields show the logic's paths again (after the logic was told of other paths).
  void Sync();

  const Edit& OwnField() const { return own_; }
  const Edit& OpponentField() const { return opp_; }
  const Button& OwnButton() const { return ownButton_; }
  const Button& OpponentButton() const { return oppButton_; }
  const Button& CheckButton() const { return check_; }
  const Control& Verdict() const { return verdict_; }
  const Control& Report() const { return report_; }
  const ListView& Details() const { return details_; }
  const Control& DetailsHeading() const { return detailsHeading_; }

  // Read-back: the report's lines as the list shows them, the first visible one, the selected
  // one (-1: none), and the colours a line and the verdict are painted in.
  std::vector<std::wstring> ReportLines() const;
  int FirstVisibleLine() const;
  int SelectedLine() const;
  void SelectLine(int index);
  COLORREF LineColour(int index) const;
  COLORREF VerdictBackground() const;
  COLORREF VerdictTextColour() const;

 private:
  Handled OnNotifyFormat() override;
  Handled OnSize() override;
  Handled OnMinMaxInfo(MINMAXINFO& mm) override;
  Handled OnDrawItem(const DRAWITEMSTRUCT& d) override;
  Handled OnListKey(int key, HWND list) override;
  Handled OnControlColour(HDC dc, HWND control) override;
  void OnDialogCommand(int id, int code) override;
  void OnCancel() override;
  void Prepare() override;
  void Place(HWND on, bool modeless) override;
  void RunCheck();
  void ShowReport();
  void ShowDetails();
  void Layout();
  void RememberSize();
  void DrawLine(const DRAWITEMSTRUCT& d) const;
  void CopySelection() const;
  HWND AddW(const wchar_t* cls, DWORD style, int id, DWORD exStyle = 0);

  LogCheckDialog* logic_ = nullptr;
  IDialogs* dialogs_ = nullptr;
  const TextEncoding* text_ = nullptr;
  IRegistry* registry_ = nullptr;
  std::function<void()> runCheck_;
  Edit own_, opp_;
  Control ownLabel_, oppLabel_, verdict_, report_, detailsHeading_;
  ListView details_;
  Button ownButton_, oppButton_, check_;
  UniqueFont verdictFont_;
  UniqueGdi<HBRUSH> verdictBrush_;
  VerdictTone tone_ = VerdictTone::Neutral;
  std::vector<ReportLine> kinds_;
  bool sized_ = false;
};

class SettingsWindow : public DialogWindow {
 public:
  enum Id { kXls = 201, kCsv, kHtml, kFolderField, kFolderButton, kLive, kCancel = IDCANCEL, kApply = IDOK };
  bool Create(HWND owner, SettingsDialog& logic, IDialogs& dialogs);

  const Button& Choice(int index) const { return choices_[static_cast<std::size_t>(index)]; }
  const Edit& FolderField() const { return folder_; }
  const Button& FolderButton() const { return folderButton_; }
  const Button& LiveBox() const { return live_; }
  const Button& ApplyButton() const { return apply_; }
  const Button& CancelButton() const { return cancel_; }
  std::string FolderTooltip() const;

 private:
  void OnDialogCommand(int id, int code) override;
  void OnCancel() override;
  void Sync();
  // "Showing the dialog": the logic's Show, then the controls follow it.
  void Prepare() override;

  SettingsDialog* logic_ = nullptr;
  IDialogs* dialogs_ = nullptr;
  std::array<Button, 3> choices_;
  Edit folder_;
  Button folderButton_, apply_, cancel_, live_;
  UniqueWindow tooltip_;
  std::string tipText_;
};

class HelpWindow : public DialogWindow {
 public:
  static constexpr int kOk = IDOK;
  // Creates the dialog centred on `owner`; `shell` opens the links to the documents that lie
  // in `programFolder`.
  bool Create(HWND owner, IShell& shell, HICON icon, const std::string& programFolder = {});

 private:
  Handled OnControlColour(HDC dc, HWND control) override;
  Handled OnSetCursor(HWND under, int hitTest) override;
  void OnDialogCommand(int id, int code) override;
  bool IsLink(HWND control) const;
  IShell* shell_ = nullptr;
  std::vector<std::string> links_;
  UniqueFont linkFont_;
};

}  // namespace rw::gui
