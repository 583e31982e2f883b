// A league admin's verdicts through the CLI: logs paired by game, damaged logs, the records
// behind a cheat, and exit codes that never hide a failure.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/app.h"
#include "cli/commands.h"
#include "cli/harness.h"
#include "common/paths.h"
#include "gamelink/memory_image.h"
#include "sim/league_logs.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::IsolatedHome;
using test::RunCli;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line of `out` that names `file` as one of its logs (between tabs).
std::string LineOf(const std::string& out, const std::string& file) {
  for (const auto& l : Lines(out)) {
    if (l.find("\t" + file + "\t") != std::string::npos) return l;
  }
  return "<no line for " + file + ">";
}

// Writes `user`'s log of a game into `folder` and returns its file name; `fileName` overrides
// the name the writer gives (a renamed copy).
std::string WriteLog(const fs::path& folder, const sim::GameTables& game, const std::string& user,
                     const LocalDateTime& gameEnd, const std::string& home = "BOS",
                     const std::string& away = "TOR", const std::string& fileName = "") {
  const LogContents c = sim::LeagueLog(game, user, home, away, gameEnd);
  auto bytes = BuildLogBytes(c);
  EXPECT_TRUE(bytes);
  const std::string name = fileName.empty() ? c.LogName : fileName;
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return name;
}

void CutFile(const fs::path& path, std::uintmax_t size) {
  fs::resize_file(path, size);
}

constexpr LocalDateTime kEvening{2007, 3, 5, 20, 0, 0, 0};

// A league's folder after one evening: the same two teams meet three times; players in time
// zones one and three hours apart; one log of the second game is missing; the third game's
// opponent log is tampered; a user sent two copies of his own log; one log is cut short.
TEST(CliPairs, LeagueEveningPairsEachLogWithItsOwnGame) {
  test::TempDir dir;
  const auto g1 = sim::LeagueGameTables("BOS", "TOR", 1);
  const auto g2 = sim::LeagueGameTables("BOS", "TOR", 2);
  auto g3 = sim::LeagueGameTables("BOS", "TOR", 3);
  const std::string a1 = WriteLog(dir.path(), g1, "Anna", kEvening);
  const std::string b1 = WriteLog(dir.path(), g1, "Boris", sim::ShiftMinutes(kEvening, 60 + 1));  // 1 h east
  const std::string a2 = WriteLog(dir.path(), g2, "Anna", sim::ShiftMinutes(kEvening, 40));
  // Boris's log of game 2 never arrived.
  const std::string a3 = WriteLog(dir.path(), g3, "Anna", sim::ShiftMinutes(kEvening, 80));
  g3[1].SetCell(4, 5, "7");  // Boris gave a player of his seven goals
  const std::string b3 = WriteLog(dir.path(), g3, "Boris", sim::ShiftMinutes(kEvening, 80 + 60));
  // Carl and Dmitri play from three hours apart; Dmitri's log of their second game is cut.
  const auto h1 = sim::LeagueGameTables("MTL", "NYR", 4);
  const auto h2 = sim::LeagueGameTables("MTL", "NYR", 5);
  const std::string c1 = WriteLog(dir.path(), h1, "Carl", kEvening, "MTL", "NYR");
  const std::string d1 =
      WriteLog(dir.path(), h1, "Dmitri", sim::ShiftMinutes(kEvening, 180 - 1), "MTL", "NYR");
  const std::string c2 = WriteLog(dir.path(), h2, "Carl", sim::ShiftMinutes(kEvening, 45), "MTL", "NYR");
  const std::string d2 = WriteLog(dir.path(), h2, "Dmitri", sim::ShiftMinutes(kEvening, 225), "MTL", "NYR");
  CutFile(dir.path() / d2, 5000);
  // Emil sent his own log twice.
  const auto e1 = sim::LeagueGameTables("EDM", "CGY", 6);
  const std::string e = WriteLog(dir.path(), e1, "Emil", kEvening, "EDM", "CGY");
  WriteLog(dir.path(), e1, "Emil", kEvening, "EDM", "CGY", "copy of " + e);

  const test::CliOutcome r = RunCli({"check", "--pairs", dir.str()});
  EXPECT_EQ(r.code, kExitCheckCheats) << r.err;
  EXPECT_EQ(LineOf(r.out, a1), "NO CHEATS!\t" + a1 + "\t" + b1 + "\twarnings 0, errors 0, cheats 0");
  EXPECT_EQ(LineOf(r.out, a3), "ALARM CHEATS!!!!\t" + a3 + "\t" + b3 + "\twarnings 0, errors 0, cheats 1");
  EXPECT_EQ(LineOf(r.out, c1), "NO CHEATS!\t" + c1 + "\t" + d1 + "\twarnings 0, errors 0, cheats 0");
  EXPECT_EQ(LineOf(r.out, a2).rfind("UNPAIRED\t" + a2 + "\tno log of the other player", 0), 0u) << r.out;
  EXPECT_EQ(LineOf(r.out, d2).rfind("DAMAGED\t" + d2 + "\tdamaged: The log ", 0), 0u) << r.out;
  EXPECT_NE(LineOf(r.out, d2).find("cut short"), std::string::npos);
  EXPECT_EQ(LineOf(r.out, c2), "UNPAIRED\t" + c2 + "\tno log of the other player but the damaged " + d2);
  EXPECT_EQ(LineOf(r.out, "copy of " + e),
            "UNPAIRED\tcopy of " + e + "\tsame user: every other log of EDM-CGY is Emil's");
  EXPECT_EQ(
      Lines(r.out).back(),
      "Total: 3 pairs, 2 without cheats, 0 with warnings or errors, 1 with cheats, 0 refused; 1 damaged "
      "logs, 0 unreadable logs, 4 logs without a pair");

  const auto j = nlohmann::json::parse(RunCli({"check", "--pairs", dir.str(), "--json"}).out);
  EXPECT_EQ(j["total"]["pairs"], 3);
  EXPECT_EQ(j["total"]["damaged"], 1);
  EXPECT_GT(j["pairs"][0]["similarity"].get<double>(), 0.9);
}

// Without the missing log's game in the folder, a damaged log alone decides the exit code.
TEST(CliPairs, DamagedLogWithoutCheatsGivesTheDamagedCode) {
  test::TempDir dir;
  const auto g = sim::LeagueGameTables("BOS", "TOR", 11);
  WriteLog(dir.path(), g, "Anna", kEvening);
  WriteLog(dir.path(), g, "Boris", sim::ShiftMinutes(kEvening, 2));
  const std::string cut =
      WriteLog(dir.path(), sim::LeagueGameTables("BOS", "TOR", 12), "Anna", sim::ShiftMinutes(kEvening, 50));
  CutFile(dir.path() / cut, 3000);
  const test::CliOutcome r = RunCli({"check", "--pairs", dir.str()});
  EXPECT_EQ(r.code, kExitCheckDamaged) << r.out;
}

TEST(CliCheck, DamagedLogIsItsOwnVerdict) {
  test::TempDir dir;
  const auto g = sim::LeagueGameTables("BOS", "TOR", 21);
  const std::string own = WriteLog(dir.path(), g, "Anna", kEvening);
  const std::string opp = WriteLog(dir.path(), g, "Boris", sim::ShiftMinutes(kEvening, 1));
  CutFile(dir.path() / opp, 5000);
  const std::string ownPath = (dir.path() / own).string(), oppPath = (dir.path() / opp).string();

  test::CliOutcome r = RunCli({"check", ownPath, oppPath});
  EXPECT_EQ(r.code, kExitCheckDamaged);
  // The report stays the system's, as far as the tables loaded.
  EXPECT_NE(r.out.find("ALARM CHEATS!!!!"), std::string::npos);
  EXPECT_EQ(r.err.rfind("check: the opponent's log " + oppPath + " is damaged: The log \"" + oppPath +
                            "\" is cut short: its header announces ",
                        0),
            0u)
      << r.err;
  EXPECT_NE(
      r.err.find(", the file has 5000. (at byte 5000); the report compares it only as far as it loaded\n"),
      std::string::npos)
      << r.err;

  const auto j = nlohmann::json::parse(RunCli({"check", ownPath, oppPath, "--json"}).out);
  ASSERT_EQ(j["damaged"].size(), 1u);
  EXPECT_EQ(j["damaged"][0]["log"], "opponent");
  EXPECT_EQ(j["damaged"][0]["offset"], 5000);

  // show and export print or write what loaded, warn, and fail.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", oppPath},
        std::vector<std::string>{"export", oppPath, "--format", "csv", "--out",
                                 (dir.path() / "out").string()}}) {
    SCOPED_TRACE(args[0]);
    r = RunCli(args);
    EXPECT_EQ(r.code, kExitDamaged);
    EXPECT_EQ(r.err.rfind("warning: the log " + oppPath + " is damaged: ", 0), 0u) << r.err;
    EXPECT_FALSE(r.out.empty());
  }
  // A log cut inside its header cannot be read at all.
  CutFile(dir.path() / opp, 1000);
  r = RunCli({"check", ownPath, oppPath});
  EXPECT_EQ(r.code, kExitCheckRefused);
  EXPECT_EQ(r.err, "check: cannot read the opponent's log " + oppPath + ": The log \"" + oppPath +
                       "\" ends inside its header. (at byte 1000)\n");
}

// One tampered player statistic: exactly one detail, with the player's name and both values.
TEST(CliCheck, DetailsNameTheRecordAndBothTexts) {
  test::TempDir dir;
  auto g = sim::LeagueGameTables("BOS", "TOR", 31);
  const std::string own = (dir.path() / WriteLog(dir.path(), g, "Anna", kEvening)).string();
  const std::string before = g[1].GetCell(10, 3);
  g[1].SetCell(10, 3, "99");
  const std::string opp =
      (dir.path() / WriteLog(dir.path(), g, "Boris", sim::ShiftMinutes(kEvening, 1))).string();

  const test::CliOutcome plain = RunCli({"check", own, opp});
  test::CliOutcome r = RunCli({"check", own, opp, "--details"});
  EXPECT_EQ(r.code, kExitCheckCheats);
  // The report's own lines come first, unchanged; the details follow.
  ASSERT_EQ(r.out.substr(0, plain.out.size()), plain.out);
  EXPECT_EQ(r.out.substr(plain.out.size()),
            "\nDetails:\nPlayers, column 10 \"Shoot/SA\":\n  row 3 (BOS Player 3): own \"" + before +
                "\", opponent \"99\"\n");

  const auto j = nlohmann::json::parse(RunCli({"check", own, opp, "--json"}).out);
  ASSERT_EQ(j["differences"].size(), 1u);
  EXPECT_EQ(j["differences"][0]["title"], "Shoot/SA");
  ASSERT_EQ(j["differences"][0]["rows"].size(), 1u);
  EXPECT_EQ(j["differences"][0]["rows"][0]["identity"], "BOS Player 3");
  EXPECT_EQ(j["differences"][0]["rows"][0]["opponent"], "99");
}

#ifndef _WIN32
// Entries that are not log files to read are listed with their reason and the rest is checked:
// a link leading nowhere (listed last, where it once failed the whole folder), a FIFO (which a
// read would wait on forever), a sub-folder.
TEST(CliPairs, EntriesThatAreNotFilesAreListedAndTheRestChecked) {
  test::TempDir dir;
  const auto g = sim::LeagueGameTables("BOS", "TOR", 51);
  const std::string a = WriteLog(dir.path(), g, "Anna", kEvening);
  const std::string b = WriteLog(dir.path(), g, "Boris", sim::ShiftMinutes(kEvening, 1));
  fs::create_symlink(dir.path() / "gone.log", dir.path() / "zz-dangling.log");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.log").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.log");
  // Temporary files of a cut-short write: the one older than a minute is named, a fresh one (a
  // write still busy) is not.
  const std::string stale = "Cut__BOS-TOR.log.0123456789abcdef.tmp";
  const std::string fresh = "Busy__BOS-TOR.log.fedcba9876543210.tmp";
  std::ofstream(dir.path() / stale) << "x";
  std::ofstream(dir.path() / fresh) << "x";
  fs::last_write_time(dir.path() / stale, fs::file_time_type::clock::now() - std::chrono::minutes(2));

  const test::CliOutcome r = RunCli({"check", "--pairs", dir.str()});
  EXPECT_EQ(r.code, kExitCheckDamaged) << r.err;
  EXPECT_NE(r.err.find("check: " + stale +
                       " is a temporary file left by a write that was cut short; it may "
                       "hold a whole log: rename it to end in \".log\" to check it\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(fresh), std::string::npos) << r.err;
  EXPECT_EQ(LineOf(r.out, a), "NO CHEATS!\t" + a + "\t" + b + "\twarnings 0, errors 0, cheats 0");
  EXPECT_EQ(LineOf(r.out, "zz-dangling.log")
                .rfind("UNREADABLE\tzz-dangling.log\tunreadable: a link that leads nowhere", 0),
            0u)
      << r.out;
  EXPECT_EQ(LineOf(r.out, "pipe.log"), "UNREADABLE\tpipe.log\tunreadable: a FIFO, not a log file");
  EXPECT_EQ(LineOf(r.out, "folder.log"), "UNREADABLE\tfolder.log\tunreadable: a folder, not a log file");
  EXPECT_EQ(
      Lines(r.out).back(),
      "Total: 1 pairs, 1 without cheats, 0 with warnings or errors, 0 with cheats, 0 refused; 0 damaged "
      "logs, 3 unreadable logs, 0 logs without a pair");
}
#endif

TEST(CliExport, RefusesAnEmptyFolderAndCreatesAMissingOne) {
  test::TempDir dir;
  const std::string log =
      (dir.path() / WriteLog(dir.path(), sim::LeagueGameTables("BOS", "TOR", 41), "Anna", kEvening)).string();
  test::CliOutcome r = RunCli({"export", log, "--out", ""});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "export: --out is empty; give the folder for the three files\n");
  const fs::path deep = dir.path() / "new" / "folder";
  r = RunCli({"export", log, "--format", "html", "--out", deep.string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 3u);
  EXPECT_EQ(Lines(r.out)[0].rfind((deep / "Anna__BOS-TOR_teamstat__").string(), 0), 0u) << r.out;
}

// A log folder that cannot take the log (a file where the folder should be fails for root too):
// the log and its statistics go to the data folder's Logs and stderr says where. Only a log that
// no folder takes fails the run, and then no "Log:" line names a file that is not there.
TEST(CliWatch, UnwritableLogFolderSendsTheLogToTheDataFolder) {
  test::TempDir dir;
  IsolatedHome home(dir);
  std::ofstream(dir.path() / "blocked") << "a file, not a folder";
  // The program's folder given, so that its Logs folder is the same place on every platform.
  test::CliOutcome r = RunCli({"watch", "--simulate", "--tick-ms", "0", "--user", "Watcher", "--log-folder",
                               (dir.path() / "blocked").string(), "--program-folder",
                               (dir.path() / "prog").string(), "--games", "1"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("Game end 1\n  Log: Watcher__"), std::string::npos) << r.out;
  const fs::path fallback = dir.path() / "prog" / "Logs";
  EXPECT_NE(r.err.find("The log was written into \"" + fallback.string() + "\" instead: Watcher__"),
            std::string::npos)
      << r.err;
  int logs = 0, stats = 0;
  for (const auto& f : fs::directory_iterator(fallback)) {
    logs += f.path().extension() == ".log";
    stats += f.path().extension() == ".xls";
  }
  EXPECT_EQ(logs, 1);
  EXPECT_EQ(stats, 3);

  // A user name too long for a file name.
  r = RunCli({"watch", "--simulate", "--tick-ms", "0", "--user", std::string(300, 'u'), "--log-folder",
              (dir.path() / "logs").string(), "--games", "1"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.out.find("  Log: uuu"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Game end 1\n  Log: not written: "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("watch: 1 of 1 game ends did not write their log or statistics"), std::string::npos)
      << r.err;
}

// An image the monitor could never follow is refused with the reason.
TEST(CliWatch, ImageWithoutTheGameWindowOrInGameByteIsRefused) {
  test::TempDir dir;
  IsolatedHome home(dir);
  auto game = SetUpSimulatedGame("", (dir.path() / "sim").string(), 7);
  ASSERT_TRUE(game) << game.error().Describe();
  for (int i = 0; i < 20; ++i) game->simulator->Step();
  MemoryImage image = game->simulator->Capture();
  image.windowTitle = "Notepad";
  const std::string wrongWindow = (dir.path() / "notepad.rwimg").string();
  ASSERT_TRUE(SaveMemoryImageFile(wrongWindow, image));
  test::CliOutcome r = RunCli({"watch", "--image", wrongWindow, "--end", "--tick-ms", "0"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("shows the window \"Notepad\""), std::string::npos) << r.err;

  image = game->simulator->Capture();
  image.regions.clear();  // nothing mapped: no game data, no in-game byte
  const std::string empty = (dir.path() / "empty.rwimg").string();
  ASSERT_TRUE(SaveMemoryImageFile(empty, image));
  r = RunCli({"watch", "--image", empty, "--end", "--tick-ms", "0"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("cannot tell when the game ends"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace rw::cli
