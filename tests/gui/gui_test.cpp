// The desktop program against its real windows: the GUI is created in-process on the simulated
// game, driven by ticks and commands, and read back through the controls' own messages. Modal
// message boxes and dialogs are found by their captions and closed by a helper thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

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
  EXPECT_EQ(closer.Taken()[0].text, "Attach file to e-mail manually:\r\n" + s.Panel(StatusPanel::CurrentLog));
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

TEST_F(GuiTest, LogCheckWindowReportsAndRefuses) {
  MakeGame(true);
  Start();
  PlayWholeGame();
  const std::string own = demo->PlayerLog(app->Core());
  const std::string opp = demo->PlayerLog(demo->Opponent());
  ASSERT_FALSE(opp.empty());

  LogCheckWindow& w = app->LogCheck();
  EXPECT_EQ(WindowTextOf(w.Handle()), "Check Rinkwarden Logs");
  RECT c;
  GetClientRect(w.Handle(), &c);
  const Dpi dpi(WindowDpi(w.Handle()));
  EXPECT_EQ(c.right, dpi(436));
  EXPECT_EQ(c.bottom, dpi(405));
  EXPECT_FALSE(GetWindowLongA(w.Handle(), GWL_STYLE) & WS_THICKFRAME);

  w.ShowModeless(app->Frame().Handle());
  // The demo filled both fields at the game's end; the buttons choose through the open dialog.
  dialogs.answers = {own, std::nullopt};
  w.OwnButton().Click();
  w.OpponentButton().Click();
  EXPECT_EQ(w.OwnField().Text(), own);
  EXPECT_EQ(w.OpponentField().Text(), opp);

  w.CheckButton().Click();
  std::string report = w.Memo().Text();
  EXPECT_NE(report.find("Roster check record count : OK"), std::string::npos) << report;
  EXPECT_NE(report.find("\xCE\xCA"), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 12), "NO CHEATS!\r\n") << report;

  const std::string tampered = JoinSystemPath(dir.str(), "tampered.log");
  RewriteLog(opp, tampered, "", 1, "999");
  const std::string otherTeams = JoinSystemPath(dir.str(), "other.log");
  RewriteLog(opp, otherTeams, "XYZ");

  app->Core().LogCheck().ChooseOpponent(tampered);
  w.Sync();
  w.CheckButton().Click();
  report = w.Memo().Text();
  EXPECT_NE(report.find("CHEAT!!! in "), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 18), "ALARM CHEATS!!!!\r\n") << report;

  const struct {
    std::string first, second, message;
  } refusals[] = {
      {own, JoinSystemPath(dir.str(), "missing.log"),
       "File " + JoinSystemPath(dir.str(), "missing.log") + " not exist."},
      {own, own, "Select random files of log."},
      {own, otherTeams, "You can not check this logs, because teams name not equals."},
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
    EXPECT_EQ(w.Memo().Text(), "");
  }
  // The fields keep their contents between showings.
  w.Close();
  w.ShowModeless(app->Frame().Handle());
  EXPECT_EQ(w.OpponentField().Text(), otherTeams);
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
