// The desktop program against its real windows: the GUI is created in-process on the simulated
// game, driven by ticks and commands, and read back through the controls' own messages. Modal
// message boxes and dialogs are found by their captions and closed by a helper thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "common/datetime.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/registry_keys.h"
#include "gui/app.h"
#include "gui/demo.h"
#include "logs/log_reader.h"
#include "logs/log_writer.h"
#include "support/fakes.h"

namespace rw::gui {
namespace {

using namespace std::chrono_literals;

// Whether a message box shows an icon: a visible icon control holding one.
BOOL CALLBACK FindIcon(HWND c, LPARAM out) {
  char cls[16] = {};
  GetClassNameA(c, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0 && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
      IsWindowVisible(c) && SendMessageA(c, STM_GETICON, 0, 0) != 0)
    *reinterpret_cast<bool*>(out) = true;
  return TRUE;
}

bool HasIcon(HWND box) {
  bool found = false;
  EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Watches for a top-level window with a caption and answers it: a message box is confirmed,
// a window of ours gets a click on the button with the given id.
class Closer {
 public:
  struct Seen {
    std::string caption, text;
    UINT icon = 0;
  };
  Closer(std::vector<std::string> captions, int buttonId = IDOK)
      : captions_(std::move(captions)), button_(buttonId) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~Closer() {
    stop_ = true;
    thread_.join();
  }
  std::vector<Seen> Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  void Watch() {
    while (!stop_) {
      for (const auto& caption : captions_) {
        HWND w = FindWindowA(nullptr, caption.c_str());
        if (!w || !IsWindowVisible(w)) continue;
        Seen s;
        s.caption = caption;
        char text[2048] = {};
        // A message box's text is the static control 0xFFFF.
        GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
        s.text = text;
        s.icon = HasIcon(w) ? 1u : 0u;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.push_back(s);
        }
        PostMessageA(w, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
        // Wait until it is gone, so one box is taken once.
        for (int i = 0; i < 200 && IsWindow(w) && IsWindowVisible(w); ++i) std::this_thread::sleep_for(10ms);
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  std::vector<std::string> captions_;
  int button_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Seen> seen_;
  std::thread thread_;
};

void ExpectGridShows(const GridView& grid, const char* name) {
  SCOPED_TRACE(name);
  const TCellTable& t = grid.Table();
  const ListView& v = grid.View();
  ASSERT_EQ(v.ColumnCount(), t.ColCount());
  ASSERT_EQ(v.ItemCount(), t.RowCount() - 1);
  for (int c = 0; c < t.ColCount(); ++c) {
    EXPECT_EQ(v.ColumnTitle(c), t.GetCell(c, 0)) << "column " << c;
    if (t.ColWidths(c) <= 0) {
      EXPECT_EQ(v.ColumnWidth(c), 0) << "hidden column " << c;
    } else {
      EXPECT_GT(v.ColumnWidth(c), 0) << "column " << c;
    }
    for (int r = 1; r < t.RowCount(); ++r) EXPECT_EQ(v.ItemText(r - 1, c), t.GetCell(c, r)) << c << "," << r;
  }
}

constexpr const char* kGridNames[] = {"RulesGrid", "StatGrid", "PlayerStat", "SummaryGrid", "PlayerGrid"};

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
  }

  void MakeGame(bool present) {
    auto d = Demo::Make("", JoinSystemPath(dir.str(), "demo"), shell, locale, clock);
    ASSERT_TRUE(d) << d.error().Describe();
    demo = std::move(*d);
    demo->Simulator().SetWindowPresent(present);
  }
  // Starts the program; the timer is far away so that only the test ticks.
  void Start(MonitorOps ops = MakeDefaultOps()) {
    app = std::make_unique<GuiApp>(demo->Env(dialogs), std::move(ops));
    ASSERT_TRUE(app->Start(SW_SHOWNORMAL, 3'600'000));
    demo->Attach(*app);
  }
  void PlayWholeGame() {
    const std::size_t bound = demo->Simulator().Game().script.size() + 10;
    for (std::size_t i = 0; i < bound && app->Core().GameEndsHandled() == 0; ++i) {
      app->Tick();
      clock.now.second = (clock.now.second + 1) % 60;
    }
    ASSERT_EQ(app->Core().GameEndsHandled(), 1);
    // One more tick lets the opponent's copy finish its log too.
    for (int i = 0; i < 3 && demo->Opponent().GameEndsHandled() == 0; ++i) app->Tick();
  }
  std::string Panel(int i) const { return app->Frame().Status().PanelText(i); }
  bool ButtonEnabled(CommandId id) const {
    return app->Frame().Tools().ButtonEnabled(MainFrame::kFirstCommandId + static_cast<int>(id));
  }

  test::TempDir dir;
  test::FakeShell shell;
  test::FakeLocale locale;
  test::FakeClock clock;
  test::FakeDialogs dialogs;
  std::unique_ptr<Demo> demo;
  std::unique_ptr<GuiApp> app;
};

TEST_F(GuiTest, StartsWithoutTheGameAsTheSystemDoes) {
  MakeGame(false);
  Start();
  const MainFrame& f = app->Frame();
  EXPECT_EQ(WindowTextOf(f.Handle()), "Rinkwarden v1.21 fixed");
  RECT r;
  GetWindowRect(f.Handle(), &r);
  const Dpi dpi(WindowDpi(f.Handle()));
  EXPECT_EQ(r.right - r.left, dpi(793));
  EXPECT_EQ(r.bottom - r.top, dpi(625));

  EXPECT_EQ(Panel(0), "");
  EXPECT_EQ(Panel(1), " NHL07 status: Not Running");
  EXPECT_EQ(Panel(2), "");
  EXPECT_EQ(f.LabelControl(LabelId::Label1).Text(), "Now in Game Period #: ");
  EXPECT_EQ(f.LabelControl(LabelId::Label2).Text(), "Home Team: ");
  EXPECT_EQ(f.LabelControl(LabelId::Label3).Text(), "Away Team: ");
  EXPECT_EQ(f.LabelControl(LabelId::Label11).Text(), "Log:");
  EXPECT_FALSE(IsWindowVisible(app->PleaseWait().Handle()));

  const struct {
    CommandId id;
    const char* tooltip;
    bool enabled;
  } buttons[] = {
      {CommandId::Mail, "Send Rinkwarden Log to opponent E-mail", false},
      {CommandId::LoadLog, "Load Rinkwarden Log", true},
      {CommandId::ManualSave, "Manual Stat Save (Not Rinkwarden Log)", false},
      {CommandId::Update, "Update Stat and Log Info", false},
      {CommandId::CheckLogs, "Check logs", true},
      {CommandId::Settings, "Settings", true},
      {CommandId::Help, "Help / Support", true},
      {CommandId::Exit, "Exit", true},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.tooltip);
    EXPECT_EQ(ButtonEnabled(b.id), b.enabled);
    EXPECT_EQ(f.Tooltip(b.id), b.tooltip);
  }
  for (int g = 0; g < kGridCount; ++g) ExpectGridShows(f.Grid(static_cast<GridId>(g)), kGridNames[g]);

  // Pictures drawn for the eight commands, at the DPI's size.
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(f.Tools().Send(TB_GETIMAGELIST));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 8);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images, &cx, &cy);
  EXPECT_EQ(cx, WindowDpi(f.Handle()) <= 96 ? 16 : 24);
  // Tab visits the tables top to bottom, left to right.
  HWND at = f.Grid(GridId::RulesGrid).View().Handle();
  for (GridId next : {GridId::PlayerGrid, GridId::PlayerStat, GridId::StatGrid, GridId::SummaryGrid}) {
    at = GetNextDlgTabItem(f.Handle(), at, FALSE);
    EXPECT_EQ(at, f.Grid(next).View().Handle()) << kGridNames[static_cast<int>(next)];
  }
}

TEST_F(GuiTest, PleaseWaitWindowIsShownWhileTheAddressesAreSearchedAtStart) {
  MakeGame(true);
  MonitorOps ops = MakeDefaultOps();
  bool visibleDuringSearch = false;
  int searches = 0;
  auto search = ops.findaddresses;
  ops.findaddresses = [&](Monitor& m) {
    ++searches;
    visibleDuringSearch = app && IsWindowVisible(app->PleaseWait().Handle());
    search(m);
  };
  // `app` is assigned before Start runs the show handler.
  app = std::make_unique<GuiApp>(demo->Env(dialogs), ops);
  ASSERT_TRUE(app->Start(SW_SHOWNORMAL, 3'600'000));
  EXPECT_EQ(searches, 1);
  EXPECT_TRUE(visibleDuringSearch);
  EXPECT_FALSE(IsWindowVisible(app->PleaseWait().Handle()));
  EXPECT_EQ(Panel(1), " NHL07 status: Running");
  EXPECT_TRUE(ButtonEnabled(CommandId::Update));

  HWND wait = app->PleaseWait().Handle();
  EXPECT_EQ(WindowTextOf(wait), "Please wait");
  EXPECT_EQ(WindowTextOf(app->PleaseWait().TextControl()), "Searching addresses...");
  const LONG style = GetWindowLongA(wait, GWL_STYLE);
  EXPECT_FALSE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT c;
  GetClientRect(wait, &c);
  const Dpi dpi(WindowDpi(wait));
  EXPECT_EQ(c.right, dpi(173));
  EXPECT_EQ(c.bottom, dpi(30));
}

TEST_F(GuiTest, AWholeGameFillsEveryGridLabelAndPanel) {
  MakeGame(true);
  Start();
  std::vector<bool> rosterVisibleAtChange;
  app->Core().window.Subscribe([&](const WindowChange& c) {
    if (std::holds_alternative<PlayerGridVisibility>(c))
      rosterVisibleAtChange.push_back(app->Frame().Grid(GridId::PlayerGrid).View().Visible());
  });
  PlayWholeGame();

  // The roster grid was hidden while the rosters were read, and shown again.
  EXPECT_EQ(rosterVisibleAtChange, (std::vector<bool>{false, true}));
  const MainFrame& f = app->Frame();
  const MainWindowState& s = app->Core().window;
  bool someHidden = false;
  for (int g = 0; g < kGridCount; ++g) {
    const auto id = static_cast<GridId>(g);
    EXPECT_GT(s.Grid(id).RowCount(), 1) << kGridNames[g];
    ExpectGridShows(f.Grid(id), kGridNames[g]);
    for (int c = 0; c < s.Grid(id).ColCount(); ++c) someHidden |= s.Grid(id).ColWidths(c) <= 0;
  }
  EXPECT_TRUE(someHidden) << "a game's tables hide a column";
  for (int l = 0; l < kLabelCount; ++l)
    EXPECT_EQ(f.LabelControl(static_cast<LabelId>(l)).Text(), s.Label(static_cast<LabelId>(l)));
  EXPECT_NE(f.LabelControl(LabelId::Label11).Text(), "Log:");
  for (int p = 0; p < kPanelCount; ++p) EXPECT_EQ(Panel(p), s.Panel(static_cast<StatusPanel>(p)));
  EXPECT_EQ(Panel(2).rfind(" ", 0), 0u);
  EXPECT_TRUE(FileExists(demo->PlayerLog(app->Core())));
  EXPECT_TRUE(ButtonEnabled(CommandId::Mail));
  EXPECT_TRUE(ButtonEnabled(CommandId::ManualSave));

  // Mail: the information box, then the link through the shell.
  Closer closer({"Information!"});
  app->Command(CommandId::Mail);
  ASSERT_EQ(closer.Taken().size(), 1u);
  EXPECT_EQ(closer.Taken()[0].text, "Attach file to e-mail manually:\r\n " + demo->PlayerLog(app->Core()));
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(
      shell.opened[0].rfind("MailTo:?subject=Rinkwarden%20Online%20Game%20Log&body=Attach%20it:%20%20", 0),
      0u);
}

TEST_F(GuiTest, LoadLogThroughTheOpenDialogFillsTheGrids) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  const std::string log = demo->PlayerLog(app->Core());
  app.reset();

  MakeGame(false);
  Start();
  dialogs.NextAnswer(std::nullopt);  // cancelled: nothing happens
  app->Command(CommandId::LoadLog);
  EXPECT_EQ(Panel(2), "");
  EXPECT_FALSE(ButtonEnabled(CommandId::Mail));

  dialogs.NextAnswer(log);
  app->Command(CommandId::LoadLog);
  ASSERT_EQ(dialogs.openRequests.size(), 2u);
  EXPECT_EQ(dialogs.openRequests[1].filter, "*.log|*.log");
  EXPECT_EQ(dialogs.openRequests[1].defaultExtension, "log");
  EXPECT_EQ(Panel(2), " " + log);
  EXPECT_TRUE(ButtonEnabled(CommandId::Mail));
  EXPECT_EQ(app->Frame().LabelControl(LabelId::Label11).Text(), "Log from Player1: " + FileNameOf(log));
  for (int g = 0; g < kGridCount; ++g) {
    const auto id = static_cast<GridId>(g);
    EXPECT_GT(app->Core().window.Grid(id).RowCount(), 1);
    ExpectGridShows(app->Frame().Grid(id), kGridNames[g]);
  }
  EXPECT_EQ(app->Frame().Grid(GridId::PlayerGrid).View().ColumnWidth(3), 0);
}

// Rewrites a log with other team abbreviations or one changed cell.
void RewriteLog(const std::string& from, const std::string& to, const std::string& homeAbbr, int table = -1,
                const std::string& cell = {}) {
  std::array<TCellTable, kLogTableCount> tables;
  LogTables ptrs{&tables[0], &tables[1], &tables[2], &tables[3], &tables[4]};
  TLogHeader h;
  test::FakeUi ui;
  ASSERT_TRUE(EnCoding(LogCaller::LogCheckWindow, from, ptrs, h, nullptr, ui));
  if (table >= 0) tables[static_cast<std::size_t>(table)].SetCell(1, 1, cell);
  LogContents c;
  c.WrittenAt = h.WrittenAt;
  c.GameEndAt = h.GameEndAt;
  c.User = h.User;
  c.HomeAbbr = homeAbbr.empty() ? h.HomeAbbr : homeAbbr;
  c.AwayAbbr = h.AwayAbbr;
  c.LogName = h.LogName;
  for (int k = 0; k < kLogTableCount; ++k)
    c.Streams[static_cast<std::size_t>(k)] = tables[static_cast<std::size_t>(k)].SaveCells();
  auto bytes = BuildLogBytes(c);
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(WriteFileAtomic(to, *bytes));
}

// The colours a static control is painted in, asked of its parent as the control asks.
struct Painted {
  COLORREF text, back;
};
Painted PaintedColours(HWND control) {
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(control));
  const Painted p{GetTextColor(dc), GetBkColor(dc)};
  DeleteDC(dc);
  return p;
}

int IndexStarting(const std::vector<std::wstring>& lines, const std::wstring& start) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
  return -1;
}

TEST_F(GuiTest, LogCheckWindowShowsTheVerdictAndWhereTheTroubleIs) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  const std::string own = demo->PlayerLog(app->Core());
  const std::string opp = demo->PlayerLog(demo->Opponent());
  ASSERT_FALSE(opp.empty());

  LogCheckWindow& w = app->LogCheck();
  EXPECT_EQ(WindowTextOf(w.Handle()), "Check Rinkwarden Logs");
  const LONG style = GetWindowLongA(w.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);

  w.ShowModeless(app->Frame().Handle());
  // The demo filled both fields at the game's end; the buttons choose through the open dialog.
  dialogs.answers = {own, std::nullopt};
  w.OwnButton().Click();
  w.OpponentButton().Click();
  EXPECT_EQ(w.OwnField().Text(), own);
  EXPECT_EQ(w.OpponentField().Text(), opp);

  // A renamed copy of the opponent's log (a warning) and one with a changed player statistic
  // under its own name in another folder (a cheat).
  const std::string renamed = JoinSystemPath(dir.str(), "renamed.log");
  ASSERT_TRUE(CopyFileA(opp.c_str(), renamed.c_str(), FALSE));
  const std::string tamperedFolder = JoinSystemPath(dir.str(), "tampered");
  CreateFolder(tamperedFolder);
  const std::string tampered = JoinSystemPath(tamperedFolder, FileNameOf(opp));
  RewriteLog(opp, tampered, "", 1, "999");

  const struct {
    const char* name;
    std::string opponent;
    std::wstring verdictStart;
    COLORREF back;
    const wchar_t* firstShown;  // the line the report starts at; null: the top
  } cases[] = {
      {"clean", opp, L" NO CHEATS!   Cheats: 0   Errors: 0   Warnings: 0", LogCheckWindow::kCleanGreen,
       nullptr},
      {"renamed", renamed, L" No cheats, but read the marked lines:   Cheats: 0   Errors: 0   Warnings: 1",
       LogCheckWindow::kWarnedAmber, L"Log name check: Warning!!!"},
      {"tampered", tampered, L" ALARM CHEATS!!!!   Cheats: 1", LogCheckWindow::kCheatRed, L"CHEAT!!! in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->Core().LogCheck().ChooseOpponent(c.opponent);
    w.Sync();
    w.CheckButton().Click();
    const std::vector<std::wstring> lines = w.ReportLines();
    ASSERT_GT(lines.size(), 40u);
    // The report's lines stay the system's; the verdict line above them sums them up.
    EXPECT_EQ(lines[1], L"Log from user: Player1");
    EXPECT_EQ(IndexStarting(lines, L"Roster check record count : OK") >= 0, true);
    EXPECT_EQ(lines.back(), c.back == LogCheckWindow::kCheatRed     ? L"ALARM CHEATS!!!!"
                            : c.back == LogCheckWindow::kCleanGreen ? L"NO CHEATS!"
                                                                    : L"Cheats: 0");
    EXPECT_EQ(w.Verdict().WideText().rfind(c.verdictStart, 0), 0u) << Narrow(w.Verdict().WideText());
    const Painted verdict = PaintedColours(w.Verdict().Handle());
    EXPECT_EQ(verdict.back, c.back);
    if (c.firstShown) {
      const int first = IndexStarting(lines, c.firstShown);
      EXPECT_EQ(w.FirstVisibleLine(), first);
      EXPECT_EQ(w.SelectedLine(), first);
    } else {
      EXPECT_EQ(w.FirstVisibleLine(), 0);
    }
  }

  // The tampered check: the cheat's line in red, its records below the report.
  const std::vector<std::wstring> lines = w.ReportLines();
  const int cheat = IndexStarting(lines, L"CHEAT!!! in ");
  EXPECT_EQ(w.LineColour(cheat), LogCheckWindow::kCheatRed);
  EXPECT_NE(w.LineColour(cheat - 1), LogCheckWindow::kCheatRed);
  EXPECT_EQ(w.Details().ItemCount(), 1);
  EXPECT_EQ(w.Details().ItemWideText(0, 0), L"1");
  EXPECT_EQ(w.Details().ItemWideText(0, 3), L"999");
  EXPECT_NE(w.Details().ItemWideText(0, 2), L"999");
  EXPECT_EQ(w.DetailsHeading().WideText().rfind(L"Players, column 1 ", 0), 0u);
  // Tab leaves the report for the records, and comes round to the file fields.
  EXPECT_EQ(GetNextDlgTabItem(w.Handle(), w.Report().Handle(), FALSE), w.Details().Handle());
  EXPECT_EQ(GetNextDlgTabItem(w.Handle(), w.CheckButton().Handle(), FALSE), w.Report().Handle());
  // Another line selected: its records go.
  w.SelectLine(0);
  EXPECT_EQ(w.Details().ItemCount(), 0);

  const struct {
    std::string first, second, message;
  } refusals[] = {
      {own, JoinSystemPath(dir.str(), "missing.log"),
       "File " + JoinSystemPath(dir.str(), "missing.log") + " not exist."},
      {own, own, "Select random files of log."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    // Through the open dialog, as a user chooses them.
    dialogs.answers = {r.first, r.second};
    w.OwnButton().Click();
    w.OpponentButton().Click();
    Closer closer({"Warning!"});
    w.CheckButton().Click();
    const auto taken = closer.Taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, r.message);
    EXPECT_EQ(taken[0].icon, 1u);
    EXPECT_TRUE(w.ReportLines().empty());
    EXPECT_EQ(w.Verdict().WideText().rfind(L" Not checked: ", 0), 0u);
    EXPECT_EQ(PaintedColours(w.Verdict().Handle()).back, GetSysColor(COLOR_BTNFACE));
  }
  // The fields keep their contents between showings, and the window its size.
  RECT before;
  MoveWindow(w.Handle(), 10, 10, 900, 700, TRUE);
  GetWindowRect(w.Handle(), &before);
  SendMessageA(w.Handle(), WM_CLOSE, 0, 0);
  w.ShowModeless(app->Frame().Handle());
  EXPECT_EQ(w.OpponentField().Text(), own);
  RECT after;
  GetWindowRect(w.Handle(), &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  w.Close();
}

TEST_F(GuiTest, LogCheckRefusesLogsOfOtherTeams) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  const std::string own = demo->PlayerLog(app->Core());
  const std::string otherTeams = JoinSystemPath(dir.str(), "other.log");
  RewriteLog(demo->PlayerLog(demo->Opponent()), otherTeams, "XYZ");
  LogCheckWindow& w = app->LogCheck();
  w.ShowModeless(app->Frame().Handle());
  app->Core().LogCheck().ChooseOwn(own);
  app->Core().LogCheck().ChooseOpponent(otherTeams);
  w.Sync();
  Closer closer({"Warning!"});
  w.CheckButton().Click();
  ASSERT_EQ(closer.Taken().size(), 1u);
  EXPECT_EQ(closer.Taken()[0].text, "You can not check this logs, because teams name not equals.");
  EXPECT_TRUE(w.ReportLines().empty());
  w.Close();
}

int RowsShown(const GridView& g) {
  return static_cast<int>(g.View().Send(LVM_GETCOUNTPERPAGE));
}

TEST_F(GuiTest, TablesShareTheWindowsHeightAndShowTheirRows) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  const MainFrame& f = app->Frame();
  const struct {
    GridId id;
    int atFirstSize;
  } tables[] = {
      {GridId::PlayerGrid, 6}, {GridId::PlayerStat, 6}, {GridId::StatGrid, 2}, {GridId::SummaryGrid, 3}};
  std::map<GridId, int> first;
  for (const auto& t : tables) {
    SCOPED_TRACE(kGridNames[static_cast<int>(t.id)]);
    first[t.id] = RowsShown(f.Grid(t.id));
    EXPECT_GE(first[t.id], t.atFirstSize);
  }
  // Maximised: the roster and the player statistics take most of the new height.
  auto height = [&](int group) {
    const RECT r = f.GroupRect(group);
    return r.bottom - r.top;
  };
  const int roster = height(3), players = height(4), summary = height(6), upper = height(0);
  ShowWindow(f.Handle(), SW_MAXIMIZE);
  EXPECT_GT(RowsShown(f.Grid(GridId::PlayerGrid)), first[GridId::PlayerGrid]);
  EXPECT_GT(RowsShown(f.Grid(GridId::PlayerStat)), first[GridId::PlayerStat]);
  EXPECT_GT(height(3) - roster, height(6) - summary);
  EXPECT_GT(height(4) - players, height(6) - summary);
  EXPECT_EQ(height(0), upper);
  // At the smallest size the window allows, every table shows three rows (the rules have one).
  ShowWindow(f.Handle(), SW_RESTORE);
  MINMAXINFO mm{};
  SendMessageA(f.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  MoveWindow(f.Handle(), 0, 0, mm.ptMinTrackSize.x, mm.ptMinTrackSize.y, TRUE);
  for (const auto& t : tables) EXPECT_GE(RowsShown(f.Grid(t.id)), 3) << kGridNames[static_cast<int>(t.id)];
  EXPECT_GE(RowsShown(f.Grid(GridId::RulesGrid)), 1);
  // A divider dragged down gives the roster what the player statistics lose.
  MoveWindow(f.Handle(), 0, 0, 793, 625, TRUE);
  const int before = RowsShown(f.Grid(GridId::PlayerGrid)), other = RowsShown(f.Grid(GridId::PlayerStat));
  app->Frame().DragDivider(1, 60);
  EXPECT_GT(RowsShown(f.Grid(GridId::PlayerGrid)), before);
  EXPECT_LT(RowsShown(f.Grid(GridId::PlayerStat)), other);
  EXPECT_GE(RowsShown(f.Grid(GridId::PlayerStat)), 3);
}

TEST_F(GuiTest, ColumnsFitTheirTextsAndACutCellShowsItAsATooltip) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  GridView& roster = app->Frame().Grid(GridId::PlayerGrid);
  const ListView& v = roster.View();
  // Every shown column is as wide as its widest text: no cell is cut.
  for (int c = 0; c < v.ColumnCount(); ++c)
    for (int r = 0; r < v.ItemCount(); ++r) EXPECT_EQ(roster.CutCellTip(r, c), L"") << c << "," << r;

  // A column the user narrows cuts its texts: the tooltip holds the whole one.
  int nameCol = -1;
  for (int c = 0; c < v.ColumnCount() && nameCol < 0; ++c)
    if (roster.CellText(0, c).size() > 6 && v.ColumnWidth(c) > 0) nameCol = c;
  ASSERT_GE(nameCol, 0);
  v.Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nameCol), 20);
  const std::wstring whole = roster.CellText(0, nameCol);
  EXPECT_EQ(roster.CutCellTip(0, nameCol), whole);
  RECT cell{};
  cell.top = nameCol;
  cell.left = LVIR_LABEL;
  v.Send(LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  SendMessageW(v.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 4, (cell.top + cell.bottom) / 2));
  wchar_t tip[256] = {};
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = v.Handle();
  ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(v.Handle()));
  ti.lpszText = tip;
  SendMessageW(app->Frame().CellTips(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(std::wstring(tip), whole);

  // A label too narrow for its text gives the whole text as its tooltip.
  app->Core().window.SetLabel(LabelId::Label11, "Log: " + std::string(200, 'x'));
  EXPECT_EQ(app->Frame().LabelTip(LabelId::Label11), L"Log: " + std::wstring(200, L'x'));
  EXPECT_EQ(app->Frame().LabelTip(LabelId::Label2), L"");
}

TEST_F(GuiTest, TheGameShowsLiveStatisticsAndSaysWhenItIsOver) {
  MakeGame(true);
  Start();
  // Ticks of a game in progress: the statistics arrive before the game ends.
  for (int i = 0; i < 40 && app->Core().LiveRefreshes() == 0; ++i) app->Tick();
  ASSERT_GE(app->Core().LiveRefreshes(), 1);
  EXPECT_EQ(app->Core().GameEndsHandled(), 0);
  EXPECT_GT(app->Frame().Grid(GridId::PlayerStat).View().ItemCount(), 1);
  EXPECT_GT(app->Frame().Grid(GridId::RulesGrid).View().ColumnCount(), 1);
  EXPECT_FALSE(app->Frame().Notice().Visible());

  PlayWholeGame();
  const MainFrame& f = app->Frame();
  EXPECT_TRUE(f.Notice().Visible());
  EXPECT_EQ(Narrow(f.Notice().WideText()), "The game is over. Its log and statistics were written to:");
  EXPECT_TRUE(f.NoticeLink().Visible());
  EXPECT_EQ(f.NoticeLink().Text(), app->Core().rt.LogFolder);
  shell.opened.clear();
  SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(MainFrame::kNoticeLinkId, STN_CLICKED),
               reinterpret_cast<LPARAM>(f.NoticeLink().Handle()));
  EXPECT_EQ(shell.opened, std::vector<std::string>{app->Core().rt.LogFolder});

  // Where the shell cannot open something, the user learns what to open by hand.
  shell.opens = false;
  {
    Closer closer({"Warning!"});
    SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(MainFrame::kNoticeLinkId, STN_CLICKED),
                 reinterpret_cast<LPARAM>(f.NoticeLink().Handle()));
    ASSERT_EQ(closer.Taken().size(), 1u);
    EXPECT_NE(closer.Taken()[0].text.find(app->Core().rt.LogFolder), std::string::npos);
  }
  {
    Closer closer({"Information!", "Warning!"});
    app->Command(CommandId::Mail);
    const auto taken = closer.Taken();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].caption, "Warning!");
    EXPECT_NE(taken[1].text.find(demo->PlayerLog(app->Core())), std::string::npos);
  }
}

TEST_F(GuiTest, SeasonReportFromTheSystemMenuOpensThePlayersOwnSeason) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  HMENU system = GetSystemMenu(app->Frame().Handle(), FALSE);
  char caption[64] = {};
  ASSERT_GT(GetMenuStringA(system, MainFrame::kSeasonReportSysId, caption, sizeof caption, MF_BYCOMMAND), 0);
  EXPECT_STREQ(caption, "Season report");

  shell.opened.clear();
  SendMessageA(app->Frame().Handle(), WM_SYSCOMMAND, MainFrame::kSeasonReportSysId, 0);
  ASSERT_EQ(shell.opened.size(), 1u);
  const std::string index = shell.opened[0];
  EXPECT_EQ(FileNameOf(index), "index.html");
  const auto bytes = ReadWholeFile(index);
  ASSERT_TRUE(bytes) << index;
  const std::string text(bytes->begin(), bytes->end());
  // The player's one game: its log alone, so it is listed apart from the standings.
  EXPECT_NE(text.find("<h1>Season of " + app->Core().rt.Text.ToUtf8(app->Core().rt.UserName) + "</h1>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("one log"), std::string::npos) << text;
  const auto link = text.find("href=\"game-");
  ASSERT_NE(link, std::string::npos) << text;
  const std::string page = text.substr(link + 6, text.find('"', link + 6) - link - 6);
  EXPECT_TRUE(FileExists(JoinSystemPath(index.substr(0, index.size() - 10), page))) << page;
}

TEST_F(GuiTest, ALoadedLogShowsWhoseItIsAndSavesUnderItsOwnNames) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  const std::string opp = demo->PlayerLog(demo->Opponent());
  std::array<TCellTable, kLogTableCount> tables;
  TLogHeader h;
  test::FakeUi quiet;
  ASSERT_TRUE(EnCoding(LogCaller::LogCheckWindow, opp,
                       LogTables{&tables[0], &tables[1], &tables[2], &tables[3], &tables[4]}, h, nullptr,
                       quiet));

  const MainFrame& f = app->Frame();
  EXPECT_FALSE(f.LabelControl(LabelId::LogCreated).Visible());
  dialogs.NextAnswer(opp);
  app->Command(CommandId::LoadLog);
  EXPECT_EQ(f.LabelControl(LabelId::Label1).Text(), "Log from user: Player2");
  EXPECT_EQ(f.LabelControl(LabelId::Label2).Text(), "Home Team: " + h.HomeAbbr);
  EXPECT_EQ(f.LabelControl(LabelId::Label3).Text(), "Away Team: " + h.AwayAbbr);
  EXPECT_TRUE(f.LabelControl(LabelId::LogCreated).Visible());
  EXPECT_EQ(f.LabelControl(LabelId::LogCreated).Text(),
            "Log was created: " + locale.FormatDateTime(FromOleDate(h.WrittenAt)));
  EXPECT_EQ(Panel(2), " " + opp);
  // The live game's ticks leave the loaded log's "Game Info" alone.
  app->Tick();
  EXPECT_EQ(f.LabelControl(LabelId::Label1).Text(), "Log from user: Player2");

  Closer closer({"Rinkwarden"});
  app->Command(CommandId::ManualSave);
  ASSERT_EQ(closer.Taken().size(), 1u);
  EXPECT_EQ(closer.Taken()[0].text, "Stat was succesfully saved!");
  const std::string stamp = FileTimeStamp(FromOleDate(h.GameEndAt));
  EXPECT_EQ(f.LabelControl(LabelId::Label7).Text(),
            "Player: Player2__" + h.HomeAbbr + "-" + h.AwayAbbr + "_playerstat__" + stamp + ".xls");
  EXPECT_TRUE(
      FileExists(JoinSystemPath(app->Core().rt.LogFolder, "Player2__" + h.HomeAbbr + "-" + h.AwayAbbr +
                                                              "_teamstat__" + stamp + ".xls")));
}

TEST_F(GuiTest, WesternLocaleShowsTheReportsCyrillicOk) {
  if (GetACP() != 1252) GTEST_SKIP() << "runs under a Western locale (code page 1252), this is " << GetACP();
  MakeGame(true);
  Start();
  PlayWholeGame();
  LogCheckWindow& w = app->LogCheck();
  w.ShowModeless(app->Frame().Handle());
  w.CheckButton().Click();
  int ok = 0;
  for (const std::wstring& line : w.ReportLines()) {
    EXPECT_EQ(line.find(L"\u00CE\u00CA"), std::wstring::npos) << Narrow(line);
    if (line.size() > 4 && line.substr(line.size() - 4) == L": \u041E\u041A") ++ok;
  }
  EXPECT_GT(ok, 20);
  w.Close();
}

TEST_F(GuiTest, SettingsApplyWritesBothValuesAndCancelWritesNothing) {
  MakeGame(false);
  Start();
  MemoryRegistry& reg = demo->PlayerRegistry();
  const std::string before = app->Core().rt.LogFolder;
  SettingsWindow& s = app->Settings();
  EXPECT_EQ(WindowTextOf(s.Handle()), "Settings");
  const char* texts[] = {"XLS (Excel)", "CSV (Excel)", "HTML  (Hypertext)"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Choice(i).Text(), texts[i]);

  s.ShowModeless(app->Frame().Handle());
  EXPECT_TRUE(s.Choice(0).Checked());
  EXPECT_EQ(s.FolderField().Text(), before);
  EXPECT_EQ(s.FolderTooltip(), before);
  s.Choice(1).Click();
  dialogs.NextAnswer("C:\\Elsewhere");
  s.FolderButton().Click();
  EXPECT_EQ(s.FolderField().Text(), "C:\\Elsewhere");
  EXPECT_EQ(s.FolderTooltip(), "C:\\Elsewhere");
  s.CancelButton().Click();
  EXPECT_FALSE(IsWindowVisible(s.Handle()));
  EXPECT_EQ(ReadRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat"), 0);
  EXPECT_EQ(ReadRegString(reg, "HCU", kSettingsKey, "LogPath"), before);
  EXPECT_EQ(app->Core().rt.LogFolder, before);

  s.ShowModeless(app->Frame().Handle());
  EXPECT_EQ(s.FolderField().Text(), before);
  EXPECT_TRUE(s.LiveBox().Checked());  // on when nothing is stored
  s.LiveBox().Click();
  s.Choice(2).Click();
  EXPECT_FALSE(s.Choice(0).Checked());
  EXPECT_FALSE(s.Choice(1).Checked());
  EXPECT_TRUE(s.Choice(2).Checked());
  dialogs.NextAnswer("C:\\Elsewhere");
  s.FolderButton().Click();
  s.ApplyButton().Click();
  EXPECT_FALSE(IsWindowVisible(s.Handle()));
  EXPECT_EQ(ReadRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat"), 2);
  EXPECT_EQ(ReadRegString(reg, "HCU", kSettingsKey, "LogPath"), "C:\\Elsewhere");
  EXPECT_EQ(app->Core().rt.LogFolder, "C:\\Elsewhere");
  EXPECT_FALSE(ReadLiveStatistics(reg));
}

TEST_F(GuiTest, ModalWindowsOpenFromTheToolbarAndClose) {
  MakeGame(false);
  Start();
  const struct {
    CommandId id;
    const char* caption;
    int button;
  } cases[] = {
      {CommandId::Settings, "Settings", IDCANCEL},
      {CommandId::CheckLogs, "Check Rinkwarden Logs", IDCANCEL},
      {CommandId::Help, "Help / Support", IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Closer closer({c.caption}, c.button);
    app->Command(c.id);
    EXPECT_EQ(closer.Taken().size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(app->Frame().Handle()));
  }
}

TEST_F(GuiTest, PlacementRoundTripKeepsTheNormalRectAndMaximised) {
  MakeGame(false);
  const struct { bool maximize; } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maximize ? "maximised" : "normal");
    Start();
    HWND h = app->Frame().Handle();
    ShowWindow(h, SW_SHOWNORMAL);
    MoveWindow(h, 40, 50, 700, 560, TRUE);
    if (c.maximize) ShowWindow(h, SW_MAXIMIZE);
    SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    app.reset();

    Start();
    h = app->Frame().Handle();
    EXPECT_EQ(IsZoomed(h) != FALSE, c.maximize);
    const WindowPlacement p = app->Frame().Placement();
    EXPECT_EQ(p.left, 40);
    EXPECT_EQ(p.top, 50);
    EXPECT_EQ(p.width, 700);
    EXPECT_EQ(p.height, 560);
    app.reset();
  }
}

// Presses a key in the window with a caption once it is shown: the key goes to the focused
// control, as a user's would.
class KeyPresser {
 public:
  KeyPresser(std::string caption, WPARAM key) : caption_(std::move(caption)), key_(key) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~KeyPresser() {
    stop_ = true;
    thread_.join();
  }
  bool Pressed() const { return pressed_; }

 private:
  void Watch() {
    while (!stop_ && !pressed_) {
      HWND w = FindWindowA(nullptr, caption_.c_str());
      if (w && IsWindowVisible(w) && IsWindowEnabled(w)) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info);
        HWND target = info.hwndFocus ? info.hwndFocus : w;
        PostMessageA(target, WM_KEYDOWN, key_, 1);
        PostMessageA(target, WM_KEYUP, key_, 0xC0000001);
        pressed_ = true;
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  std::string caption_;
  WPARAM key_;
  std::atomic<bool> stop_{false}, pressed_{false};
  std::thread thread_;
};

TEST_F(GuiTest, EnterAppliesAndEscapeCancelsTheSettings) {
  MakeGame(false);
  Start();
  MemoryRegistry& reg = demo->PlayerRegistry();
  const struct {
    WPARAM key;
    std::int32_t stored;  // StatSaveFormat afterwards
  } cases[] = {{VK_ESCAPE, 7}, {VK_RETURN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key == VK_RETURN ? "Enter" : "Escape");
    // The choice is made before the dialog shows; the key decides whether it is stored.
    app->Core().Settings().ChooseFormat(StatSaveFormat::Csv);
    WriteRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat", 7);  // the choices stay as they are
    KeyPresser press("Settings", c.key);
    app->Command(CommandId::Settings);
    EXPECT_TRUE(press.Pressed());
    EXPECT_FALSE(IsWindowVisible(app->Settings().Handle()));
    EXPECT_EQ(ReadRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat"), c.stored);
  }
}

}  // namespace
}  // namespace rw::gui
