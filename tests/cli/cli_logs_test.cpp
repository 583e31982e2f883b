// The log commands of the CLI, run in-process against exact text and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/app.h"
#include "cli/commands.h"
#include "logs/log_writer.h"
#include "monitor/window_log_display.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Writes a log of one game as `user` saw it into `folder`; returns its path.
std::string WriteLog(const fs::path& folder, const std::string& user, const std::string& goals,
                     LocalDateTime at = {2007, 3, 5, 21, 14, 33, 0}) {
  // Builds a three-by-three team table: a header row of Team and Goal, then BOS with `goals` and
  // TOR with 2. Two logs made by this helper differ only in the BOS goal cell, and only when
  // `goals` differs.
  MainWindowState window;
  window.StatGrid.ColCount(3);
  window.StatGrid.RowCount(3);
  window.StatGrid.SetCell(1, 0, "Team");
  window.StatGrid.SetCell(2, 0, "Goal");
  window.StatGrid.SetCell(1, 1, "BOS");
  window.StatGrid.SetCell(2, 1, goals);
  window.StatGrid.SetCell(1, 2, "TOR");
  window.StatGrid.SetCell(2, 2, "2");
  // The roster table gets four columns and no cells, so it only has to survive the save and load.
  window.PlayerGrid.ColCount(4);
  RuntimeValues rt;
  rt.LogFormatVersion = kLogFormatVersion;
  rt.UserName = user;
  rt.HomeTeamAbbr = "BOS";
  rt.AwayTeamAbbr = "TOR";
  rt.LogFolder = folder.string();
  // The game end time and the fake clock both hold `at`. The returned path is rebuilt with
  // LogFileName from the same user, teams and time, so it names the saved file only if SaveLog
  // names it the same way.
  rt.GameEndTime = at;
  test::FakeClock clock(at);
  WindowLogDisplay display(window);
  // A failed save is only flagged; the path is still returned, and the commands below then report
  // a missing log.
  EXPECT_TRUE(SaveLog(WindowLogTables(window), display, rt, clock));
  return (folder / LogFileName(user, "BOS", "TOR", at)).string();
}

TEST(CliCheck, VerdictsAndExitCodes) {
  test::TempDir dir;
  const auto own = WriteLog(dir.path(), "Player1", "3");
  const auto same = WriteLog(dir.path(), "Player2", "3");
  auto r = RunCli({"check", own, same});
  EXPECT_EQ(r.code, kExitOk);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.substr(r.out.rfind("Cheats:")), "Cheats: 0\nNO CHEATS!\n");
  EXPECT_NE(r.out.find("Goal: \xD0\x9E\xD0\x9A\n"), std::string::npos);  // ": ОК" in UTF-8

  // A second folder is needed: the same user, teams and time would give the file name of `same`
  // and overwrite it.
  test::TempDir other;
  const auto changed = WriteLog(other.path(), "Player2", "4");
  r = RunCli({"check", own, changed});
  EXPECT_EQ(r.code, kExitCheckCheats);
  EXPECT_NE(r.out.find("CHEAT!!! in Goal\n"), std::string::npos);
  // 17 is the length of "ALARM CHEATS!!!!\n", so the verdict must be the very last line.
  EXPECT_EQ(r.out.substr(r.out.size() - 17), "ALARM CHEATS!!!!\n");

  r = RunCli({"check", own, changed, "--raw"});
  // --raw prints the verdict text in its own byte form, unlike the UTF-8 form checked above.
  EXPECT_NE(r.out.find("Team: \xCE\xCA\n"), std::string::npos);

  // The same file given twice is refused with a warning on stderr and nothing on stdout.
  r = RunCli({"check", own, own});
  EXPECT_EQ(r.code, kExitCheckRefused);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Warning! Select random files of log.\n");

  // A missing second log is refused with the check's own code, not a general failure.
  r = RunCli({"check", own, (dir.path() / "missing.log").string()});
  EXPECT_EQ(r.code, kExitCheckRefused);
  EXPECT_NE(r.err.find("not exist."), std::string::npos);

  r = RunCli({"check", own});
  EXPECT_EQ(r.code, kExitUsage);
}

TEST(CliCheck, JsonResult) {
  test::TempDir dir, other;
  const auto own = WriteLog(dir.path(), "Player1", "3");
  const auto opp = WriteLog(other.path(), "Player2", "4");
  auto r = RunCli({"check", own, opp, "--json"});
  EXPECT_EQ(r.code, kExitCheckCheats);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["outcome"], "report");
  // One differing cell, the BOS goal, gives exactly one cheat.
  EXPECT_EQ(j["cheats"], 1);
  EXPECT_EQ(j["verdict"], "ALARM CHEATS!!!!");
  EXPECT_EQ(j["own"]["user"], "Player1");
  EXPECT_EQ(j["opponent"]["home"], "BOS");
}

// Logs are paired by time. Players 1 and 2 are two seconds apart with equal goals, and Players 3
// and 4 are one second apart with different goals.
TEST(CliCheck, PairsInAFolder) {
  test::TempDir dir;
  WriteLog(dir.path(), "Player1", "3", {2007, 3, 5, 21, 14, 33, 0});
  WriteLog(dir.path(), "Player2", "3", {2007, 3, 5, 21, 14, 35, 0});
  WriteLog(dir.path(), "Player3", "1", {2007, 3, 6, 20, 0, 0, 0});
  WriteLog(dir.path(), "Player4", "2", {2007, 3, 6, 20, 0, 1, 0});
  WriteLog(dir.path(), "Player5", "5", {2007, 3, 9, 20, 0, 1, 0});  // nobody else that day
  auto r = RunCli({"check", "--pairs", dir.str()});
  EXPECT_EQ(r.code, kExitCheckCheats);
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Four lines: one per pair, one for the unpaired log, and the total.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].substr(0, 11), "NO CHEATS!\t");
  EXPECT_EQ(all[1].substr(0, 17), "ALARM CHEATS!!!!\t");
  EXPECT_EQ(all[2].substr(0, 9), "UNPAIRED\t");
  EXPECT_EQ(
      all[3],
      "Total: 2 pairs, 1 without cheats, 0 with warnings or errors, 1 with cheats, 0 refused; 0 damaged "
      "logs, 0 unreadable logs, 1 logs without a pair");
}

TEST(CliShow, FormatsAndErrors) {
  test::TempDir dir;
  const auto log = WriteLog(dir.path(), "Player1", "3");
  auto r = RunCli({"show", log});
  EXPECT_EQ(r.code, kExitOk);
  // The header begins with the version and user lines, padded to one column, before the log name.
  EXPECT_EQ(r.out.substr(0, r.out.find("Log name:")), "Version:   1207\nUser:      Player1\n");
  EXPECT_NE(r.out.find("\nTeam statistics\n===============\n  Team  Goal\n  BOS   3\n  TOR   2\n"),
            std::string::npos);

  // The stream format is the stored table text: "3,3" for the size, a "cw" width line per column,
  // then col,row,text cells, each ended by CRLF.
  r = RunCli({"show", log, "--format", "stream"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_NE(r.out.find("3,3\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\n1,0,Team\r\n2,0,Goal\r\n"),
            std::string::npos);

  r = RunCli({"show", log, "--format", "json"});
  const auto j = nlohmann::json::parse(r.out);
  // Cells are indexed by row, then column: SetCell(2, 1, goals) shows up at cells[1][2].
  EXPECT_EQ(j["tables"][2]["name"], "StatGrid");
  EXPECT_EQ(j["tables"][2]["cells"][1][2], "3");

  r = RunCli({"show", (dir.path() / "nothing.log").string()});
  // For show, an unreadable file is a general failure; check refuses it instead.
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("cannot read the log"), std::string::npos);
  r = RunCli({"show", log, "--format", "yaml"});
  EXPECT_EQ(r.code, kExitUsage);
}

TEST(CliExport, WritesTheThreeStatisticsFiles) {
  test::TempDir dir, out;
  const auto log = WriteLog(dir.path(), "Player1", "3");
  auto r = RunCli({"export", log, "--format", "csv", "--out", out.str()});
  EXPECT_EQ(r.code, kExitOk);
  // The names hold the user, the teams, the table kind and the game end time: 2007-03-05 21:14:33
  // becomes 05_03_07__21_14_33.
  EXPECT_TRUE(fs::exists(out.path() / "Player1__BOS-TOR_teamstat__05_03_07__21_14_33.csv"));
  EXPECT_TRUE(fs::exists(out.path() / "Player1__BOS-TOR_playerstat__05_03_07__21_14_33.csv"));
  EXPECT_TRUE(fs::exists(out.path() / "Player1__BOS-TOR_gamestat__05_03_07__21_14_33.csv"));
  std::ifstream in(out.path() / "Player1__BOS-TOR_teamstat__05_03_07__21_14_33.csv", std::ios::binary);
  std::string first;
  std::getline(in, first);
  // The empty top-left cell is written as "". getline keeps the '\r' of the CRLF because the file
  // is read in binary.
  EXPECT_EQ(first, "\"\",Team,Goal\r");
}

}  // namespace
}  // namespace rw::cli
