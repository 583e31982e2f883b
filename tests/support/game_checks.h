#pragma once
// Header only: the areas that use it see the simulator, the shared support library does not.
// Checks that the tables the readers made of a simulated game agree with the game's
// description and with each other, as a player would expect of a real game.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "sim/game_description.h"

namespace rw::test {

using Grid = std::vector<std::vector<std::string>>;  // rows of cells, row 0 the titles

struct GameTables {
  Grid stat, players, summary;
};

namespace game_checks_detail {

inline int Seconds(const std::string& clock) {
  const auto colon = clock.find(':');
  if (colon == std::string::npos) return -1;
  return std::stoi(clock.substr(0, colon)) * 60 + std::stoi(clock.substr(colon + 1));
}

inline int Number(const std::string& text) {
  return text.empty() ? -1000 : std::stoi(text);
}

inline std::string NameOf(const sim::PlayerDesc& p) {
  return p.last + " " + p.first;
}

}  // namespace game_checks_detail

// Adds a test failure for every disagreement; `where` names the game in the messages.
inline void ExpectTablesMatchGame(const sim::GameDescription& game, const GameTables& t,
                                  const std::string& where) {
  using namespace game_checks_detail;
  SCOPED_TRACE(where);
  ASSERT_EQ(t.stat.size(), 3u);
  ASSERT_EQ(t.players.size(), 41u);
  ASSERT_GE(t.summary.size(), 2u);

  // What the description says.
  std::array<int, 2> goals{}, shots{}, emptyNet{}, shootout{}, penalties{}, nonPowerPlay{};
  std::size_t records = 0;
  bool inShootout = false;
  for (const auto& e : game.script) {
    const auto team = static_cast<std::size_t>(e.team);
    if (e.type == sim::ScriptEventType::Shootout) inShootout = true;
    if (e.type == sim::ScriptEventType::Goal) {
      ++records;
      if (inShootout) {
        ++shootout[team];
        continue;
      }
      ++goals[team];
      ++shots[team];
      emptyNet[team] += e.goalKind == sim::kKindEmptyNetGoal;
      nonPowerPlay[team] += e.goalKind != sim::kKindPowerPlayGoal && e.goalKind != sim::kKindPowerPlayGoal2;
    }
    if (e.type == sim::ScriptEventType::Shot) shots[team] += e.count;
    if (e.type == sim::ScriptEventType::Penalty) {
      ++records;
      ++penalties[team];
    }
    if (e.type == sim::ScriptEventType::Record) ++records;
  }
  const int winner = !inShootout ? -1 : (shootout[0] > shootout[1] ? 0 : 1);

  // Team statistics.
  for (int team = 0; team < 2; ++team) {
    const auto tt = static_cast<std::size_t>(team);
    const auto& row = t.stat[tt + 1];
    EXPECT_EQ(row[1], game.teams[tt].abbreviation);
    EXPECT_EQ(Number(row[2]), goals[tt] + (winner == team ? 1 : 0)) << "goals of team " << team;
    EXPECT_EQ(Number(row[3]), shots[tt]) << "shots of team " << team;
    EXPECT_EQ(Number(row[10]), penalties[tt]);
    EXPECT_EQ(Number(row[11]), emptyNet[tt]);
    EXPECT_EQ(Number(row[12]) + Number(row[13]) + Number(row[14]) + Number(row[15]), goals[tt]);
  }

  // The summary: one row per goal and penalty, goals only by their team's players and
  // assisted only by team-mates, the shootout without a clock.
  EXPECT_EQ(t.summary.size(), std::max<std::size_t>(records, 1) + 1);
  std::array<int, 2> summaryGoals{};
  for (std::size_t r = 1; r < t.summary.size() && records > 0; ++r) {
    const auto& row = t.summary[r];
    const bool isShootout = row[0] == "Shootout";
    EXPECT_EQ(row[1].empty(), isShootout) << "row " << r;
    const int team = row[3] == game.teams[0].abbreviation ? 0 : 1;
    const auto& roster = game.teams[static_cast<std::size_t>(team)].players;
    std::set<std::string> names;
    for (const auto& p : roster) names.insert(NameOf(p));
    EXPECT_EQ(names.count(row[4]), 1u) << "row " << r << ": " << row[4];
    if (row[2].rfind("PEN", 0) == 0) continue;
    if (!isShootout) ++summaryGoals[static_cast<std::size_t>(team)];
    if (row[5] == "Unassisted") continue;
    const std::string& note = row[5];
    const auto comma = note.find(", ");
    for (const std::string& assist :
         {note.substr(0, comma), comma == std::string::npos ? std::string() : note.substr(comma + 2)}) {
      if (assist.empty()) continue;
      EXPECT_EQ(names.count(assist), 1u) << "row " << r << ": assist " << assist << " is not a team-mate";
      EXPECT_NE(assist, row[4]) << "row " << r << ": the scorer assists himself";
    }
  }
  EXPECT_EQ(summaryGoals, goals);

  // Players: ice times and plus/minus add up per team; a goalie faces the other team's shots.
  std::array<int, 2> starterTime{};
  for (int team = 0; team < 2; ++team) {
    const auto tt = static_cast<std::size_t>(team);
    int skaterTime = 0, plusMinus = 0, scored = 0;
    for (std::size_t slot = 0; slot < 18; ++slot) {
      const auto& row = t.players[1 + 20 * tt + slot];
      EXPECT_EQ(row[0], NameOf(game.teams[tt].players[slot]));
      skaterTime += Seconds(row[3]);
      plusMinus += Number(row[7]);
      scored += Number(row[4]);
    }
    const auto& starter = t.players[1 + 20 * tt + 18];
    const auto& backup = t.players[1 + 20 * tt + 19];
    starterTime[tt] = Seconds(starter[3]);
    EXPECT_EQ(skaterTime, 5 * starterTime[tt]) << "ice time of team " << team;
    EXPECT_EQ(plusMinus, 5 * (nonPowerPlay[tt] - nonPowerPlay[1 - tt])) << "plus/minus of team " << team;
    EXPECT_EQ(scored, goals[tt]);
    EXPECT_EQ(Number(starter[10]), shots[1 - tt] - emptyNet[1 - tt]) << "shots against team " << team;
    EXPECT_EQ(Number(starter[8]), goals[1 - tt] - emptyNet[1 - tt]) << "goals against team " << team;
    EXPECT_EQ(backup[3], "00:00");
    EXPECT_EQ(backup[10], "0");
  }
  EXPECT_EQ(starterTime[0], starterTime[1]);
  EXPECT_GE(starterTime[0], 3600);
}

}  // namespace rw::test
