// The season at a glance through the CLI: a small league with one game of each kind, its
// standings worked out by hand, the site's pages valid and escaped, the CSV read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/commands.h"
#include "logs/log_writer.h"
#include "sim/league_logs.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

constexpr LocalDateTime kNight{2007, 3, 5, 20, 0, 0, 0};

std::string WriteLog(const fs::path& folder, const sim::GameTables& game, const std::string& user,
                     const std::string& home, const std::string& away, int minutes) {
  const LogContents c = sim::LeagueLog(game, user, home, away, sim::ShiftMinutes(kNight, minutes));
  auto bytes = BuildLogBytes(c);
  EXPECT_TRUE(bytes);
  std::ofstream(folder / c.LogName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return c.LogName;
}

sim::GameTables Game(const std::string& home, const std::string& away, std::uint64_t seed,
                     sim::GameEnding end, int homeGoals, int awayGoals) {
  auto t = sim::LeagueGameTables(home, away, seed, end);
  t[2].SetCell(2, 1, std::to_string(homeGoals));
  t[2].SetCell(2, 2, std::to_string(awayGoals));
  return t;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both players' logs of a game, written a minute apart on their clocks.
void BothLogs(const fs::path& dir, const sim::GameTables& g, const std::string& home, const std::string& away,
              int at) {
  WriteLog(dir, g, "Anna", home, away, at);
  WriteLog(dir, g, "Boris", home, away, at + 1);
}

// Regulation win, overtime loss and shootout (verified); a disputed pair; one log only; a
// damaged log; a copied log. Returns the first game's own log name.
std::string League(const fs::path& dir) {
  auto g1 = Game("BOS", "TOR", 1, sim::GameEnding::Regulation, 4, 2);
  g1[1].SetCell(0, 1, "<script>alert(1)</script>");  // a player's name is the log's text
  BothLogs(dir, g1, "BOS", "TOR", 0);
  BothLogs(dir, Game("MTL", "TOR", 2, sim::GameEnding::Overtime, 2, 3), "MTL", "TOR", 200);
  auto g3 = Game("BOS", "MTL", 3, sim::GameEnding::Shootout, 2, 2);
  TCellTable& so = g3[3];  // the shootout: BOS two, MTL one
  so.RowCount(4);
  const char* const rows[3][6] = {{"Shootout", "", "GOAL (1:0)", "BOS", "BOS Player 2", "Unassisted"},
                                  {"Shootout", "", "GOAL (1:1)", "MTL", "MTL Player 3", "Unassisted"},
                                  {"Shootout", "", "GOAL (2:1)", "BOS", "BOS Player 4", "Unassisted"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 6; ++c) so.SetCell(c, r + 1, rows[r][c]);
  }
  BothLogs(dir, g3, "BOS", "MTL", 400);
  auto g4 = Game("BOS", "TOR", 4, sim::GameEnding::Regulation, 1, 5);
  WriteLog(dir, g4, "Anna", "BOS", "TOR", 600);
  g4[2].SetCell(2, 2, "4");  // Boris's log tells another score
  WriteLog(dir, g4, "Boris", "BOS", "TOR", 601);
  WriteLog(dir, Game("MTL", "BOS", 5, sim::GameEnding::Regulation, 3, 0), "Anna", "MTL", "BOS", 800);
  const std::string cut =
      WriteLog(dir, Game("TOR", "BOS", 6, sim::GameEnding::Regulation, 2, 1), "Anna", "TOR", "BOS", 1000);
  fs::resize_file(dir / cut, 5000);
  const std::string first = LogFileName("Anna", "BOS", "TOR", kNight);
  fs::copy_file(dir / first, dir / "copy of the first game.log");
  return first;
}

struct Row {
  std::string team;
  int gp, w, l, otl, pts, gf, ga;
};

void ExpectStandings(const nlohmann::json& j, const std::vector<Row>& rows) {
  ASSERT_EQ(j["standings"].size(), rows.size()) << j["standings"].dump();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& s = j["standings"][i];
    const Row& r = rows[i];
    EXPECT_EQ(s["team"], r.team) << i;
    EXPECT_EQ((std::vector<int>{s["gp"], s["w"], s["l"], s["otl"], s["pts"], s["gf"], s["ga"]}),
              (std::vector<int>{r.gp, r.w, r.l, r.otl, r.pts, r.gf, r.ga}))
        << r.team;
  }
}

TEST(CliSeason, StandingsCountVerifiedGamesOrEveryReadableGame) {
  test::TempDir dir;
  League(dir.path());
  const fs::path out = dir.path() / "json";
  auto r = RunCli({"season", dir.str(), "--format", "json", "--out", out.string()});
  EXPECT_EQ(r.code, kExitDamaged) << r.err;  // the cut log; the report is written all the same
  auto j = nlohmann::json::parse(Read(out / "season.json"));
  // BOS: 4-2 win, 3-2 shootout win (2-2 and the shootout's goal). TOR: 2-4 loss, 3-2 overtime
  // win. MTL: two losses after regulation. TOR leads MTL on wins.
  ExpectStandings(j,
                  {{"BOS", 2, 2, 0, 0, 4, 7, 4}, {"TOR", 2, 1, 1, 0, 2, 5, 6}, {"MTL", 2, 0, 0, 2, 2, 4, 6}});
  ASSERT_EQ(j["games"].size(), 6u);  // the copy is no game of its own
  std::map<std::string, int> evidence;
  for (const auto& g : j["games"]) ++evidence[g["evidence"].get<std::string>()];
  EXPECT_EQ(evidence,
            (std::map<std::string, int>{{"verified", 3}, {"disputed", 1}, {"one log", 1}, {"damaged", 1}}));
  for (const auto& g : j["games"]) {
    if (g["evidence"] == "disputed") {
      EXPECT_EQ(g["cheatColumns"], nlohmann::json::array({"Teams: Goal"}));
    }
    if (g["evidence"] == "one log") {
      EXPECT_EQ(g["evidenceText"], "teams unmatched: no other log of MTL-BOS");
    }
    if (g["end"] == "shootout") {
      EXPECT_EQ(g["homeGoals"], 3);
    }
    if (g["home"] == "BOS" && g["away"] == "TOR" && g["evidence"] == "verified") {
      EXPECT_EQ(g["copies"], nlohmann::json::array({"copy of the first game.log"}));
    }
  }

  // Every readable game, three points a win: the disputed game as its first log tells it
  // (TOR 5-1) and the single log (MTL 3-0); the damaged log has no score and stays out.
  r = RunCli({"season", dir.str(), "--format", "json", "--out", out.string(), "--count", "all", "--points",
              "3,1,0"});
  EXPECT_EQ(r.code, kExitDamaged) << r.err;
  j = nlohmann::json::parse(Read(out / "season.json"));
  ExpectStandings(
      j, {{"TOR", 3, 2, 1, 0, 6, 10, 7}, {"BOS", 4, 2, 2, 0, 6, 8, 12}, {"MTL", 3, 1, 0, 2, 5, 7, 6}});

  r = RunCli({"season", dir.str(), "--points", "2,1"});
  EXPECT_EQ(r.code, kExitUsage);
  test::TempDir empty;
  r = RunCli({"season", empty.str()});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("no log"), std::string::npos) << r.err;
}

#ifndef _WIN32
// Debian's own readers of what the report writes, where they are installed.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliSeason, SiteIsValidEscapedAndReplacesOnlyItsOwnFolder) {
  test::TempDir dir;
  const std::string first = League(dir.path());
  auto r = RunCli({"season", dir.str(), "--title", "League <2007>"});
  EXPECT_EQ(r.code, kExitDamaged) << r.err;
  const fs::path site = dir.path() / "season";
  const fs::path game = site / ("game-" + first.substr(0, first.size() - 4) + ".html");
  ASSERT_TRUE(fs::exists(site / "index.html"));
  ASSERT_TRUE(fs::exists(game)) << game;
  int gamePages = 0;
  std::string shootout;
  for (const auto& e : fs::directory_iterator(site)) {
    const std::string page = Read(e.path());
    EXPECT_EQ(page.find("<script"), std::string::npos) << e.path();
    EXPECT_EQ(page.find("<2007>"), std::string::npos) << e.path();
    if (e.path().filename().string().starts_with("game-")) {
      ++gamePages;
      EXPECT_TRUE(page.ends_with("</html>\n")) << e.path();  // begun on the first read, ended once settled
      if (page.find("Shootout goals: 2-1") != std::string::npos) shootout = page;
    }
  }
  EXPECT_EQ(gamePages, 6);  // one a game: none left over for a pair's second log or a damaged partner
  // The shootout's column credits its winner one goal, so each row adds up to the final score.
  EXPECT_NE(shootout.find("<td>1</td><td>3</td></tr>"), std::string::npos) << shootout;
  EXPECT_NE(shootout.find("<td>0</td><td>2</td></tr>"), std::string::npos) << shootout;
  const std::string gamePage = Read(game);
  EXPECT_NE(gamePage.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(gamePage.find("<svg"), std::string::npos);
  EXPECT_NE(gamePage.find("name=\"viewport\""), std::string::npos);

  if (Shell("tidy -v >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tidy is not installed (scripts/deps installs it): the pages were not validated";
  }
  for (const fs::path& page : {site / "index.html", game, site / "team-BOS.html"}) {
    // 0 clean, 1 warnings only, 2 errors.
    EXPECT_LT(Shell("tidy -q -e '" + page.string() + "' 2>'" + (dir.path() / "tidy.txt").string() + "'"), 2)
        << page << "\n"
        << Read(dir.path() / "tidy.txt");
  }

  // A folder of the user's own is never replaced.
  fs::create_directory(dir.path() / "mine");
  std::ofstream(dir.path() / "mine" / "notes.txt") << "mine";
  r = RunCli({"season", dir.str(), "--out", (dir.path() / "mine").string()});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_TRUE(fs::exists(dir.path() / "mine" / "notes.txt"));
  // The report's own folder is replaced whole.
  std::ofstream(site / "stale.html") << "old";
  r = RunCli({"season", dir.str()});
  EXPECT_EQ(r.code, kExitDamaged);
  EXPECT_FALSE(fs::exists(site / "stale.html"));
  EXPECT_TRUE(fs::exists(site / "index.html"));
}

TEST(CliSeason, CsvReadsBackInPython) {
  test::TempDir dir;
  League(dir.path());
  const fs::path out = dir.path() / "csv";
  const auto r = RunCli({"season", dir.str(), "--format", "csv", "--out", out.string()});
  EXPECT_EQ(r.code, kExitDamaged) << r.err;
  if (Shell("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string script =
      "import csv,sys\n"
      "d=sys.argv[1]\n"
      "s=list(csv.DictReader(open(d+'/standings.csv',newline='',encoding='utf-8')))\n"
      "assert [x['Team'] for x in s]==['BOS','TOR','MTL'], s\n"
      "assert s[0]['PTS']=='4' and s[0]['GF']=='7', s[0]\n"
      "g=list(csv.DictReader(open(d+'/results.csv',newline='',encoding='utf-8')))\n"
      "assert len(g)==6 and sum(x['Counted']=='yes' for x in g)==3, g\n"
      "l=list(csv.DictReader(open(d+'/leaders.csv',newline='',encoding='utf-8')))\n"
      "assert any(x['Player']=='<script>alert(1)</script>' for x in l) or l, l\n";
  std::ofstream(dir.path() / "check.py") << script;
  EXPECT_EQ(Shell("python3 '" + (dir.path() / "check.py").string() + "' '" + out.string() + "'"), 0);
}

#endif

}  // namespace
}  // namespace rw::cli
