#include "gui/dialogs.h"

#include "shell/mail.h"

namespace rw::gui {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

// ---- DialogWindow

bool DialogWindow::CreateFrame(const char* className, const std::string& caption, int clientW, int clientH,
                               DWORD style, HWND owner, HWND centreOn) {
  dpi_ = Dpi(WindowDpi(owner));
  font_ = MessageFont(dpi_);
  RECT r{0, 0, dpi_(clientW), dpi_(clientH)};
  const DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  AdjustWindowRectEx(&r, style, FALSE, ex);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const POINT p = CentredOrigin(centreOn, w, h);
  return CreateWin(className, caption, style, ex, p.x, p.y, w, h, owner);
}

HWND DialogWindow::Add(const char* cls, const std::string& text, DWORD style, int id, int x, int y, int w,
                       int h, DWORD exStyle) {
  HWND c = CreateChild(Handle(), cls, text, WS_VISIBLE | style, id, exStyle);
  MoveWindow(c, dpi_(x), dpi_(y), dpi_(w), dpi_(h), FALSE);
  SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return c;
}

void DialogWindow::ShowModal(HWND owner) {
  done_ = false;
  RunModal(owner, Handle(), done_);
  done_ = true;
}

void DialogWindow::Close() {
  done_ = true;
  ShowWindow(Handle(), SW_HIDE);
  // Wake a modal loop waiting in GetMessage.
  PostMessageA(Handle(), WM_NULL, 0, 0);
}

LRESULT DialogWindow::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case DM_GETDEFID:
      return MAKELRESULT(defaultId_, DC_HASDEFID);
    case WM_COMMAND:
      if (LOWORD(w) == IDCANCEL && HIWORD(w) == BN_CLICKED && !GetDlgItem(Handle(), IDCANCEL)) {
        OnCancel();
      } else {
        OnCommand(LOWORD(w), HIWORD(w));
      }
      return 0;
    case WM_CLOSE:
      OnCancel();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return Default(msg, w, l);
  }
}

// ---- PleaseWaitWindow

bool PleaseWaitWindow::Create(HWND owner) {
  // A fixed single border and a caption without any title-bar button.
  if (!CreateFrame("RinkwardenPleaseWait", kCaption, 173, 30, WS_POPUP | WS_CAPTION | WS_BORDER, owner,
                   nullptr))
    return false;
  bigFont_ = MessageFont(dpi_, 16);
  text_.Attach(Add("STATIC", kText, SS_CENTER | SS_CENTERIMAGE, 100, 0, 0, 173, 30));
  text_.SetFont(bigFont_.get());
  return true;
}

void PleaseWaitWindow::ShowNow() {
  // Centred on the screen, whatever the main window does.
  RECT r;
  GetWindowRect(Handle(), &r);
  const POINT p = CentredOrigin(nullptr, r.right - r.left, r.bottom - r.top);
  SetWindowPos(Handle(), HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateWindow(Handle());
  RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void PleaseWaitWindow::Hide() {
  ShowWindow(Handle(), SW_HIDE);
}

// ---- LogCheckWindow

bool LogCheckWindow::Create(HWND owner, LogCheckDialog& logic, IDialogs& dialogs,
                            std::function<void()> runCheck) {
  logic_ = &logic;
  dialogs_ = &dialogs;
  runCheck_ = std::move(runCheck);
  // A single, non-resizable border with the system menu only.
  if (!CreateFrame("RinkwardenLogCheck", LogCheckDialog::kCaption, 436, 405,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU, owner, owner))
    return false;
  defaultId_ = kCheckButton;
  constexpr DWORD field = WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
  Add("STATIC", LogCheckDialog::kOwnLabel, 0, -1, 6, 4, 423, 15);
  own_.Attach(Add("EDIT", "", field, kOwnField, 6, 19, 401, 21, WS_EX_CLIENTEDGE));
  ownButton_.Attach(Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, kOwnButton, 407, 19, 22, 21));
  Add("STATIC", LogCheckDialog::kOpponentLabel, 0, -1, 6, 45, 423, 15);
  opp_.Attach(Add("EDIT", "", field, kOppField, 6, 60, 401, 21, WS_EX_CLIENTEDGE));
  oppButton_.Attach(Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, kOppButton, 407, 60, 22, 21));
  check_.Attach(Add("BUTTON", LogCheckDialog::kCheckButton, WS_TABSTOP | BS_DEFPUSHBUTTON, kCheckButton, 339,
                    86, 90, 24));
  memo_.Attach(
      Add("EDIT", "",
          WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
          kMemo, 6, 113, 423, 286, WS_EX_CLIENTEDGE));
  // The report's lines are long; the memo keeps the whole report.
  memo_.Send(EM_SETLIMITTEXT, 0x7FFFFFFE);
  return true;
}

void LogCheckWindow::Sync() {
  own_.SetText(logic_->OwnPath());
  opp_.SetText(logic_->OpponentPath());
}

void LogCheckWindow::OnCancel() {
  logic_->Close();
  Close();
}

void LogCheckWindow::ShowCentred(HWND owner) {
  logic_->Show();
  Sync();
  RECT r;
  GetWindowRect(Handle(), &r);
  const POINT p = CentredOrigin(owner, r.right - r.left, r.bottom - r.top);
  SetWindowPos(Handle(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowModal(owner);
}

void LogCheckWindow::ShowModeless(HWND centreOn) {
  logic_->Show();
  Sync();
  RECT r;
  GetWindowRect(Handle(), &r);
  const POINT p = CentredOrigin(centreOn, r.right - r.left, r.bottom - r.top);
  SetWindowPos(Handle(), HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void LogCheckWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kOwnButton:
    case kOppButton:
      // One open dialog for both fields; a cancelled dialog changes nothing.
      if (id == kOwnButton) {
        logic_->BrowseOwn(*dialogs_);
      } else {
        logic_->BrowseOpponent(*dialogs_);
      }
      Sync();
      break;
    case kCheckButton:
      RunCheck();
      break;
    default:
      break;
  }
}

void LogCheckWindow::RunCheck() {
  memo_.SetText("");
  UpdateWindow(memo_.Handle());
  runCheck_();
  // All lines at once, so the memo paints one report; a refusal leaves it empty.
  memo_.SetText(JoinLines(logic_->Memo()));
}

// ---- SettingsWindow

bool SettingsWindow::Create(HWND owner, SettingsDialog& logic, IDialogs& dialogs) {
  logic_ = &logic;
  dialogs_ = &dialogs;
  if (!CreateFrame("RinkwardenSettings", SettingsDialog::kCaption, 340, 258,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU, owner, owner))
    return false;
  defaultId_ = kApply;
  Add("BUTTON", SettingsDialog::kFormatGroup, BS_GROUPBOX, -1, 8, 6, 324, 82);
  // Plain radio buttons: choosing one clears the other two through the logic.
  const char* names[3] = {SettingsDialog::kXlsChoice, SettingsDialog::kCsvChoice,
                          SettingsDialog::kHtmlChoice};
  for (int i = 0; i < 3; ++i) {
    choices_[static_cast<std::size_t>(i)].Attach(Add("BUTTON", names[i],
                                                     WS_TABSTOP | BS_RADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                                                     kXls + i, 20, 24 + 20 * i, 200, 18));
  }
  Add("BUTTON", SettingsDialog::kPathGroup, BS_GROUPBOX, -1, 8, 94, 324, 54);
  folder_.Attach(Add("EDIT", "", WS_TABSTOP | WS_GROUP | ES_READONLY | ES_AUTOHSCROLL, kFolderField, 20, 114,
                     278, 22, WS_EX_CLIENTEDGE));
  folderButton_.Attach(Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, kFolderButton, 298, 114, 22, 22));
  Add("BUTTON", SettingsDialog::kOptionsGroup, BS_GROUPBOX, -1, 8, 154, 324, 60);
  cancel_.Attach(Add("BUTTON", SettingsDialog::kCancelButton, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCancel,
                     170, 224, 78, 25));
  apply_.Attach(
      Add("BUTTON", SettingsDialog::kApplyButton, WS_TABSTOP | BS_DEFPUSHBUTTON, kApply, 254, 224, 78, 25));

  // The folder field carries the folder as its tooltip too.
  tooltip_.Reset(CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(),
                                 nullptr, GetModuleHandleA(nullptr), nullptr));
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = Handle();
  ti.uId = reinterpret_cast<UINT_PTR>(folder_.Handle());
  ti.lpszText = const_cast<char*>("");
  SendMessageA(tooltip_.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageA(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, dpi_(600));
  return true;
}

std::string SettingsWindow::FolderTooltip() const {
  char buf[1024] = {};
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.hwnd = Handle();
  ti.uId = reinterpret_cast<UINT_PTR>(folder_.Handle());
  ti.lpszText = buf;
  SendMessageA(tooltip_.get(), TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  return buf;
}

void SettingsWindow::Sync() {
  choices_[0].Check(logic_->XlsChecked());
  choices_[1].Check(logic_->CsvChecked());
  choices_[2].Check(logic_->HtmlChecked());
  folder_.SetText(logic_->FolderText());
  tipText_ = logic_->FolderTooltip();
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.hwnd = Handle();
  ti.uId = reinterpret_cast<UINT_PTR>(folder_.Handle());
  ti.lpszText = tipText_.data();
  SendMessageA(tooltip_.get(), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void SettingsWindow::Prepare() {
  logic_->Show();
  Sync();
  SendMessageA(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(apply_.Handle()), TRUE);
}

void SettingsWindow::ShowModeless(HWND centreOn) {
  Prepare();
  RECT r;
  GetWindowRect(Handle(), &r);
  const POINT p = CentredOrigin(centreOn, r.right - r.left, r.bottom - r.top);
  SetWindowPos(Handle(), HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void SettingsWindow::ShowCentred(HWND owner) {
  Prepare();
  RECT r;
  GetWindowRect(Handle(), &r);
  const POINT p = CentredOrigin(owner, r.right - r.left, r.bottom - r.top);
  SetWindowPos(Handle(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowModal(owner);
}

void SettingsWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kXls:
    case kCsv:
    case kHtml:
      logic_->ChooseFormat(static_cast<StatSaveFormat>(id - kXls));
      Sync();
      break;
    case kFolderButton:
      logic_->BrowseFolder(*dialogs_);
      Sync();
      break;
    case kApply:
      logic_->Apply();
      Close();
      break;
    case kCancel:
      OnCancel();
      break;
    default:
      break;
  }
}

void SettingsWindow::OnCancel() {
  logic_->Cancel();
  Close();
}

// ---- HelpWindow

namespace {
constexpr int kFirstLink = 301;
}

bool HelpWindow::Create(HWND owner, IShell& shell, HICON icon) {
  shell_ = &shell;
  const HelpContent help = GetHelpContent();
  if (!CreateFrame("RinkwardenHelp", help.caption, 380, 308,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, owner, owner))
    return false;
  defaultId_ = kOk;
  HWND image = Add("STATIC", "", SS_ICON, -1, 12, 12, 32, 32);
  if (icon) SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  Add("STATIC", help.author, 0, -1, 56, 12, 312, 50);  // three lines: author and licence
  Add("BUTTON", "Contact Info: ", BS_GROUPBOX, -1, 8, 70, 364,
      30 + 20 * static_cast<int>(help.contacts.size()));
  LOGFONTA lf{};
  GetObjectA(font_.get(), sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  linkFont_.Reset(CreateFontIndirectA(&lf));
  int y = 90;
  for (const auto& link : help.contacts) {
    // "MailTo:address" shows as the address.
    std::string shown = link;
    if (shown.rfind("MailTo:", 0) == 0) shown = shown.substr(7);
    const int id = kFirstLink + static_cast<int>(links_.size());
    HWND c = Add("STATIC", shown, SS_NOTIFY, id, 20, y, 340, 18);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), FALSE);
    links_.push_back(link);
    y += 20;
  }
  y += 16;
  Add("BUTTON", "Keyboard", BS_GROUPBOX, -1, 8, y, 364, 116);
  Add("STATIC",
      "Ctrl+M\tSend Rinkwarden Log to opponent E-mail\r\n"
      "Ctrl+O\tLoad Rinkwarden Log\r\n"
      "Ctrl+S\tManual Stat Save (Not Rinkwarden Log)\r\n"
      "F5\tUpdate Stat and Log Info\r\n"
      "Ctrl+K\tCheck logs\r\n"
      "Ctrl+P\tSettings      F1  Help / Support      Alt+F4  Exit",
      SS_LEFT | SS_NOPREFIX, -1, 20, y + 18, 344, 92);
  Add("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kOk, 296, 276, 76, 25);
  return true;
}

LRESULT HelpWindow::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CTLCOLORSTATIC) {
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(l));
    if (id >= kFirstLink && id < kFirstLink + static_cast<int>(links_.size())) {
      HDC dc = reinterpret_cast<HDC>(w);
      SetTextColor(dc, RGB(0, 0, 204));
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  if (msg == WM_SETCURSOR) {
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(w));
    if (id >= kFirstLink && id < kFirstLink + static_cast<int>(links_.size())) {
      SetCursor(LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    }
  }
  return DialogWindow::OnMessage(msg, w, l);
}

void HelpWindow::OnCommand(int id, int code) {
  if (id == kOk && code == BN_CLICKED) {
    Close();
    return;
  }
  if (id >= kFirstLink && id < kFirstLink + static_cast<int>(links_.size()) && code == STN_CLICKED)
    shell_->Open(links_[static_cast<std::size_t>(id - kFirstLink)]);
}

}  // namespace rw::gui
