/*
 * Implements the program's dialog windows on a shared base. DialogWindow creates a frame sized
 * from a client size in 96-DPI units, adds controls at scaled positions with the message font, and
 * runs a modal loop until done_ is set; Escape and the close box both reach OnCancel. Each
 * window's Prepare first has its logic object show, then Sync copies that state into the controls,
 * then Place positions the window. Button clicks go to the logic object and are followed by
 * another Sync. The log-check window draws its report lines itself and fills the records table
 * from the selected cheat line.
 */
#include "gui/dialogs.h"

#include <algorithm>

#include "shell/mail.h"
#include "shell/window_placement.h"

namespace rw::gui {

// ---- DialogWindow

bool DialogWindow::CreateFrame(const char* className, const std::string& caption, int clientW, int clientH,
                               DWORD style, HWND owner, HWND centreOn) {
  // All sizes and positions given to this class are in 96-DPI units, scaled by dpi_ for the
  // owner's monitor.
  dpi_ = Dpi(WindowDpi(owner));
  font_ = MessageFont(dpi_);
  RECT r{0, 0, dpi_(clientW), dpi_(clientH)};
  const DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // Grows the client rectangle to the outer size for this style and extended style (no menu), so
  // the client area comes out exactly at the scaled size.
  AdjustWindowRectEx(&r, style, FALSE, ex);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const POINT p = CentredOrigin(centreOn, w, h);
  return CreateWin(className, caption, style, ex, p.x, p.y, w, h, owner);
}

HWND DialogWindow::Add(const char* cls, const std::string& text, DWORD style, int id, int x, int y, int w,
                       int h, DWORD exStyle) {
  HWND c = CreateChild(Handle(), cls, text, WS_VISIBLE | style, id, exStyle);
  // Moved without a repaint, since controls are added while the window is still hidden.
  MoveWindow(c, dpi_(x), dpi_(y), dpi_(w), dpi_(h), FALSE);
  // The font handle stays owned by font_; the control only borrows it, so font_ must outlive the
  // controls.
  SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return c;
}

void DialogWindow::ShowCentred(HWND owner) {
  // Prepare runs before Place, so the contents are current before the window is sized and shown;
  // ShowModal then blocks until Close.
  Prepare();
  Place(owner, false);
  ShowModal(owner);
}

// Returns as soon as the window is placed and shown.
void DialogWindow::ShowModeless(HWND centreOn) {
  Prepare();
  Place(centreOn, true);
}

void DialogWindow::Place(HWND on, bool modeless) {
  if (modeless) {
    // Only the modeless path shows the window here; the modal path leaves showing to ShowModal.
    MoveCentred(on, OuterSize(), HWND_TOP, SWP_NOSIZE | SWP_SHOWWINDOW);
  } else {
    MoveCentred(on, OuterSize(), nullptr, SWP_NOSIZE | SWP_NOZORDER);
  }
}

void DialogWindow::MoveCentred(HWND on, SIZE size, HWND insertAfter, UINT flags) {
  const POINT p = CentredOrigin(on, size.cx, size.cy);
  SetWindowPos(Handle(), insertAfter, p.x, p.y, size.cx, size.cy, flags);
}

SIZE DialogWindow::OuterSize() const {
  RECT r;
  GetWindowRect(Handle(), &r);
  return {r.right - r.left, r.bottom - r.top};
}

void DialogWindow::ShowModal(HWND owner) {
  // Reset before the loop, which runs until Close sets it; it is set again on return, so the flag
  // reads as closed however the loop ended.
  done_ = false;
  RunModal(owner, Handle(), done_);
  done_ = true;
}

void DialogWindow::Close() {
  // The flag is set before the posted message, so a modal loop woken by it finds the flag already
  // set.
  done_ = true;
  ShowWindow(Handle(), SW_HIDE);
  // Wake a modal loop waiting in GetMessage.
  PostMessageA(Handle(), WM_NULL, 0, 0);
}

LRESULT DialogWindow::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  // The dialog manager asks which button Enter presses.
  if (msg == DM_GETDEFID) return MAKELRESULT(defaultId_, DC_HASDEFID);
  return WindowBase::OnMessage(msg, w, l);
}

DialogWindow::Handled DialogWindow::OnCommand(int id, int code, HWND) {
  // Escape, in a window without a button of its own for it.
  if (id == IDCANCEL && code == BN_CLICKED && !GetDlgItem(Handle(), IDCANCEL)) {
    // When the window has a control with ID IDCANCEL, its click reaches OnDialogCommand like any
    // other command.
    OnCancel();
  } else {
    OnDialogCommand(id, code);
  }
  return 0;
}

DialogWindow::Handled DialogWindow::OnClose() {
  // The close box ends up in OnCancel, the same place as Escape.
  OnCancel();
  return 0;
}

DialogWindow::Handled DialogWindow::OnControlColour(HDC dc, HWND) {
  // Static and other controls get the button-face background, matching the dialog.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// ---- PleaseWaitWindow

bool PleaseWaitWindow::Create(HWND owner) {
  // A fixed single border and a caption without any title-bar button.
  if (!CreateFrame("RinkwardenPleaseWait", kCaption, 173, 30, WS_POPUP | WS_CAPTION | WS_BORDER, owner,
                   nullptr))
    return false;
  // Kept as a member because the static only borrows the font's handle.
  bigFont_ = MessageFont(dpi_, 16);
  // The text fills the whole client area and is centred both ways.
  text_.Attach(Add("STATIC", kText, SS_CENTER | SS_CENTERIMAGE, 100, 0, 0, 173, 30));
  text_.SetFont(bigFont_.get());
  return true;
}

void PleaseWaitWindow::ShowNow() {
  // Centred on the screen, whatever the main window does.
  ShowModeless(nullptr);
  // Paints at once, so the text is visible even while the caller goes on working without pumping
  // messages.
  UpdateWindow(Handle());
  RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void PleaseWaitWindow::Hide() {
  // Only hidden: the window is reused by every later ShowNow.
  ShowWindow(Handle(), SW_HIDE);
}

// ---- LogCheckWindow

bool LogCheckWindow::Create(HWND owner, LogCheckDialog& logic, IDialogs& dialogs,
                            std::function<void()> runCheck, const TextEncoding* text, IRegistry* registry) {
  // The window keeps these as non-owning pointers; the logic, dialogs, encoding and registry must
  // outlive it.
  logic_ = &logic;
  dialogs_ = &dialogs;
  runCheck_ = std::move(runCheck);
  text_ = text;
  registry_ = registry;
  // Resizable and maximisable: a report of a hundred lines and the records behind a cheat need
  // more room than a fixed window gives.
  if (!CreateFrame("RinkwardenLogCheck", LogCheckDialog::kCaption, kFirstWidth, kFirstHeight,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
                   owner, owner))
    return false;
  // Enter presses Check.
  defaultId_ = kCheckButton;
  constexpr DWORD field = WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
  // The controls are created with zero size; Layout places all of them at the end of Create and
  // again on every resize.
  ownLabel_.Attach(Add("STATIC", LogCheckDialog::kOwnLabel, 0, -1, 0, 0, 0, 0));
  // Unicode controls, so that paths converted to UTF-8 and widened show correctly whatever the
  // system code page.
  own_.Attach(AddW(WC_EDITW, field, kOwnField, WS_EX_CLIENTEDGE));
  ownButton_.Attach(Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, kOwnButton, 0, 0, 0, 0));
  oppLabel_.Attach(Add("STATIC", LogCheckDialog::kOpponentLabel, 0, -1, 0, 0, 0, 0));
  opp_.Attach(AddW(WC_EDITW, field, kOppField, WS_EX_CLIENTEDGE));
  oppButton_.Attach(Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, kOppButton, 0, 0, 0, 0));
  verdict_.Attach(AddW(WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS, kVerdict));
  check_.Attach(
      Add("BUTTON", LogCheckDialog::kCheckButton, WS_TABSTOP | BS_DEFPUSHBUTTON, kCheckButton, 0, 0, 0, 0));
  // The report: one line per item, drawn by us so that cheats, errors and warnings stand out.
  // Keyboard input comes to us too, for Ctrl+C.
  report_.Attach(AddW(WC_LISTBOXW,
                      WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                          LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT,
                      kReport, WS_EX_CLIENTEDGE));
  detailsHeading_.Attach(AddW(WC_STATICW, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kDetailsHeading));
  details_.Attach(AddW(WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, kDetails,
                       WS_EX_CLIENTEDGE));
  // Double buffering stops the table flickering when it is cleared and refilled on each selection
  // change.
  details_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // Four columns in 96-DPI widths, scaled below; the details rows fill them in the same order.
  const struct {
    const wchar_t* title;
    int width;
  } columns[] = {{L"Row", 44}, {L"Who", 150}, {L"Your log", 150}, {L"Opponent's log", 150}};
  for (int c = 0; c < 4; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<wchar_t*>(columns[c].title);
    col.cx = dpi_(columns[c].width);
    col.iSubItem = c;
    SendMessageW(details_.Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                 reinterpret_cast<LPARAM>(&col));
  }

  // The verdict font is the dialog font made bold and 5/4 as tall; for example an lfHeight of -12
  // becomes -60/4 = -15, keeping its sign.
  LOGFONTA lf{};
  GetObjectA(font_.get(), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  lf.lfHeight = lf.lfHeight * 5 / 4;
  verdictFont_.Reset(CreateFontIndirectA(&lf));
  verdict_.SetFont(verdictFont_.get());
  // Rows as high as the font's lines, at any DPI.
  TEXTMETRICA tm{};
  // The height is measured with the report's own font selected, and the previous font is restored
  // before the DC is released.
  HDC dc = GetDC(report_.Handle());
  HGDIOBJ old = SelectObject(dc, font_.get());
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(report_.Handle(), dc);
  // Owner-drawn fixed rows take this height for every item: the text height plus two scaled
  // pixels.
  report_.Send(LB_SETITEMHEIGHT, 0, tm.tmHeight + dpi_(2));
  // Needed here because the WM_SIZE that arrives during creation comes before report_ exists, and
  // OnSize skips it.
  Layout();
  return true;
}

// Nothing is moved here; Layout places the controls made this way.
HWND LogCheckWindow::AddW(const wchar_t* cls, DWORD style, int id, DWORD exStyle) {
  HWND c = CreateChildW(Handle(), cls, L"", WS_VISIBLE | style, id, exStyle);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return c;
}

void LogCheckWindow::Layout() {
  RECT rc;
  GetClientRect(Handle(), &rc);
  // The client rectangle starts at 0,0, so right and bottom are the width and height.
  const int w = rc.right, h = rc.bottom;
  const int m = dpi_(6), button = dpi_(22), row = dpi_(21);
  auto place = [](const Control& c, int x, int y, int cw, int ch) { c.Move(x, y, cw, ch); };
  // Every row spans the width less the margins, with the browse buttons in a column at the right
  // edge.
  place(ownLabel_, m, dpi_(4), w - 2 * m, dpi_(15));
  place(own_, m, dpi_(19), w - 2 * m - button, row);
  place(ownButton_, w - m - button, dpi_(19), button, row);
  place(oppLabel_, m, dpi_(45), w - 2 * m, dpi_(15));
  place(opp_, m, dpi_(60), w - 2 * m - button, row);
  place(oppButton_, w - m - button, dpi_(60), button, row);
  const int checkW = dpi_(90);
  place(check_, w - m - checkW, dpi_(86), checkW, dpi_(26));
  // The verdict takes the width left of the Check button, with one margin between them.
  place(verdict_, m, dpi_(86), w - 3 * m - checkW, dpi_(26));
  // The details take a third of what is left, at least room for a few records.
  const int top = dpi_(118);
  // Example with unscaled units and h = 600: top 118, rest 476, listH max(96, 142) = 142,
  // detailsTop max(178, 434) = 434, so the report is 312 high and the records table 142.
  const int rest = std::max(0, h - top - m);
  const int listH = std::max(dpi_(96), rest * 3 / 10);
  const int headingH = dpi_(18);
  // The lower bound keeps the report at least 56 units high when the window is short.
  const int detailsTop = std::max(top + dpi_(60), h - m - listH - headingH);
  place(report_, m, top, w - 2 * m, detailsTop - dpi_(4) - top);
  place(detailsHeading_, m, detailsTop, w - 2 * m, headingH);
  place(details_, m, detailsTop + headingH, w - 2 * m, h - m - detailsTop - headingH);
  // All children are repainted after the moves, since Move may leave old pixels behind.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void LogCheckWindow::Sync() {
  // Without an encoding, a default TextEncoding is used.
  const TextEncoding enc = text_ ? *text_ : TextEncoding{};
  // Paths are kept in the host's code page; they are turned into text and then UTF-8 for the
  // Unicode edits.
  own_.SetShownText(enc.ToUtf8(enc.TextOfHostName(logic_->OwnPath())));
  opp_.SetShownText(enc.ToUtf8(enc.TextOfHostName(logic_->OpponentPath())));
}

void LogCheckWindow::RememberSize() {
  // Nothing is stored without a registry or before the window exists.
  if (!registry_ || !Handle()) return;
  WriteWindowPlacement(*registry_, PlacementOf(Handle()), "LogCheck");
}

void LogCheckWindow::OnCancel() {
  // The size is stored while the window is still visible, before the logic closes and the window
  // hides.
  RememberSize();
  logic_->Close();
  Close();
}

void LogCheckWindow::Prepare() {
  logic_->Show();
  Sync();
}

// At the size the user gave it last (the first time: as stored), never below the minimum.
void LogCheckWindow::Place(HWND on, bool modeless) {
  RECT r;
  GetWindowRect(Handle(), &r);
  // The current rectangle is the default, and is what a missing stored placement leaves in place.
  WindowPlacement p{false, r.left, r.top, r.right - r.left, r.bottom - r.top};
  // The stored placement is read only the first time; after that the window keeps the size the
  // user left it at.
  if (!sized_ && registry_) p = ReadWindowPlacement(*registry_, p, "LogCheck");
  RECT minimum{0, 0, dpi_(kMinWidth), dpi_(kMinHeight)};
  AdjustWindowRectEx(&minimum, GetWindowLongA(Handle(), GWL_STYLE), FALSE,
                     GetWindowLongA(Handle(), GWL_EXSTYLE));
  // Both sides are raised to the outer size of the minimum client area, the same minimum that
  // OnMinMaxInfo enforces.
  p.width = std::max<std::int32_t>(p.width, minimum.right - minimum.left);
  p.height = std::max<std::int32_t>(p.height, minimum.bottom - minimum.top);
  if (IsZoomed(Handle())) ShowWindow(Handle(), SW_HIDE);
  MoveCentred(on, {p.width, p.height}, modeless ? HWND_TOP : nullptr,
              modeless ? SWP_NOACTIVATE : SWP_NOZORDER | SWP_NOACTIVATE);
  // A stored maximised state is restored only on first placement.
  if (!sized_ && p.maximized) ShowWindow(Handle(), SW_SHOWMAXIMIZED);
  sized_ = true;
  // The modeless path shows the window itself, maximised again if it was.
  if (modeless) ShowWindow(Handle(), IsZoomed(Handle()) ? SW_SHOWMAXIMIZED : SW_SHOW);
}

void LogCheckWindow::OnDialogCommand(int id, int code) {
  if (id == kReport) {
    // The records table follows the selection in the report.
    if (code == LBN_SELCHANGE) ShowDetails();
    return;
  }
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
      // Sync after either browse; when the dialog is cancelled the paths, and so the fields, stay
      // the same.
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
  // Everything is cleared and painted before the check starts, so results from a previous run are
  // never shown beside a new one.
  report_.Send(LB_RESETCONTENT);
  kinds_.clear();
  tone_ = VerdictTone::Neutral;
  verdict_.SetShownText("");
  detailsHeading_.SetShownText("");
  details_.Send(LVM_DELETEALLITEMS);
  UpdateWindow(Handle());
  // The check runs through the callback given to Create; its result is read back from the logic
  // object.
  runCheck_();
  ShowReport();
}

void LogCheckWindow::ShowReport() {
  const TextEncoding enc = text_ ? *text_ : TextEncoding{};
  const LogCheckResult& r = logic_->LastResult();
  // kinds_ runs parallel to the report's lines; LineColour, ShowDetails and the first-line choice
  // all index it with the list's item index.
  kinds_ = ClassifyReport(r);
  // Drawing is switched off while the lines are added and back on after the selection is set.
  SendMessageW(report_.Handle(), WM_SETREDRAW, FALSE, 0);
  int widest = 0;
  HDC dc = GetDC(report_.Handle());
  HGDIOBJ old = SelectObject(dc, font_.get());
  for (const std::string& line : r.lines) {
    const std::wstring shown = Widen(ReportLineToUtf8(line, enc));
    SendMessageW(report_.Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    // Each line is measured with the font it is drawn in, so the horizontal scroll range fits the
    // widest line plus a small padding.
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(report_.Handle(), dc);
  report_.Send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + dpi_(8)));

  const VerdictSummary v = SummarizeCheck(r, enc);
  tone_ = v.tone;
  // A leading space keeps the text off the coloured edge; an empty verdict stays empty.
  verdict_.SetShownText(v.text.empty() ? "" : " " + v.text);

  // The reader starts where the trouble is: the first cheat, else the first error or warning.
  const int first = FirstLineToShow(kinds_);
  // A negative index means there is no line to show first, and the selection stays empty.
  if (first >= 0) {
    // In a multi-select list LB_SETSEL takes the state in wParam and the index in lParam.
    report_.Send(LB_SETSEL, TRUE, first);
    report_.Send(LB_SETCARETINDEX, static_cast<WPARAM>(first), FALSE);
    report_.Send(LB_SETTOPINDEX, static_cast<WPARAM>(first));
  }
  // The verdict is invalidated too, so OnControlColour repaints it in the new tone.
  SendMessageW(report_.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(report_.Handle(), nullptr, TRUE);
  InvalidateRect(verdict_.Handle(), nullptr, TRUE);
  ShowDetails();
}

void LogCheckWindow::ShowDetails() {
  SendMessageW(details_.Handle(), WM_SETREDRAW, FALSE, 0);
  details_.Send(LVM_DELETEALLITEMS);
  const LogCheckResult& r = logic_->LastResult();
  const int line = SelectedLine();
  std::string heading;
  // Records are shown only for a selected cheat line whose difference index lies within the
  // result's differences.
  if (line >= 0 && static_cast<std::size_t>(line) < kinds_.size() &&
      kinds_[static_cast<std::size_t>(line)].kind == ReportLineKind::Cheat &&
      static_cast<std::size_t>(kinds_[static_cast<std::size_t>(line)].difference) < r.differences.size()) {
    const TextEncoding enc = text_ ? *text_ : TextEncoding{};
    const DifferenceDetails d = DetailsOf(
        r, r.differences[static_cast<std::size_t>(kinds_[static_cast<std::size_t>(line)].difference)], enc);
    heading = d.heading;
    int item = 0;
    auto add = [&](const DifferenceDetails::Row& row) {
      const std::wstring cells[4] = {Widen(row.row), Widen(row.who), Widen(row.own), Widen(row.opponent)};
      LVITEMW it{};
      it.mask = LVIF_TEXT;
      it.iItem = item;
      it.pszText = const_cast<wchar_t*>(cells[0].c_str());
      SendMessageW(details_.Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      for (int c = 1; c < 4; ++c) {
        LVITEMW sub{};
        sub.iSubItem = c;
        sub.pszText = const_cast<wchar_t*>(cells[c].c_str());
        SendMessageW(details_.Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&sub));
      }
      ++item;
    };
    for (const auto& row : d.rows) add(row);
    // A non-empty count of further records is added as a last row, with its text in the Who
    // column.
    if (!d.more.empty()) add({"", d.more, "", ""});
  } else if (r.cheats > 0) {
    // With no cheat line selected, the heading tells the user what to select, or says that nothing
    // differs; before any check, kinds_ is empty and the heading stays blank.
    heading = "Select a \"CHEAT!!! in\" line to see the records that differ.";
  } else if (!kinds_.empty()) {
    heading = "No records differ between the two logs.";
  }
  detailsHeading_.SetShownText(heading);
  SendMessageW(details_.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(details_.Handle(), nullptr, TRUE);
}

std::vector<std::wstring> LogCheckWindow::ReportLines() const {
  std::vector<std::wstring> lines;
  const int n = static_cast<int>(report_.Send(LB_GETCOUNT));
  for (int i = 0; i < n; ++i) {
    const auto len = SendMessageW(report_.Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // A negative length (LB_ERR) counts as 0, and the buffer has room for the terminator; it is
    // then cut to the length actually copied.
    std::wstring s(static_cast<std::size_t>(len > 0 ? len : 0) + 1, L'\0');
    const auto got = SendMessageW(report_.Handle(), LB_GETTEXT, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    lines.push_back(std::move(s));
  }
  return lines;
}

int LogCheckWindow::FirstVisibleLine() const {
  return static_cast<int>(report_.Send(LB_GETTOPINDEX));
}

int LogCheckWindow::SelectedLine() const {
  // In an extended-selection list the caret can sit on an unselected item, which counts as no
  // selection.
  const int caret = static_cast<int>(report_.Send(LB_GETCARETINDEX));
  if (caret < 0 || report_.Send(LB_GETSEL, static_cast<WPARAM>(caret)) <= 0) return -1;
  return caret;
}

void LogCheckWindow::SelectLine(int index) {
  // Index -1 with FALSE clears every selection before the one line is selected.
  report_.Send(LB_SETSEL, FALSE, -1);
  report_.Send(LB_SETSEL, TRUE, index);
  report_.Send(LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  ShowDetails();
}

COLORREF LogCheckWindow::LineColour(int index) const {
  // Indexes outside kinds_ are drawn in the normal text colour.
  if (index < 0 || static_cast<std::size_t>(index) >= kinds_.size()) return GetSysColor(COLOR_WINDOWTEXT);
  switch (kinds_[static_cast<std::size_t>(index)].kind) {
    case ReportLineKind::Cheat:
      return kCheatRed;
    case ReportLineKind::Error:
    case ReportLineKind::Warning:
      return kAmberText;
    case ReportLineKind::Verdict:
      // The verdict line follows the tone: red for cheats, green when clean, amber otherwise.
      return tone_ == VerdictTone::Cheats  ? kCheatRed
             : tone_ == VerdictTone::Clean ? kCleanGreen
                                           : kAmberText;
    default:
      return GetSysColor(COLOR_WINDOWTEXT);
  }
}

COLORREF LogCheckWindow::VerdictBackground() const {
  switch (tone_) {
    case VerdictTone::Cheats:
      return kCheatRed;
    case VerdictTone::Clean:
      return kCleanGreen;
    case VerdictTone::Warned:
      return kWarnedAmber;
    case VerdictTone::Neutral:
      break;
  }
  return GetSysColor(COLOR_BTNFACE);
}

COLORREF LogCheckWindow::VerdictTextColour() const {
  return tone_ == VerdictTone::Cheats || tone_ == VerdictTone::Clean ? RGB(255, 255, 255)
         : tone_ == VerdictTone::Warned                              ? RGB(0, 0, 0)
                                                                     : GetSysColor(COLOR_BTNTEXT);
}

void LogCheckWindow::DrawLine(const DRAWITEMSTRUCT& d) const {
  // An itemID of -1 comes for an empty list; there is no line to draw.
  if (d.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  const bool focused = GetFocus() == report_.Handle();
  COLORREF back = GetSysColor(COLOR_WINDOW);
  COLORREF fore = LineColour(static_cast<int>(d.itemID));
  // Highlight colours only while the report has focus; an unfocused selection keeps its line
  // colour on a button-face background.
  if (selected && focused) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (selected) {
    back = GetSysColor(COLOR_BTNFACE);
  }
  // One brush per item, deleted straight after the fill.
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(d.hDC, &d.rcItem, brush);
  DeleteObject(brush);
  const auto len = SendMessageW(report_.Handle(), LB_GETTEXTLEN, d.itemID, 0);
  std::wstring s(static_cast<std::size_t>(len > 0 ? len : 0) + 1, L'\0');
  const auto got = SendMessageW(report_.Handle(), LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, fore);
  HGDIOBJ old = SelectObject(d.hDC, font_.get());
  RECT r = d.rcItem;
  // Text starts two scaled pixels in from the left edge.
  r.left += dpi_(2);
  DrawTextW(d.hDC, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(d.hDC, old);
  if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
}

void LogCheckWindow::CopySelection() const {
  // Zero or LB_ERR both mean there is nothing to copy.
  const int count = static_cast<int>(report_.Send(LB_GETSELCOUNT));
  if (count <= 0) return;
  std::vector<int> items(static_cast<std::size_t>(count));
  report_.Send(LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
  const std::vector<std::wstring> lines = ReportLines();
  std::wstring text;
  // Each line, the last one too, ends in CR LF; indexes past the lines read back are skipped.
  for (int i : items)
    if (i >= 0 && static_cast<std::size_t>(i) < lines.size())
      text += lines[static_cast<std::size_t>(i)] + L"\r\n";
  if (!OpenClipboard(Handle())) return;
  EmptyClipboard();
  // Room for the text and its terminator, which is copied as well.
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
      GlobalUnlock(mem);
      // Once SetClipboardData succeeds the clipboard owns the memory; it is freed here only when
      // the call fails.
      if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    } else {
      GlobalFree(mem);
    }
  }
  CloseClipboard();
}

LogCheckWindow::Handled LogCheckWindow::OnNotifyFormat() {
  // Answers WM_NOTIFYFORMAT so that the controls send their notifications in Unicode.
  return NFR_UNICODE;
}

LogCheckWindow::Handled LogCheckWindow::OnSize() {
  // WM_SIZE can arrive during CreateFrame, before any control exists; Create calls Layout itself
  // afterwards.
  if (report_.Handle()) Layout();
  return 0;
}

LogCheckWindow::Handled LogCheckWindow::OnMinMaxInfo(MINMAXINFO& mm) {
  // The same outer-size computation as in Place, so dragging and placement agree on the minimum.
  RECT r{0, 0, dpi_(kMinWidth), dpi_(kMinHeight)};
  AdjustWindowRectEx(&r, GetWindowLongA(Handle(), GWL_STYLE), FALSE, GetWindowLongA(Handle(), GWL_EXSTYLE));
  mm.ptMinTrackSize.x = r.right - r.left;
  mm.ptMinTrackSize.y = r.bottom - r.top;
  return 0;
}

LogCheckWindow::Handled LogCheckWindow::OnDrawItem(const DRAWITEMSTRUCT& d) {
  if (d.hwndItem != report_.Handle()) return {};
  DrawLine(d);
  return TRUE;
}

// Ctrl+C copies the report's selected lines, Ctrl+A selects them all; other keys are the list's.
LogCheckWindow::Handled LogCheckWindow::OnListKey(int key, HWND list) {
  // The high bit of GetKeyState is set while Ctrl is held down.
  if (list == report_.Handle() && (GetKeyState(VK_CONTROL) & 0x8000)) {
    if (key == 'C') {
      CopySelection();
      // For WM_VKEYTOITEM, -2 means the key was fully handled and -1 leaves the list its default
      // action.
      return -2;
    }
    if (key == 'A') {
      // Index -1 with TRUE selects every line.
      report_.Send(LB_SETSEL, TRUE, -1);
      return -2;
    }
  }
  return -1;
}

LogCheckWindow::Handled LogCheckWindow::OnControlColour(HDC dc, HWND control) {
  if (control != verdict_.Handle()) return DialogWindow::OnControlColour(dc, control);
  SetTextColor(dc, VerdictTextColour());
  SetBkColor(dc, VerdictBackground());
  // The control paints with the returned brush after this call, so it is kept in verdictBrush_
  // rather than deleted here; each repaint replaces it with one of the current tone.
  verdictBrush_.Reset(CreateSolidBrush(VerdictBackground()));
  return reinterpret_cast<LRESULT>(verdictBrush_.get());
}

// ---- SettingsWindow

bool SettingsWindow::Create(HWND owner, SettingsDialog& logic, IDialogs& dialogs) {
  logic_ = &logic;
  dialogs_ = &dialogs;
  if (!CreateFrame("RinkwardenSettings", SettingsDialog::kCaption, 340, 258,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU, owner, owner))
    return false;
  // Enter applies the settings.
  defaultId_ = kApply;
  // Group boxes take ID -1 and are not kept; they only frame controls.
  Add("BUTTON", SettingsDialog::kFormatGroup, BS_GROUPBOX, -1, 8, 6, 324, 82);
  // Plain radio buttons: choosing one clears the other two through the logic.
  const char* names[3] = {SettingsDialog::kXlsChoice, SettingsDialog::kCsvChoice,
                          SettingsDialog::kHtmlChoice};
  for (int i = 0; i < 3; ++i) {
    // IDs run kXls, kXls+1, kXls+2 in the order XLS, CSV, HTML; OnDialogCommand turns id - kXls
    // into the format, so the order must match StatSaveFormat.
    choices_[static_cast<std::size_t>(i)].Attach(Add("BUTTON", names[i],
                                                     WS_TABSTOP | BS_RADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                                                     kXls + i, 20, 24 + 20 * i, 200, 18));
  }
  Add("BUTTON", SettingsDialog::kPathGroup, BS_GROUPBOX, -1, 8, 94, 324, 54);
  // WS_GROUP here ends the radio group, so arrow keys stay among the three formats.
  folder_.Attach(Add("EDIT", "", WS_TABSTOP | WS_GROUP | ES_READONLY | ES_AUTOHSCROLL, kFolderField, 20, 114,
                     278, 22, WS_EX_CLIENTEDGE));
  folderButton_.Attach(Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, kFolderButton, 298, 114, 22, 22));
  Add("BUTTON", SettingsDialog::kOptionsGroup, BS_GROUPBOX, -1, 8, 154, 324, 60);
  live_.Attach(Add("BUTTON", SettingsDialog::kLiveChoice,
                   WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX | BS_MULTILINE, kLive, 20, 174, 304, 30));
  cancel_.Attach(Add("BUTTON", SettingsDialog::kCancelButton, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCancel,
                     170, 224, 78, 25));
  apply_.Attach(
      Add("BUTTON", SettingsDialog::kApplyButton, WS_TABSTOP | BS_DEFPUSHBUTTON, kApply, 254, 224, 78, 25));

  // The folder field carries the folder as its tooltip too.
  tooltip_.Reset(CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(),
                                 nullptr, GetModuleHandleA(nullptr), nullptr));
  // With TTF_IDISHWND the tool is the edit's own handle, and TTF_SUBCLASS lets the tooltip watch
  // that control's mouse messages; its text is set by Sync.
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = Handle();
  ti.uId = reinterpret_cast<UINT_PTR>(folder_.Handle());
  ti.lpszText = const_cast<char*>("");
  SendMessageA(tooltip_.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  // A maximum width makes the tooltip wrap long paths onto several lines.
  SendMessageA(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, dpi_(600));
  return true;
}

std::string SettingsWindow::FolderTooltip() const {
  // The text is read back through a fixed buffer of 1024 bytes, whose size goes in wParam.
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
  live_.Check(logic_->LiveChecked());
  // The tip text is held in a member so the buffer is still valid while the message carrying it is
  // sent.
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
  // With lParam TRUE, wParam is the control to focus: Apply gets the focus each time the dialog
  // opens.
  SendMessageA(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(apply_.Handle()), TRUE);
}

void SettingsWindow::OnDialogCommand(int id, int code) {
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
    case kLive:
      // An auto check box has already toggled itself by the time BN_CLICKED arrives, so its new
      // state is read.
      logic_->ChooseLive(live_.Checked());
      break;
    case kApply:
      // The logic applies the choices before the window closes; Cancel and Escape leave through
      // the logic's Cancel instead.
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
// Contact links take consecutive IDs from here, one per contact; IsLink and OnDialogCommand turn
// an ID back into a position in links_.
constexpr int kFirstLink = 301;
}

bool HelpWindow::Create(HWND owner, IShell& shell, HICON icon, const std::string& programFolder) {
  shell_ = &shell;
  const HelpContent help = GetHelpContent(programFolder);
  // The dialog is laid out in lines of its font, so that nothing is cut at any DPI or font size.
  const Dpi dpi(WindowDpi(owner));
  // A probe font measured on the screen DC gives the line height before the window exists.
  UniqueFont probe = MessageFont(dpi);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, probe.get());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Lines in 96-DPI units, as Add places controls.
  const int line = std::max(16, MulDiv(tm.tmHeight + tm.tmExternalLeading, 96, dpi.Value()) + 2);
  // Line height example: at 96 DPI with tmHeight 16 and no leading, MulDiv gives 16, plus 2 is 18;
  // at 192 DPI with tmHeight 32 it is again 18. With no contacts, one line is still kept for the
  // message saying so.
  const int links = std::max<int>(1, static_cast<int>(help.contacts.size()));
  const int contactsH = 26 + line * links;
  constexpr int kKeyLines = 7;
  const int keysY = 12 + 3 * line + 8 + contactsH + 10;
  const int keysH = 26 + line * kKeyLines;
  const int okY = keysY + keysH + 10;
  if (!CreateFrame("RinkwardenHelp", help.caption, 400, okY + 25 + 10,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, owner, owner))
    return false;
  defaultId_ = kOk;
  HWND image = Add("STATIC", "", SS_ICON, -1, 12, 12, 32, 32);
  // The icon is set only when there is one; otherwise the image stays empty.
  if (icon) SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  Add("STATIC", help.author, SS_NOPREFIX, -1, 56, 12, 332, 3 * line);
  const int contactsY = 12 + 3 * line + 8;
  Add("BUTTON", "Contact Info: ", BS_GROUPBOX, -1, 8, contactsY, 384, contactsH);
  LOGFONTA lf{};
  GetObjectA(font_.get(), sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  linkFont_.Reset(CreateFontIndirectA(&lf));
  int y = contactsY + 18;
  for (const auto& link : help.contacts) {
    const int id = kFirstLink + static_cast<int>(links_.size());
    // SS_NOTIFY makes the static send STN_CLICKED, which OnDialogCommand turns into opening the
    // link.
    HWND c = Add("STATIC", link, SS_NOTIFY | SS_NOPREFIX | SS_PATHELLIPSIS, id, 20, y, 360, line);
    // The underlined link font replaces the one Add set; linkFont_ owns it.
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), FALSE);
    links_.push_back(link);
    y += line;
  }
  if (help.contacts.empty()) Add("STATIC", help.noContacts, SS_NOPREFIX, -1, 20, y, 360, line);
  Add("BUTTON", "Keyboard", BS_GROUPBOX, -1, 8, keysY, 384, keysH);
  Add("STATIC",
      "Ctrl+M\tSend Rinkwarden Log to opponent E-mail\r\n"
      "Ctrl+O\tLoad Rinkwarden Log\r\n"
      "Ctrl+S\tManual Stat Save (Not Rinkwarden Log)\r\n"
      "F5\tUpdate Stat and Log Info\r\n"
      "Ctrl+K\tCheck logs\r\n"
      "Ctrl+P\tSettings      F1  Help / Support      Alt+F4  Exit\r\n"
      "Tab\tthe next table or field",
      SS_LEFT | SS_NOPREFIX, -1, 20, keysY + 18, 364, line * kKeyLines);
  Add("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kOk, 316, okY, 76, 25);
  return true;
}

bool HelpWindow::IsLink(HWND control) const {
  const int id = GetDlgCtrlID(control);
  return id >= kFirstLink && id < kFirstLink + static_cast<int>(links_.size());
}

HelpWindow::Handled HelpWindow::OnControlColour(HDC dc, HWND control) {
  if (!IsLink(control)) return DialogWindow::OnControlColour(dc, control);
  // Links are drawn in blue on a transparent background over the dialog's face colour.
  SetTextColor(dc, RGB(0, 0, 204));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

HelpWindow::Handled HelpWindow::OnSetCursor(HWND under, int) {
  if (!IsLink(under)) return {};
  // Returns TRUE so the hand cursor is not replaced by the default cursor.
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  return TRUE;
}

void HelpWindow::OnDialogCommand(int id, int code) {
  if (id == kOk && code == BN_CLICKED) {
    Close();
    return;
  }
  if (id >= kFirstLink && id < kFirstLink + static_cast<int>(links_.size()) && code == STN_CLICKED) {
    const std::string& link = links_[static_cast<std::size_t>(id - kFirstLink)];
    // When the shell fails to open the link, a warning names it and the help window stays open.
    if (!shell_->Open(link))
      MessageBoxA(Handle(), ShellFailureText("the document", link).c_str(), "Warning!",
                  MB_OK | MB_ICONWARNING);
  }
}

}  // namespace rw::gui
