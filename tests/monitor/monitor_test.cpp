/*
 * Drives Monitor through its start-up, tick and command entry points. It runs against an in-memory
 * game link, a fake registry, UI, clock, shell and locale, and a temporary folder. Rig wires these
 * together and replaces the address search, roster read, log write, statistics refresh and
 * statistics export with recording lambdas. Each test can then check which of them ran, in what
 * order and in which folder, and can make any of them fail. Tests set the in-game and period
 * bytes, call Tick, and read back the window state, the recorded calls and the messages shown.
 */
#include "monitor/monitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "gamelink/game_access.h"
#include "gamelink/memory_link.h"
#include "logs/log_writer.h"
#include "shell/settings.h"
#include "support/fakes.h"

namespace rw {
namespace {

constexpr std::uint32_t kTeamBlock = 0x00800000;
constexpr std::uint32_t kPeriod = 0x00810000;
// The in-game byte lies 0x10 = 16 bytes past the period address, inside the same 32-byte region
// mapped for the period, so one mapping serves both bytes.
constexpr std::uint32_t kInGame = 0x00810010;

// A game in memory: two team records, the period byte and the in-game byte, and a monitor
// whose game-end operations are recorded.
struct Rig {
  // Every member the MonitorEnv refers to is declared above monitor, so it is constructed before
  // the monitor's constructor receives it.
  MemoryGameLink link;
  MemoryRegistry registry;
  test::FakeUi ui;
  test::FakeClock clock;
  test::FakeShell shell;
  test::FakeLocale locale;
  test::TempDir dir;
  // Names of the recorded operations in call order; findaddresses and CheckRoster add a suffix
  // describing the window state at the moment of the call.
  std::vector<std::string> calls;
  Monitor monitor;

  // Game memory is mapped after the monitor is built; windowPresent decides whether FormCreate
  // sees the game running. The temporary folder with a trailing slash is the base under which
  // StartUpValues finds Temp and Logs.
  explicit Rig(bool gameRunning = true, TextEncoding text = {})
      : monitor(MonitorEnv{link, registry, ui, clock, shell, locale, dir.str() + "/", false, text},
                RecordingOps()) {
    link.windowPresent = gameRunning;
    // Two zeroed records of kTeamRecordStride bytes, home first and away second, with the name at
    // offset 0 and the abbreviation at offset 32, so each text ends at its first unused byte.
    Bytes teams(2 * kTeamRecordStride, 0);
    std::memcpy(teams.data(), "Boston Bruins", 13);
    std::memcpy(teams.data() + 32, "BOS", 3);
    std::memcpy(teams.data() + kTeamRecordStride, "Toronto Maple Leafs", 19);
    std::memcpy(teams.data() + kTeamRecordStride + 32, "TOR", 3);
    EXPECT_TRUE(link.MapRegion(kTeamBlock, std::move(teams)));
    EXPECT_TRUE(link.MapRegion(kPeriod, Bytes(32, 0)));
  }

  // The lambdas capture this and read the failure switches declared at the end of Rig only when
  // they run.
  MonitorOps RecordingOps() {
    MonitorOps ops;
    ops.findaddresses = [this](Monitor& m) {
      // The suffix separates the start-up search, made behind the please-wait window, from a
      // search made by a later tick.
      calls.push_back(ui.pleaseWaitVisible ? "findaddresses(wait)" : "findaddresses");
      m.addresses.TeamBlockAddress = kTeamBlock;
      m.addresses.PeriodAddress = kPeriod;
      m.addresses.InGameFlagAddress = kInGame;
    };
    ops.CheckRoster = [this](Monitor& m) {
      // The suffix would show the player grid was visible during the roster read; the game-end
      // tests expect it hidden.
      calls.push_back(m.window.PlayerGridVisible() ? "CheckRoster(visible)" : "CheckRoster");
      if (rosterThrows) throw std::runtime_error("bad allocation");
      m.rosterRefusals = rosterRefusals;
      // Stands in for a complete roster read, which the manual-save test relies on to find
      // ManualSave enabled.
      m.window.Enable(CommandId::ManualSave, true);  // as a complete roster read does
    };
    ops.SaveLog = [this](Monitor& m) {
      calls.push_back("SaveLog");
      folders.push_back(m.rt.LogFolder);
      // Either every folder fails, or only the one named by failingFolder, which lets the fallback
      // to the program's Logs folder succeed.
      const bool fails = saveLogFails || (!failingFolder.empty() && m.rt.LogFolder == failingFolder);
      return fails ? Result<std::string>(MakeError(ErrorCode::Io, "Cannot create file"))
                   : Result<std::string>(std::string("game.log"));
    };
    ops.readstat = [this](Monitor&) {
      // Recorded only on request, so the exact call lists of other tests do not depend on how
      // often statistics refresh during play.
      if (recordReadstat) calls.push_back("readstat");
    };
    ops.SaveStat = [this](Monitor& m) {
      calls.push_back("SaveStat");
      folders.push_back(m.rt.LogFolder);
      return saveStatFails ? Status(MakeError(ErrorCode::Io, "Cannot Create file x")) : Status::Ok();
    };
    return ops;
  }

  // Both bytes go through the link into the region mapped in the constructor; the next Tick reads
  // them.
  void SetInGame(std::uint8_t v) { link.Write(kInGame, ByteSpan(&v, 1)); }
  void SetPeriod(std::uint8_t v) { link.Write(kPeriod, ByteSpan(&v, 1)); }
  // A game that starts on one tick and ends on the next.
  void PlayOneGame() {
    SetInGame(1);
    monitor.Tick();
    SetInGame(0);
    monitor.Tick();
  }
  // Counts exact matches only, so "findaddresses(wait)" is not counted as "findaddresses".
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
  bool saveLogFails = false;
  std::string failingFolder;         // SaveLog fails while rt.LogFolder is this one
  std::vector<std::string> folders;  // rt.LogFolder at each SaveLog and SaveStat
  bool saveStatFails = false;
  bool rosterThrows = false;
  std::vector<std::string> rosterRefusals;
  bool recordReadstat = false;
};

// With no game window at FormCreate, the labels keep their bare prefixes, Update stays disabled,
// no please-wait window appears and no operation runs.
TEST(Monitor, GameAbsentAtStartUp) {
  Rig rig(false);
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  const auto& w = rig.monitor.window;
  EXPECT_EQ(w.Panel(StatusPanel::GameStatus), " NHL07 status: Not Running");
  EXPECT_EQ(w.Label(LabelId::Label1), "Now in Game Period #: ");
  EXPECT_EQ(w.Label(LabelId::Label2), "Home Team: ");
  EXPECT_EQ(w.Label(LabelId::Label3), "Away Team: ");
  EXPECT_FALSE(w.Enabled(CommandId::Update));
  EXPECT_EQ(rig.ui.pleaseWaitShown, 0);
  EXPECT_TRUE(rig.calls.empty());
  // The log format version is set during start-up even when no game is running.
  EXPECT_EQ(rig.monitor.rt.LogFormatVersion, 1207);
}

TEST(Monitor, GameRunningAtStartUpIsSearchedOnceBehindThePleaseWaitWindow) {
  Rig rig;
  rig.monitor.FormCreate();
  // FormCreate only marks the game as running; the address search waits for FormShow.
  EXPECT_TRUE(rig.calls.empty());  // only marked as running
  EXPECT_EQ(rig.monitor.window.Panel(StatusPanel::GameStatus), " NHL07 status: Running");
  rig.monitor.FormShow();
  // The suffix shows the search ran while the please-wait window was up; the window is hidden
  // again and the home team's name has been read.
  EXPECT_EQ(rig.calls, std::vector<std::string>{"findaddresses(wait)"});
  EXPECT_FALSE(rig.ui.pleaseWaitVisible);
  EXPECT_EQ(rig.monitor.window.Label(LabelId::Label2), "Home Team: Boston Bruins");
  rig.monitor.Tick();
  // A later tick does not search again for a game already found.
  EXPECT_EQ(rig.Count("findaddresses(wait)") + rig.Count("findaddresses"), 1);
}

TEST(Monitor, GameStartedWhileRunning) {
  Rig rig(false);
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  // The window appears only after start-up, so this tick finds the game, searches without the
  // please-wait window and enables Update.
  rig.link.windowPresent = true;
  int periodReads = 0;
  rig.monitor.window.Subscribe([&](const WindowChange& c) {
    // Counts announcements of the period label, showing that the period was read during the same
    // tick that found the game.
    if (c == WindowChange{LabelId::Label1}) ++periodReads;
  });
  rig.SetPeriod(1);
  rig.monitor.Tick();
  EXPECT_EQ(rig.calls, std::vector<std::string>{"findaddresses"});
  EXPECT_EQ(rig.ui.pleaseWaitShown, 0);
  EXPECT_TRUE(rig.monitor.window.Enabled(CommandId::Update));
  EXPECT_EQ(rig.monitor.window.Panel(StatusPanel::GameStatus), " NHL07 status: Running");
  // The period byte is shown one higher: a byte of 1 reads as period 2.
  EXPECT_EQ(rig.monitor.window.Label(LabelId::Label1), "Now in Game Period #: 2");
  EXPECT_GE(periodReads, 1);
}

TEST(Monitor, InGameByteSequences) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int ends;
  };
  // Only a byte of 1 sets the latch, and a 0 after it is a game end. In "1,2,0" the 2 keeps the
  // latch, so the 0 ends one game; "0,2,0,255,0" never holds 1 and ends none.
  const Case cases[] = {
      {"1,1,0,0", {1, 1, 0, 0}, 1},
      {"0,0", {0, 0}, 0},
      {"1,2,0", {1, 2, 0}, 1},
      {"1,0,1,0", {1, 0, 1, 0}, 2},
      {"2,0: only 1 sets the latch", {2, 0}, 0},
      {"0,2,0,255,0", {0, 2, 0, 255, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.monitor.FormCreate();
    rig.monitor.FormShow();
    for (auto b : c.bytes) {
      rig.SetInGame(b);
      rig.monitor.Tick();
    }
    // Each handled end must write exactly one log and one statistics export.
    EXPECT_EQ(rig.monitor.GameEndsHandled(), c.ends);
    EXPECT_EQ(rig.Count("SaveLog"), c.ends);
    EXPECT_EQ(rig.Count("SaveStat"), c.ends);
  }
}

TEST(Monitor, GameEndSequenceRunsInOrderWithTheRosterHidden) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  // Drops the start-up search so only the game-end calls remain.
  rig.calls.clear();
  rig.SetInGame(1);
  rig.monitor.Tick();
  rig.SetInGame(0);
  // Set between the ticks so the end time can be compared with a known clock value.
  rig.clock.now = {2007, 3, 5, 21, 14, 33, 250};
  rig.monitor.Tick();
  // The roster is read first, then the log is written, then the statistics are exported.
  // CheckRoster without its suffix proves the player grid was hidden during the read; the grid is
  // visible again afterwards.
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"CheckRoster", "SaveLog", "SaveStat"}));
  EXPECT_EQ(rig.monitor.LastLogName(), "game.log");
  EXPECT_TRUE(rig.monitor.window.PlayerGridVisible());
  // The recorded end time is the clock value at the ending tick.
  EXPECT_EQ(rig.monitor.rt.GameEndTime, rig.clock.now);
}

// A roster read that fails or refuses a file still leaves the log and the statistics to be
// written, and the user learns what was refused once they are.
TEST(Monitor, RosterFailuresAreToldAfterTheLogAndStatistics) {
  const struct {
    const char* what;
    bool throws;
    std::vector<std::string> refusals;
    const char* told;
  } cases[] = {
      {"the read throws", true, {}, "the roster read stopped: bad allocation"},
      {"a file refused",
       false,
       {"exhibition save \"x\\exhibition.exh\" not used: too large"},
       "exhibition.exh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.rosterThrows = c.throws;
    rig.rosterRefusals = c.refusals;
    rig.monitor.FormCreate();
    rig.monitor.FormShow();
    // Drops the start-up search so the comparison covers only the game end.
    rig.calls.clear();
    rig.PlayOneGame();
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"CheckRoster", "SaveLog", "SaveStat"}));
    // A thrown read and a refusal list each produce one warning, shown after the log and
    // statistics are written, whose text holds the thrown message or the refused file's name.
    ASSERT_EQ(rig.ui.messages.size(), 1u);
    EXPECT_EQ(rig.ui.messages[0].caption, "Warning!");
    EXPECT_NE(rig.ui.messages[0].text.find(c.told), std::string::npos) << rig.ui.messages[0].text;
    EXPECT_TRUE(rig.monitor.window.PlayerGridVisible());
  }
}

// A log no folder takes (the log folder, then the program's own Logs folder) reaches the error
// handler once; the export is skipped and the log is not written again.
TEST(Monitor, FailedLogSkipsTheExportAndTheNextTickProceeds) {
  Rig rig;
  rig.saveLogFails = true;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  rig.PlayOneGame();
  // Both attempts fail: first in the log folder, then in the program's Logs folder. SaveStat never
  // runs and the error handler shows the status text once.
  EXPECT_EQ(rig.Count("SaveLog"), 2);
  EXPECT_EQ(rig.Count("SaveStat"), 0);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "Cannot create file");
  // The failed end consumed the latch, so a further tick with the byte at 0 does not retry the
  // log.
  rig.monitor.Tick();
  EXPECT_EQ(rig.Count("SaveLog"), 2);  // not written again
}

// A log folder that cannot take the log (removed, read-only, full): the log and its statistics go
// to the program's own Logs folder, the user is told where, and the next game tries the log
// folder again.
TEST(Monitor, ALogTheLogFolderCannotTakeGoesToTheProgramsLogsFolder) {
  Rig rig;
  rig.monitor.FormCreate();
  // Set after FormCreate, which fills LogFolder at start-up, so the failing folder is in place
  // before any game.
  rig.monitor.rt.LogFolder = (rig.dir.path() / "gone").string();
  rig.failingFolder = rig.monitor.rt.LogFolder;
  rig.monitor.FormShow();
  rig.PlayOneGame();
  const std::string fallback = rig.dir.str() + "/Logs";
  // SaveLog fails in the log folder and succeeds in dir/Logs, and SaveStat follows it there; the
  // list records rt.LogFolder at each of the three calls.
  EXPECT_EQ(rig.folders, (std::vector<std::string>{rig.failingFolder, fallback, fallback}));
  EXPECT_EQ(rig.Count("SaveStat"), 1);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  // The message joins the failure text, the fallback folder and the log name SaveLog returned.
  EXPECT_EQ(rig.ui.messages[0].text,
            "Cannot create file The log was written into \"" + fallback + "\" instead: game.log");
  // The fallback lasts for one game only: LogFolder is back to the failing folder for the next
  // game.
  EXPECT_EQ(rig.monitor.rt.LogFolder, rig.failingFolder);
}

TEST(Monitor, WindowGoneWhileLatchedWritesNoLogAndRediscoversAfterRestart) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  rig.SetInGame(1);
  rig.monitor.Tick();
  // The window vanishing while latched clears the latch, so the 0 read after the restart is no
  // game end.
  rig.link.windowPresent = false;
  rig.monitor.Tick();
  EXPECT_FALSE(rig.monitor.rt.GameActiveLatch);
  rig.link.windowPresent = true;
  rig.SetInGame(0);
  rig.monitor.Tick();
  EXPECT_EQ(rig.Count("SaveLog"), 0);
  // Only the unsuffixed search counts here, which is the one made after the window returned; the
  // start-up search carried the wait suffix.
  EXPECT_EQ(rig.Count("findaddresses"), 1);
}

// The game closing between the tick's window check and its in-game read: the read brings
// nothing back, which is no game end.
TEST(Monitor, GameClosingDuringATickWritesNoLog) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  rig.SetInGame(1);
  rig.monitor.Tick();
  // The in-game read returns nothing, which must not be taken as the 1-to-0 transition.
  rig.link.processOpens = false;  // the window is still found, the process is gone
  rig.monitor.Tick();
  EXPECT_EQ(rig.Count("SaveLog"), 0);
  EXPECT_EQ(rig.monitor.GameEndsHandled(), 0);
}

TEST(Monitor, ProcessThatCannotBeOpenedIsSearchedAgain) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  rig.link.processOpens = false;
  rig.monitor.Tick();  // reads fail and put panel 1 back to Not Running
  EXPECT_EQ(rig.monitor.window.Panel(StatusPanel::GameStatus), " NHL07 status: Not Running");
  // The failing tick only marks the game as not running; the search comes on the next tick, which
  // sees the window as a newly started game.
  EXPECT_EQ(rig.Count("findaddresses"), 0);
  rig.monitor.Tick();
  EXPECT_EQ(rig.Count("findaddresses"), 1);
}

TEST(Monitor, PeriodBytesAndTeamTexts) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  // 255 is the largest byte value; the label must show 256, so the added one does not wrap within
  // a byte.
  rig.SetPeriod(255);
  // A name filling all 32 bytes, an abbreviation cut at its second byte.
  const std::string full(32, 'N');
  rig.link.Write(kTeamBlock, AsBytes(full));
  // The away abbreviation's bytes are T, NUL, R; reading stops at the NUL, giving "T".
  rig.link.Write(kTeamBlock + kTeamRecordStride + 32, AsBytes(std::string("T\0R", 3)));
  rig.monitor.Tick();
  EXPECT_EQ(rig.monitor.window.Label(LabelId::Label1), "Now in Game Period #: 256");
  // All 32 bytes of the name are kept when no NUL ends it.
  EXPECT_EQ(rig.monitor.rt.HomeTeamName, full);
  EXPECT_EQ(rig.monitor.rt.AwayTeamAbbr, "T");
  rig.SetPeriod(0);
  rig.monitor.Tick();
  // Period byte 0 shows as 1.
  EXPECT_EQ(rig.monitor.window.Label(LabelId::Label1), "Now in Game Period #: 1");
}

TEST(Monitor, UnreadablePeriodLeavesLabelsAlone) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  // Nothing is mapped at 0x10, so the period read fails and CheckPeriod must return without
  // touching any label, including the one set just before.
  rig.monitor.addresses.PeriodAddress = 0x10;  // unmapped
  rig.monitor.window.SetLabel(LabelId::Label2, "kept");
  rig.monitor.CheckPeriod();
  EXPECT_EQ(rig.monitor.window.Label(LabelId::Label2), "kept");
}

TEST(Monitor, TickDuringAModalMessageIsDropped) {
  Rig rig;
  rig.monitor.FormCreate();
  bool inner = true;
  // The tick runs while a command is in progress and reports that it was dropped by returning
  // false; outside a command it returns true.
  rig.monitor.RunCommand([&] { inner = rig.monitor.Tick(); });
  EXPECT_FALSE(inner);
  EXPECT_TRUE(rig.monitor.Tick());
}

// Nothing a command throws escapes the error handler, and the monitor takes the next tick.
TEST(Monitor, WhateverACommandThrowsReachesTheErrorHandler) {
  struct Case {
    const char* name;
    std::function<void()> command;
    const char* message;
  };
  // A std::exception shows its what() text; anything else thrown, an int or a string literal,
  // shows the generic text. Every case uses the error icon and makes RunCommand return true.
  const Case cases[] = {
      {"std::exception", [] { throw std::runtime_error("Disk full"); }, "Disk full"},
      {"a number", [] { throw 42; }, "Unknown error."},
      {"a text", [] { throw "boom"; }, "Unknown error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    EXPECT_TRUE(rig.monitor.RunCommand(c.command));
    ASSERT_EQ(rig.ui.messages.size(), 1u);
    EXPECT_EQ(rig.ui.messages[0].text, c.message);
    EXPECT_EQ(rig.ui.messages[0].icon, MessageIcon::Error);
    // The handler must leave the monitor ready for the next tick.
    EXPECT_TRUE(rig.monitor.Tick());
  }
}

TEST(Monitor, StartUpValues) {
  Rig rig;
  rig.registry.OpenKey(RootKey::LocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                       true);
  // FormCreate reads the user name from this DefaultUserName value.
  rig.registry.SetValue(RootKey::LocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                        "DefaultUserName", RegValue::String("Player1"));
  rig.monitor.FormCreate();
  EXPECT_EQ(rig.monitor.rt.UserName, "Player1");
  // The temporary folder keeps a trailing backslash while the log folder has none, and FormCreate
  // creates both on disk.
  EXPECT_EQ(rig.monitor.rt.TempFolder, rig.dir.str() + "/Temp\\");
  EXPECT_EQ(rig.monitor.rt.LogFolder, rig.dir.str() + "/Logs");
  EXPECT_TRUE(std::filesystem::is_directory(rig.dir.path() / "Temp"));
  EXPECT_TRUE(std::filesystem::is_directory(rig.dir.path() / "Logs"));
  EXPECT_TRUE(rig.monitor.window.Enabled(CommandId::Update));  // the game is running
}

TEST(Monitor, UserNameOfAUtf8HostBecomesATextOfTheCodePage) {
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Иван in UTF-8
  const struct {
    TextEncoding text;
    std::string stored;
    std::string user;
    bool refused;
  } cases[] = {
      {{1251, true}, ivan, "\xC8\xE2\xE0\xED", false},
      {{1252, true}, "J\xC3\xA1gr", "J\xE1gr", false},
      {{1252, true}, ivan, "", true},
      {{1251, false}, "\xC8\xE2\xE0\xED", "\xC8\xE2\xE0\xED", false},  // Windows: the registry's bytes
  };
  // Each case gives the code page and whether stored text is UTF-8. With UTF-8 off the registry
  // bytes pass through unchanged. A name with no form in the code page leaves UserName empty and
  // shows one Error! message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Rig rig(true, c.text);
    const std::string key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    rig.registry.OpenKey(RootKey::LocalMachine, key, true);
    rig.registry.SetValue(RootKey::LocalMachine, key, "DefaultUserName", RegValue::String(c.stored));
    rig.monitor.FormCreate();
    EXPECT_EQ(rig.monitor.rt.UserName, c.user);
    // The encoding given to the rig is kept in rt.Text.
    EXPECT_EQ(rig.monitor.rt.Text.codePage, c.text.codePage);
    ASSERT_EQ(rig.ui.messages.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(rig.ui.messages[0].caption, "Error!");
      EXPECT_EQ(rig.ui.messages[0].text.rfind("The user name cannot be written in code page 1252;", 0), 0u);
    }
  }
}

TEST(Monitor, MissingUserNameKeyIsNotCreated) {
  Rig rig;
  rig.monitor.FormCreate();
  EXPECT_EQ(rig.monitor.rt.UserName, "");
  // Reading the user name must not create the key when it is absent.
  EXPECT_FALSE(rig.registry.HasKey(RootKey::LocalMachine,
                                   "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"));
}

TEST(MonitorCommands, ManualSaveNeedsARosterAndReportsSuccessOnlyAfterIt) {
  Rig rig;
  Monitor& m = rig.monitor;
  test::FakeUi& ui = rig.ui;
  bool& saveFails = rig.saveStatFails;
  m.FormCreate();
  // ManualSave and Mail start disabled; UpdateStatAndLog runs the recording CheckRoster, which
  // enables ManualSave.
  EXPECT_FALSE(m.window.Enabled(CommandId::ManualSave));
  EXPECT_FALSE(m.window.Enabled(CommandId::Mail));
  m.UpdateStatAndLog();
  EXPECT_TRUE(m.window.Enabled(CommandId::ManualSave));

  saveFails = true;
  m.ManualStatSave();
  ASSERT_EQ(ui.messages.size(), 1u);
  // A failed export shows the status's own message; success is announced only once SaveStat
  // returns Ok, and without an icon.
  EXPECT_EQ(ui.messages[0].text, "Cannot Create file x");
  saveFails = false;
  m.ManualStatSave();
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "Stat was succesfully saved!");
  EXPECT_EQ(ui.messages[1].icon, MessageIcon::None);

  // Load Rinkwarden Log: a cancelled open dialog changes nothing.
  test::FakeDialogs dialogs;
  // With no answer queued, the dialog acts as cancelled: one open request with the log filter, no
  // new message, and Mail stays disabled.
  m.LoadLog(dialogs);
  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  EXPECT_EQ(dialogs.openRequests[0].filter, "*.log|*.log");
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_FALSE(m.window.Enabled(CommandId::Mail));

  // Settings: the folder picker's answer becomes the pending folder.
  dialogs.NextAnswer("D:\\Stats");
  m.Settings().Show();
  m.Settings().BrowseFolder(dialogs);
  // The folder picker is opened once, under this title.
  EXPECT_EQ(dialogs.folderTitles, (std::vector<std::string>{"Select Output Folder"}));
  EXPECT_EQ(m.Settings().PendingFolder(), "D:\\Stats");

  // The placement saved on closing is returned at the next show in place of the one passed in.
  m.WindowClosing({true, 1, 2, 800, 600});
  EXPECT_EQ(m.WindowShown({false, 0, 0, 793, 625}), (WindowPlacement{true, 1, 2, 800, 600}));
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// The season report of the player's own logs: written into the scratch folder and opened; a
// folder without logs is told, and nothing is opened.
TEST(MonitorCommands, SeasonReportOpensTheIndexOfTheOwnLogs) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.rt.UserName = "Anna";
  // With no log of the user in the log folder, the report returns an empty path, shows one message
  // captioned Season report and opens nothing.
  EXPECT_EQ(rig.monitor.SeasonReport(), "");
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].caption, "Season report");
  EXPECT_TRUE(rig.shell.opened.empty());

  // A 3 by 3 statistics table; SetCell takes the column first, then the row.
  TCellTable stats;
  stats.ColCount(3);
  stats.RowCount(3);
  const char* const cells[3][3] = {{"", "Team", "Goal"}, {"Home", "BOS", "4"}, {"Away", "TOR", "2"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) stats.SetCell(c, r, cells[r][c]);
  }
  LogContents log;
  log.User = "Anna";
  log.HomeAbbr = "BOS";
  log.AwayAbbr = "TOR";
  log.GameEndAt = 39'000.5;
  log.WrittenAt = 39'000.5;
  log.LogName = "Anna__BOS-TOR.log";
  TCellTable empty;
  // Five cell streams; the statistics table is the third, the others are empty.
  log.Streams = {empty.SaveCells(), empty.SaveCells(), stats.SaveCells(), empty.SaveCells(),
                 empty.SaveCells()};
  const auto bytes = BuildLogBytes(log);
  ASSERT_TRUE(bytes);
  // The log goes straight into the log folder, and its User matches rt.UserName, so the report
  // counts it among the user's own logs.
  ASSERT_TRUE(WriteFileAtomic(JoinSystemPath(rig.monitor.rt.LogFolder, log.LogName), *bytes));

  const std::string index = rig.monitor.SeasonReport();
  // The index lies in a Season folder under the temporary folder, is opened once through the shell
  // and exists on disk.
  EXPECT_EQ(index, rig.monitor.rt.TempFolder + "Season\\index.html");
  EXPECT_EQ(rig.shell.opened, std::vector<std::string>{index});
  EXPECT_TRUE(FileExists(index));
}

TEST(MonitorLive, StatisticsFollowTheGameAndItsEndIsToldInWords) {
  const struct {
    const char* name;
    bool settingOn;
    bool saveStatFails;
    int refreshes;  // over 25 ticks of play
    const char* notice;
  } cases[] = {
      {"refresh on", true, false, 2, "The game is over. Its log and statistics were written to:"},
      {"refresh off", false, false, 0, "The game is over. Its log and statistics were written to:"},
      {"export fails", true, true, 2,
       "The game is over, but its statistics were not written: Cannot Create file x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.saveStatFails = c.saveStatFails;
    rig.recordReadstat = true;
    if (!c.settingOn) {
      // Turns the live statistics setting off in the registry before FormCreate.
      ASSERT_TRUE(WriteLiveStatistics(rig.registry, false));
    }
    rig.monitor.FormCreate();
    rig.monitor.FormShow();
    rig.SetInGame(1);
    // Over 25 ticks of play the refresh count depends only on the setting, and no log is written
    // before the game ends.
    for (int i = 0; i < 25; ++i) rig.monitor.Tick();
    EXPECT_EQ(rig.Count("readstat"), c.refreshes);
    EXPECT_EQ(rig.Count("SaveLog"), 0);  // the log waits for the game's end
    EXPECT_TRUE(rig.monitor.window.Notice().text.empty());
    rig.SetInGame(0);
    rig.monitor.Tick();
    const GameNotice& n = rig.monitor.window.Notice();
    // At the end the notice tells of success or gives the export's failure text, flags the failure
    // and names the log folder.
    EXPECT_EQ(n.text, c.notice);
    EXPECT_EQ(n.failed, c.saveStatFails);
    EXPECT_EQ(n.folder, rig.monitor.rt.LogFolder);
    // The next game takes the notice away.
    rig.SetInGame(1);
    rig.monitor.Tick();
    EXPECT_TRUE(rig.monitor.window.Notice().text.empty());
  }
}

TEST(MonitorLive, TheNoticesFolderThatCannotBeOpenedIsNamed) {
  Rig rig;
  rig.monitor.FormCreate();
  rig.monitor.FormShow();
  rig.PlayOneGame();
  // The shell now refuses to open; one attempt is still made, and the message that follows names
  // the log folder.
  rig.shell.opens = false;
  rig.monitor.OpenNoticeFolder();
  ASSERT_EQ(rig.shell.opened.size(), 1u);
  ASSERT_FALSE(rig.ui.messages.empty());
  EXPECT_NE(rig.ui.messages.back().text.find(rig.monitor.rt.LogFolder), std::string::npos);
}

}  // namespace
}  // namespace rw
