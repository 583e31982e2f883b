#include "sim/game_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "gamedata/stat_reader.h"
#include "sim/simulator.h"
#include "support/game_checks.h"

namespace rw::sim {
namespace {

test::Grid Rows(const TCellTable& table) {
  test::Grid rows;
  for (std::int32_t r = 0; r < table.RowCount(); ++r) {
    rows.emplace_back();
    for (std::int32_t c = 0; c < table.ColCount(); ++c) rows.back().push_back(table.GetCell(c, r));
  }
  return rows;
}

// The published test vector of splitmix64: the same numbers on every platform.
TEST(SimRandomTest, FollowsTheReferenceSequence) {
  SimRandom rng(1234567);
  EXPECT_EQ(rng.Next(), 6457827717110365317ull);
  EXPECT_EQ(rng.Next(), 3203168211198807973ull);
  EXPECT_EQ(rng.Next(), 9817491932198370423ull);
  SimRandom small(7);
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 200; ++i) {
    const auto v = small.Below(5);
    ASSERT_LT(v, 5u);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(small.Below(1), 0u);
}

TEST(GameGeneratorTest, SameSeedSameGameAndTheTextReadsBack) {
  auto a = GenerateGame(42), b = GenerateGame(42), c = GenerateGame(43);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(a->script, c->script);
  const std::string text = WriteGameDescription(*a);
  EXPECT_EQ(text, WriteGameDescription(*b));
  auto parsed = ParseGameDescription(text);
  ASSERT_TRUE(parsed) << parsed.error().Describe();
  EXPECT_EQ(*parsed, *a);
  // The built-in games read back too, records of odd kinds included.
  for (const auto& name : BuiltInGameNames()) {
    auto game = BuiltInGame(name);
    ASSERT_TRUE(game);
    auto again = ParseGameDescription(WriteGameDescription(*game));
    ASSERT_TRUE(again) << name << ": " << again.error().Describe();
    EXPECT_EQ(*again, *game) << name;
  }
}

TEST(GameGeneratorTest, ChosenTeams) {
  auto game = GenerateGame(5, {"SUD", "HAL"});
  ASSERT_TRUE(game);
  EXPECT_EQ(game->teams[0].abbreviation, "SUD");
  EXPECT_EQ(game->teams[1].abbreviation, "HAL");
  EXPECT_EQ(game->teams[1], BuiltInGame("default")->teams[0]);  // the built-in games' Halifax
  auto home = GenerateGame(5, {"KEL", ""});
  ASSERT_TRUE(home);
  EXPECT_EQ(home->teams[0].abbreviation, "KEL");
  EXPECT_NE(home->teams[1].abbreviation, "KEL");
  EXPECT_EQ(GenerateGame(5, {"XYZ", ""}).error().message, "no team 'XYZ' in the league");
  EXPECT_FALSE(GenerateGame(5, {"HAL", "HAL"}));

  // Every player name of the league is unique and fits the game's fields.
  std::set<std::string> names;
  for (const auto& team : GeneratorLeague()) {
    EXPECT_LE(team.name.size(), kTeamNameSize);
    EXPECT_EQ(team.abbreviation.size(), 3u);
    for (const auto& p : team.players) {
      EXPECT_TRUE(names.insert(p.last + " " + p.first).second) << p.last << " " << p.first;
      EXPECT_LE(p.first.size(), kNameFieldSize);
      EXPECT_LE(p.last.size(), kNameFieldSize);
    }
  }
}

// A thousand seeds give a thousand different games, each of which the readers take in
// consistently and each within the ranges of real games.
TEST(GameGeneratorTest, ThousandSeedsPlausibleAndDifferent) {
  std::set<std::string> scripts;  // the games' texts without their titles
  std::map<int, int> scores;
  std::set<std::uint8_t> goalKinds, penaltyCodes;
  int overtimes = 0, shootouts = 0;
  for (std::uint64_t seed = 0; seed < 1000; ++seed) {
    auto game = GenerateGame(seed * 7919 + 1);
    ASSERT_TRUE(game);
    const std::string where = "seed " + std::to_string(seed * 7919 + 1);
    GameDescription untitled = *game;
    untitled.title.clear();
    scripts.insert(WriteGameDescription(untitled));

    std::array<int, 2> goals{}, shots{}, regulation{};
    int penalties = 0, period = 0;
    bool shootout = false;
    for (const auto& e : game->script) {
      const auto t = static_cast<std::size_t>(e.team);
      if (e.type == ScriptEventType::Period || e.type == ScriptEventType::Overtime) ++period;
      if (e.type == ScriptEventType::Shootout) shootout = true;
      if (e.type == ScriptEventType::Shot) shots[t] += e.count;
      if (e.type == ScriptEventType::Penalty) {
        ++penalties;
        penaltyCodes.insert(e.penaltyCode);
      }
      if (e.type != ScriptEventType::Goal || shootout) continue;
      ++goals[t];
      ++shots[t];
      regulation[t] += period < 3;
      goalKinds.insert(e.goalKind);
      // Scorer and assistants were on the ice, and nobody assists himself.
      ASSERT_TRUE(e.time);
      EXPECT_TRUE(SlotOnIce(e.player, *e.time)) << where;
      for (std::uint8_t a : {e.assist1, e.assist2}) {
        if (a == kNoAssist) continue;
        EXPECT_TRUE(SlotOnIce(a, *e.time)) << where;
        EXPECT_NE(a, e.player) << where;
      }
      EXPECT_TRUE(e.assist1 != e.assist2 || e.assist1 == kNoAssist) << where;
    }
    overtimes += period > 2;
    shootouts += shootout;
    for (std::size_t t = 0; t < 2; ++t) {
      EXPECT_LE(goals[t], 8) << where;
      EXPECT_GE(shots[t], 20) << where;
      EXPECT_LE(shots[t], 45) << where;
      ++scores[goals[t]];
    }
    EXPECT_GE(penalties, 2) << where;
    EXPECT_LE(penalties, 10) << where;
    EXPECT_EQ(period > 2, regulation[0] == regulation[1]) << where;
    EXPECT_EQ(shootout, period > 2 && goals[0] == goals[1]) << where;

    // The full path through the game's memory and the readers, for every tenth seed (the
    // readers' cost, not the generator's, would otherwise rule the time of this test).
    if (seed % 10 != 0) continue;
    GameSimulator simulator(*game);
    simulator.PlayToEnd();
    MainWindowState window;
    RuntimeValues rt;
    rt.HomeTeamAbbr = game->teams[0].abbreviation;
    rt.AwayTeamAbbr = game->teams[1].abbreviation;
    readstat(simulator.Link(), window, simulator.Layout().Expected(), rt);
    test::ExpectTablesMatchGame(
        *game, {Rows(window.StatGrid), Rows(window.PlayerStat), Rows(window.SummaryGrid)}, where);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(scripts.size(), 1000u);
  // Scores mostly between 1 and 5, overtime sometimes, shootouts now and then.
  int usual = 0;
  for (int g = 1; g <= 5; ++g) usual += scores[g];
  EXPECT_GT(usual, 1500) << "of 2000 team scores";
  EXPECT_GT(scores[0], 0);
  EXPECT_GT(scores[6] + scores[7] + scores[8], 0);
  EXPECT_GT(overtimes, 100);
  EXPECT_LT(overtimes, 350);
  EXPECT_GT(shootouts, 30);
  EXPECT_LT(shootouts, overtimes);
  EXPECT_EQ(goalKinds, (std::set<std::uint8_t>{kKindGoal, kKindPowerPlayGoal, kKindShortHandedGoal,
                                               kKindEmptyNetGoal, kKindPowerPlayGoal2}));
  EXPECT_TRUE(penaltyCodes.count(kGameMisconductCode));
  EXPECT_TRUE(penaltyCodes.count(64 + 10));                          // fighting major
  EXPECT_TRUE(std::any_of(penaltyCodes.begin(), penaltyCodes.end(),  // a double minor
                          [](std::uint8_t c) { return c >= 33 && c <= 55; }));
}

}  // namespace
}  // namespace rw::sim
