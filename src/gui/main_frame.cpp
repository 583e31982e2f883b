#include "gui/main_frame.h"

#include "gui/toolbar_images.h"

#include <algorithm>

namespace rw::gui {
namespace {

// Regions' group boxes, in creation order.
enum Group { kGameInfo, kRules, kStatAndLog, kRoster, kPlayerStat, kTeamStat, kSummary };
constexpr const char* kGroupTitles[] = {"Game Info",        "Rules and settings", "Stat and Log",
                                        "Roster info:",     "Player stat info:",  "Team stat info:",
                                        "Game Summary info"};
constexpr int kGroupOf[kGridCount] = {kRules, kTeamStat, kPlayerStat, kSummary, kRoster};  // by GridId

constexpr int kMargin = 6;
constexpr int kDivider = 6;
// A group box's frame around what it holds: title line above, border below (at 96 DPI).
constexpr int kGroupTop = 17, kGroupBottom = 7;
constexpr int kLineHeight = 17;
// The rows each band's table shows at least (at the window's minimum size) and, for the roster
// and player statistics, at the first size; the summary shares the bottom band with the two
// teams' statistics.
constexpr int kMinRows = 3, kFirstRows = 6;
// How spare height is shared: the roster and the player statistics first.
constexpr int kWeight[4] = {0, 3, 3, 2};

}  // namespace

bool MainFrame::Create(Handlers handlers, HICON icon, const TextEncoding* text) {
  handlers_ = std::move(handlers);
  text_ = text;
  dpi_ = Dpi(WindowDpi(nullptr));
  const int w = dpi_(kOuterWidth), h = dpi_(kOuterHeight);
  const POINT p = CentredOrigin(nullptr, w, h);
  // No WS_CLIPCHILDREN: the group boxes are transparent, their faces are the window's own.
  if (!CreateWin("RinkwardenMain", kCaption, WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT, p.x, p.y, w, h,
                 nullptr, icon))
    return false;
  // A per-monitor aware process learns the real DPI only once the window exists.
  const int real = WindowDpi(Handle());
  if (real != dpi_.Value()) {
    dpi_ = Dpi(real);
    const POINT q = CentredOrigin(nullptr, dpi_(kOuterWidth), dpi_(kOuterHeight));
    MoveWindow(Handle(), q.x, q.y, dpi_(kOuterWidth), dpi_(kOuterHeight), FALSE);
  }
  CreateControls(icon);
  state_.Subscribe([this](const WindowChange& c) { OnChange(c); });
  return true;
}

void MainFrame::AddLabelTip(HWND label) {
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = Handle();
  ti.uId = reinterpret_cast<UINT_PTR>(label);
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(labelTips_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void MainFrame::CreateControls(HICON) {
  font_ = MessageFont(dpi_);
  HWND self = Handle();
  CreateToolBar();
  status_.Attach(
      CreateChildW(self, STATUSCLASSNAMEW, L"", WS_VISIBLE | SBARS_SIZEGRIP | SBT_TOOLTIPS, kStatusBarId));

  // Tooltips: the whole text of a label the window cuts, and of a grid's cut cell.
  labelTips_.Reset(CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, self, nullptr, GetModuleHandleW(nullptr), nullptr));
  SendMessageW(labelTips_.get(), TTM_SETMAXTIPWIDTH, 0, dpi_(640));
  cellTips_.Reset(CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, self, nullptr, GetModuleHandleW(nullptr), nullptr));
  SendMessageW(cellTips_.get(), TTM_SETMAXTIPWIDTH, 0, dpi_(640));

  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    if (g >= static_cast<int>(std::size(kGroupTitles))) break;
    groups_[static_cast<std::size_t>(g)].Attach(
        CreateChild(self, "BUTTON", kGroupTitles[g], WS_VISIBLE | BS_GROUPBOX | WS_CLIPSIBLINGS, -1));
  }
  for (int i = 0; i < kLabelCount; ++i) {
    const auto id = static_cast<LabelId>(i);
    const bool shown = id != LabelId::LogCreated || state_.LogCreatedShown();
    auto& label = labels_[static_cast<std::size_t>(i)];
    label.Attach(
        CreateChildW(self, WC_STATICW, L"",
                     (shown ? WS_VISIBLE : 0) | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS | SS_NOTIFY,
                     kFirstLabelId + i));
    label.SetShownText(Shown(state_.Label(id)));
    AddLabelTip(label.Handle());
  }
  memo_.Attach(
      CreateChild(self, "EDIT", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL, kMemoId, WS_EX_CLIENTEDGE));
  notice_.Attach(
      CreateChildW(self, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | SS_NOTIFY, kNoticeId));
  AddLabelTip(notice_.Handle());
  noticeLink_.Attach(CreateChildW(self, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS | SS_NOTIFY,
                                  kNoticeLinkId));
  AddLabelTip(noticeLink_.Handle());
  // Created in the order they stand in the window, which is the order Tab visits them.
  for (GridId id :
       {GridId::RulesGrid, GridId::PlayerGrid, GridId::PlayerStat, GridId::StatGrid, GridId::SummaryGrid}) {
    const int i = static_cast<int>(id);
    grids_[static_cast<std::size_t>(i)].Create(self, kFirstGridId + i, state_.Grid(id), text_,
                                               cellTips_.get());
  }
  grids_[static_cast<std::size_t>(GridId::PlayerGrid)].View().Show(state_.PlayerGridVisible());
  // Group boxes under everything they frame, so they never paint over a grid or a label.
  for (auto& g : groups_)
    SetWindowPos(g.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (int p = 0; p < kPanelCount; ++p) OnChange(WindowChange{static_cast<StatusPanel>(p)});

  const ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'M', kFirstCommandId + static_cast<int>(CommandId::Mail)},
      {FCONTROL | FVIRTKEY, 'O', kFirstCommandId + static_cast<int>(CommandId::LoadLog)},
      {FCONTROL | FVIRTKEY, 'S', kFirstCommandId + static_cast<int>(CommandId::ManualSave)},
      {FVIRTKEY, VK_F5, kFirstCommandId + static_cast<int>(CommandId::Update)},
      {FCONTROL | FVIRTKEY, 'K', kFirstCommandId + static_cast<int>(CommandId::CheckLogs)},
      {FCONTROL | FVIRTKEY, 'P', kFirstCommandId + static_cast<int>(CommandId::Settings)},
      {FVIRTKEY, VK_F1, kFirstCommandId + static_cast<int>(CommandId::Help)},
  };
  accel_.Reset(CreateAcceleratorTableA(const_cast<ACCEL*>(keys), static_cast<int>(std::size(keys))));

  ApplyFonts();
  for (auto& g : grids_) g.Refresh(dpi_);
  ShowNotice();
  Layout();
}

void MainFrame::CreateToolBar() {
  toolbar_.Attach(CreateChild(Handle(), TOOLBARCLASSNAMEA, "",
                              WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | CCS_TOP,
                              kToolBarId));
  toolbar_.Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  toolbar_.Send(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  // Pictures drawn for the commands, at the size the window's DPI needs.
  images_ = MakeCommandImages(ToolbarImageSize(dpi_.Value()));
  toolbar_.Send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  // Only "Settings" shows its caption beside its image.
  const auto settingsText = toolbar_.Send(TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Settings\0"));
  TBBUTTON buttons[kCommandCount + 2]{};
  int n = 0;
  for (int i = 0; i < kCommandCount; ++i) {
    const auto id = static_cast<CommandId>(i);
    if (id == CommandId::CheckLogs || id == CommandId::Help) {
      TBBUTTON& sep = buttons[n++];
      sep.fsStyle = BTNS_SEP;
      sep.iBitmap = dpi_(6);
    }
    TBBUTTON& b = buttons[n++];
    b.iBitmap = i;
    b.idCommand = kFirstCommandId + i;
    b.fsState = state_.Enabled(id) ? TBSTATE_ENABLED : 0;
    b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    if (id == CommandId::Settings) {
      b.fsStyle |= BTNS_SHOWTEXT;
      b.iString = settingsText;
    } else {
      b.iString = -1;
    }
  }
  toolbar_.Send(TB_ADDBUTTONSA, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buttons));
  toolbar_.AutoSize();
}

std::string MainFrame::Tooltip(CommandId id) const {
  HWND tips = reinterpret_cast<HWND>(toolbar_.Send(TB_GETTOOLTIPS));
  if (!tips) return {};
  char buf[256] = {};
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.hwnd = toolbar_.Handle();
  ti.uId = static_cast<UINT_PTR>(kFirstCommandId + static_cast<int>(id));
  ti.lpszText = buf;
  SendMessageA(tips, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  return ti.lpszText && ti.lpszText != buf ? std::string(ti.lpszText) : std::string(buf);
}

void MainFrame::ApplyFonts() {
  HFONT f = font_.get();
  status_.SetFont(f);
  for (auto& g : groups_) g.SetFont(f);
  for (auto& l : labels_) l.SetFont(f);
  memo_.SetFont(f);
  notice_.SetFont(f);
  LOGFONTA lf{};
  GetObjectA(f, sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  linkFont_.Reset(CreateFontIndirectA(&lf));
  noticeLink_.SetFont(linkFont_.get());
  for (auto& g : grids_) g.View().SetFont(f);
}

void MainFrame::OnChange(const WindowChange& c) {
  if (!Handle()) return;
  if (const GridId* grid = std::get_if<GridId>(&c)) {
    grids_[static_cast<std::size_t>(*grid)].Refresh(dpi_);
  } else if (const LabelId* label = std::get_if<LabelId>(&c)) {
    const auto& control = labels_[static_cast<std::size_t>(*label)];
    control.SetShownText(Shown(state_.Label(*label)));
    if (*label == LabelId::LogCreated) control.Show(state_.LogCreatedShown());
  } else if (const StatusPanel* panel = std::get_if<StatusPanel>(&c)) {
    const std::string text = Shown(state_.Panel(*panel));
    status_.SetPanelShownText(static_cast<int>(*panel), text);
    // A panel too narrow for its text (a long path) shows the whole text as its tooltip.
    const std::wstring tip = Widen(text);
    SendMessageW(status_.Handle(), SB_SETTIPTEXTW, static_cast<WPARAM>(*panel),
                 reinterpret_cast<LPARAM>(tip.c_str()));
  } else if (const CommandId* command = std::get_if<CommandId>(&c)) {
    toolbar_.EnableButton(kFirstCommandId + static_cast<int>(*command), state_.Enabled(*command));
  } else if (std::holds_alternative<PlayerGridVisibility>(c)) {
    grids_[static_cast<std::size_t>(GridId::PlayerGrid)].View().Show(state_.PlayerGridVisible());
    // The roster read that follows blocks the thread: show the change now.
    UpdateWindow(Handle());
  } else if (std::holds_alternative<NoticeChange>(c)) {
    ShowNotice();
    Layout();
  }
}

void MainFrame::ShowNotice() {
  const GameNotice& n = state_.Notice();
  notice_.SetShownText(Shown(n.text));
  // The link is the folder itself: where the files are, and a click opens it.
  noticeLink_.SetShownText(n.text.empty() ? "" : Shown(n.folder));
  notice_.Show(!n.text.empty());
  noticeLink_.Show(!n.text.empty() && !n.folder.empty());
}

std::wstring MainFrame::LabelTip(LabelId id) const {
  const Control& label = labels_[static_cast<std::size_t>(id)];
  const std::wstring text = label.WideText();
  RECT r;
  GetClientRect(label.Handle(), &r);
  HDC dc = GetDC(label.Handle());
  HGDIOBJ old = SelectObject(dc, font_.get());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label.Handle(), dc);
  return size.cx > r.right ? text : std::wstring();
}

RECT MainFrame::GroupRect(int index) const {
  RECT r{};
  if (index >= 0 && index < static_cast<int>(groups_.size()) &&
      groups_[static_cast<std::size_t>(index)].Handle())
    GetWindowRect(groups_[static_cast<std::size_t>(index)].Handle(), &r);
  return r;
}

int MainFrame::ChromeHeight() const {
  RECT tr, sr;
  GetWindowRect(toolbar_.Handle(), &tr);
  GetWindowRect(status_.Handle(), &sr);
  return (tr.bottom - tr.top) + dpi_(2) + (sr.bottom - sr.top) + dpi_(2) + 3 * dpi_(kDivider);
}

MainFrame::Bands MainFrame::BandHeights() const {
  const GridView& roster = grids_[static_cast<std::size_t>(GridId::PlayerGrid)];
  const int row = roster.RowHeight(), header = roster.HeaderHeight();
  const int frame = dpi_(kGroupTop + kGroupBottom);
  const int scroll = GetSystemMetrics(SM_CYHSCROLL) + dpi_(4);  // the bar and the view's borders
  // Half a row to spare: frames and borders differ a few pixels between themes.
  auto table = [&](int rows) { return frame + header + rows * row + row / 2 + scroll; };
  Bands b;
  // The upper band: four lines of labels, or the two of the notice below them.
  const int lines = state_.Notice().text.empty() ? 4 : 6;
  b.min[0] = b.preferred[0] = std::max(frame + lines * dpi_(kLineHeight), table(1));
  b.min[1] = b.min[2] = table(kMinRows);
  b.preferred[1] = b.preferred[2] = table(kFirstRows);
  b.min[3] = b.preferred[3] = table(kMinRows);
  return b;
}

// Moves a batch of child windows in one go: one repaint for the lot, not one per window.
class DeferredMoves {
 public:
  explicit DeferredMoves(int count) : dwp_(BeginDeferWindowPos(count)) {}
  ~DeferredMoves() { EndDeferWindowPos(dwp_); }
  DeferredMoves(const DeferredMoves&) = delete;
  DeferredMoves& operator=(const DeferredMoves&) = delete;
  void Place(HWND window, int x, int y, int w, int h) {
    dwp_ = DeferWindowPos(dwp_, window, nullptr, x, y, std::max(0, w), std::max(0, h),
                          SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  HDWP dwp_;
};

void MainFrame::Layout() {
  RECT client;
  GetClientRect(Handle(), &client);
  const int cw = client.right, ch = client.bottom;
  if (cw <= 0 || ch <= 0) return;  // minimised
  const Span rows = PlaceBars(ch);
  height_ = ShareHeight(std::max(0, rows.bottom - rows.top - 3 * dpi_(kDivider)));
  {
    DeferredMoves moves(32);
    const int m = dpi_(kMargin);
    PlaceInfoBand(moves, rows.top, cw);
    int y = EndOfBand(0, rows.top);
    // Bands 3 and 4: the roster and the player statistics, full width.
    PlaceFramed(moves, kRoster, GridId::PlayerGrid, m, y, cw - 2 * m, height_[1]);
    y = EndOfBand(1, y);
    PlaceFramed(moves, kPlayerStat, GridId::PlayerStat, m, y, cw - 2 * m, height_[2]);
    y = EndOfBand(2, y);
    // Band 5: "Team stat info:" and "Game Summary info", which fills the rest.
    const int lastH = std::max(0, rows.bottom - y);
    const int teamW = std::max(dpi_(300), (cw - 3 * m) * 2 / 5);
    PlaceFramed(moves, kTeamStat, GridId::StatGrid, m, y, teamW, lastH);
    PlaceFramed(moves, kSummary, GridId::SummaryGrid, m + teamW + m, y, cw - 3 * m - teamW, lastH);
  }
  // The group boxes are transparent: what they framed before the move must be painted over, or
  // pieces of the old frames stay on the window's face.
  RedrawWindow(Handle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | (drag_.Active() ? RDW_UPDATENOW : 0));
}

MainFrame::Span MainFrame::PlaceBars(int clientHeight) {
  toolbar_.AutoSize();
  SendMessageW(status_.Handle(), WM_SIZE, 0, 0);
  RECT tr, sr;
  GetWindowRect(toolbar_.Handle(), &tr);
  GetWindowRect(status_.Handle(), &sr);
  const int parts[3] = {dpi_(200), dpi_(200 + 170), -1};
  status_.Send(SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  return {(tr.bottom - tr.top) + dpi_(2), clientHeight - (sr.bottom - sr.top) - dpi_(2)};
}

// Each band: its preferred height, what drags moved, and its share of the spare height; then
// bands are taken back to their minimum from the bottom up while the window is too small.
std::array<int, 4> MainFrame::ShareHeight(int room) const {
  const Bands b = BandHeights();
  std::array<int, 4> h{};
  int sum = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    h[i] = std::max(b.min[i], b.preferred[i] + moved_[i]);
    sum += h[i];
  }
  int spare = room - sum;
  if (spare > 0) {
    int weights = 0;
    for (int w : kWeight) weights += w;
    int given = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int share = spare * kWeight[i] / weights;
      h[i] += share;
      given += share;
    }
    h[1] += spare - given;  // what rounding left
  } else {
    for (int i = 3; i >= 0 && spare < 0; --i) {
      const auto k = static_cast<std::size_t>(i);
      const int give = std::min(-spare, h[k] - b.min[k]);
      if (give > 0) {
        h[k] -= give;
        spare += give;
      }
    }
  }
  return h;
}

// Band 2: "Game Info" | "Rules and settings" | "Stat and Log", each wider as the window is.
void MainFrame::PlaceInfoBand(DeferredMoves& moves, int y, int cw) {
  const int m = dpi_(kMargin), h = height_[0];
  const int extraW = std::max(0, cw - dpi_(kOuterWidth - 16));
  const int infoW = dpi_(226) + extraW / 4, statW = dpi_(296) + extraW / 4;
  const int rulesX = m + infoW + m, rulesW = cw - m - statW - m - rulesX;
  const int statX = cw - m - statW;
  moves.Place(groups_[static_cast<std::size_t>(kGameInfo)].Handle(), m, y, infoW, h);
  PlaceFramed(moves, kRules, GridId::RulesGrid, rulesX, y, rulesW, h);
  moves.Place(groups_[static_cast<std::size_t>(kStatAndLog)].Handle(), statX, y, statW, h);
  auto label = [&](LabelId id) { return labels_[static_cast<std::size_t>(id)].Handle(); };
  PlaceLines(
      moves,
      {label(LabelId::Label1), label(LabelId::Label2), label(LabelId::Label3), label(LabelId::LogCreated)}, m,
      y, infoW);
  PlaceLines(moves,
             {label(LabelId::Label4), label(LabelId::Label7), label(LabelId::Label8), label(LabelId::Label11),
              notice_.Handle(), noticeLink_.Handle()},
             statX, y, statW);
  moves.Place(memo_.Handle(), statX + dpi_(10), y + dpi_(kGroupTop + 1) + 6 * dpi_(kLineHeight),
              statW - dpi_(20), dpi_(20));
}

// Lines of text in a group box of the upper band, one under the other below its title.
void MainFrame::PlaceLines(DeferredMoves& moves, std::initializer_list<HWND> lines, int groupX, int groupY,
                           int groupW) const {
  const int lineH = dpi_(kLineHeight), textH = dpi_(kLineHeight - 1);
  int y = groupY + dpi_(kGroupTop + 1);
  for (HWND line : lines) {
    moves.Place(line, groupX + dpi_(10), y, groupW - dpi_(18), textH);
    y += lineH;
  }
}

// A group box and the table it frames.
void MainFrame::PlaceFramed(DeferredMoves& moves, int group, GridId grid, int x, int y, int w, int h) const {
  moves.Place(groups_[static_cast<std::size_t>(group)].Handle(), x, y, w, h);
  moves.Place(grids_[static_cast<std::size_t>(grid)].View().Handle(), x + dpi_(8), y + dpi_(kGroupTop),
              w - dpi_(16), h - dpi_(kGroupTop + kGroupBottom));
}

int MainFrame::EndOfBand(int band, int y) {
  const auto i = static_cast<std::size_t>(band);
  dividerY_[i] = y + height_[i];
  return dividerY_[i] + dpi_(kDivider);
}

void MainFrame::DragDivider(int index, int dy) {
  if (index < 0 || index > 2 || dy == 0) return;
  const Bands b = BandHeights();
  const auto above = static_cast<std::size_t>(index), below = above + 1;
  // The bands on either side trade height; neither goes below its minimum.
  const int d = std::clamp(dy, b.min[above] - height_[above], height_[below] - b.min[below]);
  if (d == 0) return;
  moved_[above] += d;
  moved_[below] -= d;
  // What a band had above its preferred height came from the spare; keep the drag exact.
  Layout();
}

int MainFrame::DividerAt(int y) const {
  for (int i = 0; i < 3; ++i) {
    const int d = dividerY_[static_cast<std::size_t>(i)];
    if (y >= d && y < d + dpi_(kDivider)) return i;
  }
  return -1;
}

WindowPlacement MainFrame::Placement() const {
  return PlacementOf(Handle());
}

void MainFrame::ShowWithPlacement(const WindowPlacement& p, int showCmd) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(Handle(), &wp);
  wp.rcNormalPosition = RECT{p.left, p.top, p.left + p.width, p.top + p.height};
  wp.showCmd =
      p.maximized ? SW_SHOWMAXIMIZED : (showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  SetWindowPlacement(Handle(), &wp);
  UpdateWindow(Handle());
}

MainFrame::Handled MainFrame::OnSize() {
  if (toolbar_.Handle()) Layout();
  return 0;
}

// Small enough for a small screen, large enough that every table shows a few rows.
MainFrame::Handled MainFrame::OnMinMaxInfo(MINMAXINFO& mm) {
  mm.ptMinTrackSize.x = dpi_(600);
  if (toolbar_.Handle()) {
    const Bands b = BandHeights();
    RECT r{0, 0, 100, ChromeHeight() + b.min[0] + b.min[1] + b.min[2] + b.min[3]};
    AdjustWindowRectEx(&r, GetWindowLongA(Handle(), GWL_STYLE), FALSE, GetWindowLongA(Handle(), GWL_EXSTYLE));
    mm.ptMinTrackSize.y = r.bottom - r.top;
  } else {
    mm.ptMinTrackSize.y = dpi_(500);
  }
  return 0;
}

MainFrame::Handled MainFrame::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = Dpi(dpi);
  font_ = MessageFont(dpi_);
  ApplyFonts();
  for (auto& g : grids_) g.Refresh(dpi_);
  moved_ = {};
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  return 0;
}

MainFrame::Handled MainFrame::OnClose() {
  if (handlers_.closing) handlers_.closing();
  DestroyWin();
  return 0;
}

MainFrame::Handled MainFrame::OnDestroy() {
  KillTimer(Handle(), kTimerId);
  return 0;
}

MainFrame::Handled MainFrame::OnTimer(UINT_PTR id) {
  if (id == kTimerId && handlers_.tick) handlers_.tick();
  return 0;
}

MainFrame::Handled MainFrame::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) != kSeasonReportSysId || !handlers_.seasonReport) return {};
  handlers_.seasonReport();
  return 0;
}

MainFrame::Handled MainFrame::OnCommand(int id, int code, HWND) {
  if (id == kNoticeLinkId && code == STN_CLICKED) {
    if (handlers_.openFolder) handlers_.openFolder();
    return 0;
  }
  const int i = id - kFirstCommandId;
  // Buttons report only when enabled; accelerators are checked here the same way.
  if (i >= 0 && i < kCommandCount && state_.Enabled(static_cast<CommandId>(i)) && handlers_.command)
    handlers_.command(static_cast<CommandId>(i));
  return 0;
}

MainFrame::Handled MainFrame::OnNotify(NMHDR& n) {
  LRESULT result = 0;
  for (auto& g : grids_)
    if (g.OnNotify(&n, result)) return result;
  if (n.hwndFrom == labelTips_.get() && n.code == TTN_GETDISPINFOW) {
    ShowLabelTip(reinterpret_cast<NMTTDISPINFOW&>(n));
    return 0;
  }
  if (n.code == TTN_GETDISPINFOA || n.code == TTN_GETDISPINFOW) {
    ShowCommandTip(n);
    return 0;
  }
  return {};
}

// A label's tooltip: its whole text, only when the window cuts it.
void MainFrame::ShowLabelTip(NMTTDISPINFOW& tip) {
  const HWND control = reinterpret_cast<HWND>(tip.hdr.idFrom);
  tipText_.clear();
  for (int i = 0; i < kLabelCount; ++i)
    if (labels_[static_cast<std::size_t>(i)].Handle() == control)
      tipText_ = LabelTip(static_cast<LabelId>(i));
  if (control == notice_.Handle()) tipText_ = notice_.WideText();
  if (control == noticeLink_.Handle()) tipText_ = Widen(Shown(state_.Notice().folder));
  tip.lpszText = tipText_.data();
}

// A toolbar button's tooltip, asked for in either character set.
void MainFrame::ShowCommandTip(NMHDR& n) const {
  const int i = static_cast<int>(n.idFrom) - kFirstCommandId;
  if (i < 0 || i >= kCommandCount) return;
  const char* text = state_.Tooltip(static_cast<CommandId>(i));
  if (n.code == TTN_GETDISPINFOA) {
    reinterpret_cast<NMTTDISPINFOA&>(n).lpszText = const_cast<char*>(text);
    return;
  }
  auto& t = reinterpret_cast<NMTTDISPINFOW&>(n);
  MultiByteToWideChar(CP_ACP, 0, text, -1, t.szText, static_cast<int>(std::size(t.szText)));
  t.lpszText = t.szText;
}

// The grids and labels ask for their texts in UTF-16.
MainFrame::Handled MainFrame::OnNotifyFormat() {
  return NFR_UNICODE;
}

// Labels, group boxes and read-only fields on the window's face colour; the notice's link in the
// links' blue, a notice of something not written in red.
MainFrame::Handled MainFrame::OnControlColour(HDC dc, HWND control) {
  if (control == noticeLink_.Handle()) SetTextColor(dc, RGB(0, 0, 204));
  if (control == notice_.Handle() && state_.Notice().failed) SetTextColor(dc, RGB(192, 0, 0));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

MainFrame::Handled MainFrame::OnSetCursor(HWND under, int hitTest) {
  if (under == noticeLink_.Handle()) {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  if (under == Handle() && hitTest == HTCLIENT) {
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(Handle(), &pt);
    if (DividerAt(pt.y) >= 0) {
      SetCursor(LoadCursor(nullptr, IDC_SIZENS));
      return TRUE;
    }
  }
  return {};
}

MainFrame::Handled MainFrame::OnLeftButtonDown(POINT at) {
  drag_.Start(Handle(), DividerAt(at.y), at.y);
  return 0;
}

MainFrame::Handled MainFrame::OnMouseMove(POINT at) {
  drag_.MoveTo(at.y);
  return 0;
}

MainFrame::Handled MainFrame::OnLeftButtonUp(POINT) {
  drag_.Stop(true);
  return 0;
}

MainFrame::Handled MainFrame::OnCaptureLost() {
  drag_.Stop(false);
  return 0;
}

}  // namespace rw::gui
