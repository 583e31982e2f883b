// The simulated main job end to end: two monitors watch one simulated game, and the CLI's watch
// command follows a simulated game and a memory image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/app.h"
#include "cli/commands.h"
#include "cli/harness.h"
#include "common/files.h"
#include "gamelink/memory_image.h"
#include "sim/game_generator.h"
#include "support/cli_run.h"
#include "support/fakes.h"
#include "support/game_checks.h"

#include <nlohmann/json.hpp>

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::IsolatedHome;
using test::RunCli;

// Each entry whose extension, dot included, equals `ext` adds one. directory_iterator throws if
// the folder is missing.
std::size_t CountFiles(const fs::path& folder, const std::string& ext) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ext;
  return n;
}

// Without a tamper, the simulated game's two monitors write logs that then check clean.
TEST(CliSimulate, TwoMonitorsWriteLogsThatCheckClean) {
  test::TempDir dir;
  auto r = RunCli({"simulate", "--out", dir.str()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // 11 is the length of "NO CHEATS!\n", so the clean verdict must end the output.
  EXPECT_EQ(r.out.substr(r.out.size() - 11), "NO CHEATS!\n");
  EXPECT_NE(r.out.find("Roster check record count : OK"), std::string::npos);
  // Each player gets its own folder. Player1's statistics are counted as .xls files and Player2's
  // as .html files, three each, beside one log.
  EXPECT_EQ(CountFiles(dir.path() / "Player1" / "Logs", ".log"), 1u);
  EXPECT_EQ(CountFiles(dir.path() / "Player1" / "Logs", ".xls"), 3u);
  EXPECT_EQ(CountFiles(dir.path() / "Player2" / "Logs", ".html"), 3u);
  // The working copies of the roster read are gone.
  EXPECT_TRUE(fs::is_empty(dir.path() / "Player1" / "Temp"));
}

TEST(CliSimulate, TamperedCellIsCaught) {
  test::TempDir dir;
  // The tamper value takes the form TABLE:COLUMN:ROW=VALUE. Here PlayerStat column 4, row 1
  // becomes 9 before the check runs.
  auto r = RunCli({"simulate", "--out", dir.str(), "--tamper", "PlayerStat:4:1=9"});
  ASSERT_EQ(r.code, kExitCheckCheats) << r.err;
  // The tampering is announced first, then the check must still find it on its own.
  EXPECT_NE(r.out.find("Tampered PlayerStat column 4 row 1"), std::string::npos);
  EXPECT_NE(r.out.find("CHEAT!!! in Goal\n"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 17), "ALARM CHEATS!!!!\n");

  // An unknown table name is rejected as a usage error rather than ignored.
  r = RunCli({"simulate", "--out", dir.str(), "--tamper", "Nowhere:1:1=x"});
  EXPECT_EQ(r.code, kExitUsage);
}

TEST(CliSimulate, WronglyTypedKeyIsNamed) {
  test::TempDir dir;
  IsolatedHome home(dir);
  const std::string game = (dir.path() / "game.json").string();
  {
    std::ofstream f(game);
    // The goal event's "kind" is the number 1 where text is expected. It is script[1] because
    // script[0] is the start event.
    f << R"({"home": {"name": "A", "abbreviation": "AAA", "players": [{"first": "X", "last": "Y"}]},
             "away": {"name": "B", "abbreviation": "BBB", "players": [{"first": "X", "last": "Z"}]},
             "script": [{"event": "start"}, {"event": "goal", "team": "home", "scorer": 0, "kind": 1},
                        {"event": "end"}]})";
  }
  // simulate and watch read the same file and must both give the same message, naming the file and
  // the JSON path to the bad key.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"simulate", "--out", (dir.path() / "out").string(), "--game", game},
        std::vector<std::string>{"watch", "--simulate", "--game", game, "--tick-ms", "0", "--games", "1"}}) {
    SCOPED_TRACE(args[0]);
    auto r = RunCli(args);
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find(game + ": script[1].kind: a text is needed"), std::string::npos) << r.err;
  }
}

TEST(CliWatch, SimulatedGameToItsEnd) {
  test::TempDir dir;
  IsolatedHome home(dir);
  // A tick of 0 ms runs the simulation without waiting, and --games 1 ends the watch after the
  // first game end.
  auto r = RunCli({"watch", "--simulate", "--tick-ms", "0", "--user", "Watcher", "--log-folder",
                   (dir.path() / "logs").string(), "--games", "1"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The first output line reports the game's status before any period is followed.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "NHL07 status: Running");
  EXPECT_NE(r.out.find("Now in Game Period #: 3\n"), std::string::npos);
  EXPECT_NE(r.out.find("Game end 1\n  Log: Watcher__"), std::string::npos);
  EXPECT_EQ(CountFiles(dir.path() / "logs", ".log"), 1u);
}

TEST(CliWatch, MemoryImageWithEnd) {
  test::TempDir dir;
  IsolatedHome home(dir);
  // Seed 7 is stepped 20 times before capture, so the image holds a game already under way.
  auto game = SetUpSimulatedGame("", (dir.path() / "sim").string(), 7);
  ASSERT_TRUE(game) << game.error().Describe();
  for (int i = 0; i < 20; ++i) game->simulator->Step();
  const std::string image = (dir.path() / "game.rwimg").string();
  ASSERT_TRUE(SaveMemoryImageFile(image, game->simulator->Capture()));

  // With --end, watching the image reaches a game end and writes one log.
  auto r = RunCli({"watch", "--image", image, "--end", "--tick-ms", "0", "--user", "Img", "--log-folder",
                   (dir.path() / "logs").string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("Game end 1\n"), std::string::npos);
  EXPECT_EQ(CountFiles(dir.path() / "logs", ".log"), 1u);

  // An image path that does not exist is a usage error.
  r = RunCli({"watch", "--image", (dir.path() / "missing").string()});
  EXPECT_EQ(r.code, kExitUsage);
  // Without a source, watch follows the real game until it is stopped: tests/win32 (Windows)
  // and tests/wine (a game under Wine, followed natively) run it against the fake game.
}

// Returns the first .log found, or an empty path when there is none. It is used only on folders
// that hold one log, since iteration order is unspecified.
fs::path OnlyLog(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".log") return e.path();
  }
  return {};
}

std::string FileText(const fs::path& path) {
  // Reads at most 1 << 24 bytes, that is 16 MiB. It returns empty text when the read fails.
  auto bytes = ReadWholeFile(path.string(), 1 << 24);
  return bytes ? ToString(*bytes) : std::string();
}

TEST(CliSimulate, SameSeedSameLogsAndOtherSeedsOtherGames) {
  test::TempDir dir;
  for (const char* run : {"a", "b", "c"}) {
    // Runs a and b use seed 11 and run c uses seed 12, all between the same two teams.
    const std::string seed = std::string(run) == "c" ? "12" : "11";
    auto r = RunCli({"simulate", "--seed", seed, "--teams", "SUD:TBV", "--out", (dir.path() / run).string()});
    ASSERT_EQ(r.code, kExitOk) << r.err;
  }
  const fs::path a = OnlyLog(dir.path() / "a" / "Player1" / "Logs");
  // 17 characters cover "Player1__SUD-TBV_": the user, the separator and the --teams pair in
  // order.
  EXPECT_EQ(a.filename().string().substr(0, 17), "Player1__SUD-TBV_");
  // The same seed must give byte-identical logs.
  EXPECT_EQ(FileText(a), FileText(OnlyLog(dir.path() / "b" / "Player1" / "Logs")));

  // Another game between the same teams: the check tells the games apart column by column.
  auto r = RunCli({"check", a.string(), OnlyLog(dir.path() / "c" / "Player2" / "Logs").string()});
  EXPECT_EQ(r.code, kExitCheckCheats) << r.out << r.err;
  std::size_t cheats = 0;
  // The search resumes one past each match, so every "CHEAT!!! in " occurrence is counted once.
  for (std::size_t at = 0; (at = r.out.find("CHEAT!!! in ", at)) != std::string::npos; ++at) ++cheats;
  // Two different games must differ in at least 15 columns.
  EXPECT_GE(cheats, 15u) << r.out;
}

TEST(CliSimulate, PrintGameAndGameChoices) {
  auto r = RunCli({"simulate", "--seed", "3", "--print-game"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The printed description must parse back equal to the game that seed generates.
  auto printed = sim::ParseGameDescription(r.out);
  ASSERT_TRUE(printed) << printed.error().Describe();
  EXPECT_EQ(*printed, *sim::GenerateGame(3));

  // A built-in game named on --game prints as its built-in description.
  r = RunCli({"simulate", "--game", "overtime", "--print-game"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(*sim::ParseGameDescription(r.out), *sim::BuiltInGame("overtime"));

  // A printed game plays back from its file.
  test::TempDir dir;
  const fs::path kept = dir.path() / "kept.json";
  const std::string text = RunCli({"simulate", "--seed", "3", "--print-game"}).out;
  // The printed text is saved unchanged and replayed through --game as a file.
  ASSERT_TRUE(WriteFileAtomic(kept.string(), Bytes(text.begin(), text.end())));
  r = RunCli({"simulate", "--game", kept.string(), "--print-game"});
  EXPECT_EQ(*sim::ParseGameDescription(r.out), *sim::GenerateGame(3));

  // Each mistake lists its arguments, the exit code it must give and a piece of its message. A
  // malformed --teams value is a usage error, while a well-formed but unknown team is a general
  // failure.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } mistakes[] = {
      {{"simulate", "--game", "nosuch", "--print-game"},
       kExitUsage,
       "no built-in game (default, overtime, shootout)"},
      {{"simulate", "--seed", "1", "--teams", "HALKEL", "--print-game"}, kExitUsage, "HOME:AWAY"},
      {{"simulate", "--seed", "1", "--teams", "HAL:XYZ", "--print-game"}, kExitFailed, "no team 'XYZ'"},
      {{"simulate", "--seed", "1"}, kExitUsage, "give --out FOLDER, or --print-game"},
  };
  for (const auto& m : mistakes) {
    r = RunCli(m.args);
    // args[2] tells the cases apart in a failure: the game name or the seed.
    EXPECT_EQ(r.code, m.code) << m.args[2];
    EXPECT_NE(r.err.find(m.message), std::string::npos) << r.err;
  }
}

// Generated games read back from the written log as their descriptions say, rosters included.
TEST(CliSimulate, GeneratedGamesReadBackThroughShow) {
  test::TempDir dir;
  for (std::uint64_t seed : {3u, 8u, 21u, 1000u, 77777u}) {
    const std::string where = "seed " + std::to_string(seed);
    const fs::path out = dir.path() / std::to_string(seed);
    auto r = RunCli({"simulate", "--seed", std::to_string(seed), "--out", out.string()});
    ASSERT_EQ(r.code, kExitOk) << where << r.err;
    // Each seed's log is read back through show's JSON, so the check covers the whole write and
    // read path.
    r = RunCli({"show", OnlyLog(out / "Player1" / "Logs").string(), "--format", "json"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    std::map<std::string, test::Grid> grids;
    // Tables are keyed by name, so the checks below do not depend on their order in the log.
    for (const auto& t : doc["tables"]) grids[t["name"]] = t["cells"].get<test::Grid>();
    const auto game = sim::GenerateGame(seed);
    ASSERT_TRUE(game);
    // The team, player and summary tables must match what the game description says happened.
    test::ExpectTablesMatchGame(*game, {grids["StatGrid"], grids["PlayerStat"], grids["SummaryGrid"]}, where);
    // Every player but the one the roster fixture leaves out has a roster row.
    EXPECT_EQ(grids["PlayerGrid"].size(), 40u) << where;
    // The header's home team is the description's first team.
    EXPECT_EQ(doc["header"]["home"], game->teams[0].abbreviation);
  }
}

TEST(CliWatch, GeneratedGameOfASeed) {
  test::TempDir dir;
  IsolatedHome home(dir);
  auto r = RunCli({"watch", "--simulate", "--seed", "5", "--teams", "MON:KAM", "--tick-ms", "0", "--user",
                   "W", "--log-folder", (dir.path() / "logs").string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // A seed and --teams pick the game, and the log name carries the user and the teams.
  EXPECT_NE(r.out.find("Game end 1\n  Log: W__MON-KAM__"), std::string::npos) << r.out;
  EXPECT_EQ(CountFiles(dir.path() / "logs", ".log"), 1u);
}

}  // namespace
}  // namespace rw::cli
