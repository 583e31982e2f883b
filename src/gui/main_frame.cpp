#include "gui/main_frame.h"

#include <algorithm>

namespace rw::gui {
namespace {

// Regions' group boxes, in creation order.
enum Group { kGameInfo, kRules, kStatAndLog, kRoster, kPlayerStat, kTeamStat, kSummary };
constexpr const char* kGroupTitles[] = {"Game Info",        "Rules and settings", "Stat and Log",
                                        "Roster info:",     "Player stat info:",  "Team stat info:",
                                        "Game Summary info"};
constexpr int kGroupOf[kGridCount] = {kRules, kTeamStat, kPlayerStat, kSummary, kRoster};  // by GridId

// Standard toolbar images of the common controls, one per command.
constexpr int kImageOf[kCommandCount] = {STD_REDOW, STD_FILEOPEN,   STD_FILESAVE, STD_UNDO,
                                         STD_FIND,  STD_PROPERTIES, STD_HELP,     STD_DELETE};

constexpr int kMargin = 6;
constexpr int kDivider = 6;
constexpr int kMinBand[3] = {104, 56, 56};
constexpr int kMinLastBand = 64;

}  // namespace

bool MainFrame::Create(Handlers handlers, HICON icon) {
  handlers_ = std::move(handlers);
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

void MainFrame::CreateControls(HICON) {
  font_ = MessageFont(dpi_);
  HWND self = Handle();
  CreateToolBar();
  status_.Attach(CreateChild(self, STATUSCLASSNAMEA, "", WS_VISIBLE | SBARS_SIZEGRIP, kStatusBarId));

  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    if (g >= static_cast<int>(std::size(kGroupTitles))) break;
    groups_[static_cast<std::size_t>(g)].Attach(
        CreateChild(self, "BUTTON", kGroupTitles[g], WS_VISIBLE | BS_GROUPBOX | WS_CLIPSIBLINGS, -1));
  }
  for (int i = 0; i < kLabelCount; ++i) {
    const auto id = static_cast<LabelId>(i);
    labels_[static_cast<std::size_t>(i)].Attach(CreateChild(
        self, "STATIC", state_.Label(id), WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, kFirstLabelId + i));
  }
  logCreated_.Attach(
      CreateChild(self, "STATIC", "Log was created:", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kLogCreatedId));
  memo_.Attach(
      CreateChild(self, "EDIT", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL, kMemoId, WS_EX_CLIENTEDGE));
  for (int i = 0; i < kGridCount; ++i) {
    const auto id = static_cast<GridId>(i);
    grids_[static_cast<std::size_t>(i)].Create(self, kFirstGridId + i, state_.Grid(id));
    grids_[static_cast<std::size_t>(i)].Refresh(dpi_);
  }
  grids_[static_cast<std::size_t>(GridId::PlayerGrid)].View().Show(state_.PlayerGridVisible());
  // Group boxes under everything they frame, so they never paint over a grid or a label.
  for (auto& g : groups_)
    SetWindowPos(g.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (int p = 0; p < kPanelCount; ++p) status_.SetPanelText(p, state_.Panel(static_cast<StatusPanel>(p)));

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
  Layout();
}

void MainFrame::CreateToolBar() {
  toolbar_.Attach(CreateChild(Handle(), TOOLBARCLASSNAMEA, "",
                              WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | CCS_TOP,
                              kToolBarId));
  toolbar_.Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  toolbar_.Send(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  const bool large = dpi_.Value() >= 120;
  toolbar_.Send(TB_LOADIMAGES, large ? IDB_STD_LARGE_COLOR : IDB_STD_SMALL_COLOR,
                reinterpret_cast<LPARAM>(HINST_COMMCTRL));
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
    b.iBitmap = kImageOf[i];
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
  logCreated_.SetFont(f);
  memo_.SetFont(f);
  for (auto& g : grids_) g.View().SetFont(f);
}

void MainFrame::OnChange(const WindowChange& c) {
  if (!Handle()) return;
  if (const GridId* grid = std::get_if<GridId>(&c)) {
    grids_[static_cast<std::size_t>(*grid)].Refresh(dpi_);
  } else if (const LabelId* label = std::get_if<LabelId>(&c)) {
    labels_[static_cast<std::size_t>(*label)].SetText(state_.Label(*label));
  } else if (const StatusPanel* panel = std::get_if<StatusPanel>(&c)) {
    status_.SetPanelText(static_cast<int>(*panel), state_.Panel(*panel));
  } else if (const CommandId* command = std::get_if<CommandId>(&c)) {
    toolbar_.EnableButton(kFirstCommandId + static_cast<int>(*command), state_.Enabled(*command));
  } else if (std::holds_alternative<PlayerGridVisibility>(c)) {
    grids_[static_cast<std::size_t>(GridId::PlayerGrid)].View().Show(state_.PlayerGridVisible());
    // The roster read that follows blocks the thread: show the change now.
    UpdateWindow(Handle());
  }
}

RECT MainFrame::GroupRect(int index) const {
  RECT r{};
  if (index >= 0 && index < static_cast<int>(groups_.size()) &&
      groups_[static_cast<std::size_t>(index)].Handle())
    GetWindowRect(groups_[static_cast<std::size_t>(index)].Handle(), &r);
  return r;
}

void MainFrame::Layout() {
  RECT client;
  GetClientRect(Handle(), &client);
  const int cw = client.right, ch = client.bottom;
  toolbar_.AutoSize();
  SendMessageA(status_.Handle(), WM_SIZE, 0, 0);
  RECT tr, sr;
  GetWindowRect(toolbar_.Handle(), &tr);
  GetWindowRect(status_.Handle(), &sr);
  const int parts[3] = {dpi_(200), dpi_(200 + 170), -1};
  status_.SetParts(parts, 3);

  const int m = dpi_(kMargin), div = dpi_(kDivider);
  const int top = (tr.bottom - tr.top) + dpi_(2);
  const int bottom = ch - (sr.bottom - sr.top) - dpi_(2);
  std::array<int, 3> h{};
  for (int i = 0; i < 3; ++i) h[static_cast<std::size_t>(i)] = dpi_(band_[static_cast<std::size_t>(i)]);
  // Band 5 keeps a usable height: take it from bands 4, 3, 2, none below its minimum.
  int last = bottom - top - 3 * div - h[0] - h[1] - h[2];
  for (int i = 2; i >= 0 && last < dpi_(kMinLastBand); --i) {
    auto& hi = h[static_cast<std::size_t>(i)];
    const int give = std::min(dpi_(kMinLastBand) - last, hi - dpi_(kMinBand[i]));
    if (give > 0) {
      hi -= give;
      last += give;
    }
  }
  HDWP dwp = BeginDeferWindowPos(24);
  auto place = [&](HWND wnd, int x, int y, int w, int hh) {
    dwp = DeferWindowPos(dwp, wnd, nullptr, x, y, std::max(0, w), std::max(0, hh),
                         SWP_NOZORDER | SWP_NOACTIVATE);
  };
  auto group = [&](int g, int x, int y, int w, int hh) {
    place(groups_[static_cast<std::size_t>(g)].Handle(), x, y, w, hh);
  };
  auto inside = [&](HWND wnd, int x, int y, int w, int hh) {
    place(wnd, x + dpi_(8), y + dpi_(18), w - dpi_(16), hh - dpi_(26));
  };
  auto grid = [&](GridId id) { return grids_[static_cast<std::size_t>(id)].View().Handle(); };

  // Band 2: "Game Info" | "Rules and settings" | "Stat and Log".
  int y = top;
  const int infoW = dpi_(226), statW = dpi_(296);
  const int rulesX = m + infoW + m, rulesW = cw - m - statW - m - rulesX;
  group(kGameInfo, m, y, infoW, h[0]);
  group(kRules, rulesX, y, rulesW, h[0]);
  group(kStatAndLog, cw - m - statW, y, statW, h[0]);
  inside(grid(GridId::RulesGrid), rulesX, y, rulesW, h[0]);
  const int lineH = dpi_(20);
  const LabelId infoLabels[] = {LabelId::Label1, LabelId::Label2, LabelId::Label3};
  for (int i = 0; i < 3; ++i)
    place(labels_[static_cast<std::size_t>(infoLabels[i])].Handle(), m + dpi_(10), y + dpi_(20) + i * lineH,
          infoW - dpi_(18), dpi_(16));
  place(logCreated_.Handle(), m + dpi_(10), y + dpi_(20) + 3 * lineH, infoW - dpi_(18), dpi_(16));
  const LabelId statLabels[] = {LabelId::Label4, LabelId::Label7, LabelId::Label8, LabelId::Label11};
  const int statX = cw - m - statW;
  for (int i = 0; i < 4; ++i)
    place(labels_[static_cast<std::size_t>(statLabels[i])].Handle(), statX + dpi_(10),
          y + dpi_(20) + i * lineH, statW - dpi_(18), dpi_(16));
  place(memo_.Handle(), statX + dpi_(10), y + dpi_(20) + 4 * lineH, statW - dpi_(20), dpi_(20));
  y += h[0];
  dividerY_[0] = y;
  y += div;

  // Bands 3 and 4: the roster and the player statistics, full width.
  group(kRoster, m, y, cw - 2 * m, h[1]);
  inside(grid(GridId::PlayerGrid), m, y, cw - 2 * m, h[1]);
  y += h[1];
  dividerY_[1] = y;
  y += div;
  group(kPlayerStat, m, y, cw - 2 * m, h[2]);
  inside(grid(GridId::PlayerStat), m, y, cw - 2 * m, h[2]);
  y += h[2];
  dividerY_[2] = y;
  y += div;

  // Band 5: "Team stat info:" and "Game Summary info", which fills the rest.
  const int lastH = std::max(0, bottom - y);
  const int teamW = dpi_(300);
  group(kTeamStat, m, y, teamW, lastH);
  inside(grid(GridId::StatGrid), m, y, teamW, lastH);
  group(kSummary, m + teamW + m, y, cw - 3 * m - teamW, lastH);
  inside(grid(GridId::SummaryGrid), m + teamW + m, y, cw - 3 * m - teamW, lastH);
  EndDeferWindowPos(dwp);
}

int MainFrame::DividerAt(int y) const {
  for (int i = 0; i < 3; ++i) {
    const int d = dividerY_[static_cast<std::size_t>(i)];
    if (y >= d && y < d + dpi_(kDivider)) return i;
  }
  return -1;
}

WindowPlacement MainFrame::Placement() const {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(Handle(), &wp);
  WindowPlacement p;
  p.maximized = IsZoomed(Handle()) != FALSE;
  p.left = wp.rcNormalPosition.left;
  p.top = wp.rcNormalPosition.top;
  p.width = wp.rcNormalPosition.right - wp.rcNormalPosition.left;
  p.height = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
  return p;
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

LRESULT MainFrame::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE:
      if (toolbar_.Handle()) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // Small enough for a small screen, large enough that every region stays usable.
      auto* mm = reinterpret_cast<MINMAXINFO*>(l);
      mm->ptMinTrackSize.x = dpi_(600);
      mm->ptMinTrackSize.y = dpi_(500);
      return 0;
    }
    case WM_DPICHANGED: {
      dpi_ = Dpi(LOWORD(w));
      font_ = MessageFont(dpi_);
      ApplyFonts();
      for (auto& g : grids_) g.Refresh(dpi_);
      const auto* r = reinterpret_cast<const RECT*>(l);
      SetWindowPos(Handle(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(l);
      LRESULT result = 0;
      for (const auto& g : grids_)
        if (g.OnNotify(n, result)) return result;
      if (n->code == TTN_GETDISPINFOA) {
        auto* t = reinterpret_cast<NMTTDISPINFOA*>(l);
        const int i = static_cast<int>(t->hdr.idFrom) - kFirstCommandId;
        if (i >= 0 && i < kCommandCount)
          t->lpszText = const_cast<char*>(state_.Tooltip(static_cast<CommandId>(i)));
        return 0;
      }
      if (n->code == TTN_GETDISPINFOW) {
        auto* t = reinterpret_cast<NMTTDISPINFOW*>(l);
        const int i = static_cast<int>(t->hdr.idFrom) - kFirstCommandId;
        if (i >= 0 && i < kCommandCount) {
          const char* s = state_.Tooltip(static_cast<CommandId>(i));
          MultiByteToWideChar(CP_ACP, 0, s, -1, t->szText, static_cast<int>(std::size(t->szText)));
          t->lpszText = t->szText;
        }
        return 0;
      }
      return Default(msg, w, l);
    }
    case WM_COMMAND: {
      const int i = LOWORD(w) - kFirstCommandId;
      // Buttons report only when enabled; accelerators are checked here the same way.
      if (i >= 0 && i < kCommandCount && state_.Enabled(static_cast<CommandId>(i)) && handlers_.command)
        handlers_.command(static_cast<CommandId>(i));
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((w & 0xFFF0) == kSeasonReportSysId && handlers_.seasonReport) {
        handlers_.seasonReport();
        return 0;
      }
      return Default(msg, w, l);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Labels, group boxes and read-only fields on the window's face colour.
      SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_TIMER:
      if (w == kTimerId && handlers_.tick) handlers_.tick();
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(w) == Handle() && LOWORD(l) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(Handle(), &pt);
        if (DividerAt(pt.y) >= 0) {
          SetCursor(LoadCursor(nullptr, IDC_SIZENS));
          return TRUE;
        }
      }
      return Default(msg, w, l);
    case WM_LBUTTONDOWN: {
      const int y = static_cast<short>(HIWORD(l));
      dragging_ = DividerAt(y);
      if (dragging_ >= 0) {
        dragStartY_ = y;
        dragStartHeight_ = band_[static_cast<std::size_t>(dragging_)];
        SetCapture(Handle());
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_ >= 0) {
        const int y = static_cast<short>(HIWORD(l));
        const int delta = MulDiv(y - dragStartY_, 96, dpi_.Value());
        band_[static_cast<std::size_t>(dragging_)] = std::max(kMinBand[dragging_], dragStartHeight_ + delta);
        Layout();
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (dragging_ >= 0) {
        dragging_ = -1;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    case WM_CLOSE:
      if (handlers_.closing) handlers_.closing();
      DestroyWin();
      return 0;
    case WM_DESTROY:
      KillTimer(Handle(), kTimerId);
      return 0;
    default:
      return Default(msg, w, l);
  }
}

}  // namespace rw::gui
