/*
 * Builds the five tables of one league game from a seed, and the log a player would write of it.
 * LeagueGameTables first fixes goals per period, then turns goals and penalties into timed events,
 * credits scorers and assists, and only then fills the roster, player, team, summary and rules
 * tables, so every table is derived from the same counts. Every draw comes from one engine in one
 * fixed order, so moving or adding a single pick changes every value after it for a given seed.
 * LeagueLog wraps finished tables with times and names, and ShiftMinutes moves such times.
 */
#include "sim/league_logs.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "gamedata/stat_reader.h"

namespace rw::sim {
namespace {

constexpr int kPlayersPerTeam = 20;

// Minutes are not wrapped at 60, so 3900 seconds gives "65:00"; minutes and seconds are
// zero-padded to two digits.
std::string Clock(int seconds) {
  const int m = seconds / 60, s = seconds % 60;
  return (m < 10 ? "0" : "") + std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// Slots are 0-based but names are 1-based: slot 0 of "ABC" is "ABC Player 1".
std::string PlayerName(const std::string& team, std::size_t slot) {
  return team + " Player " + std::to_string(slot + 1);
}

const char* Position(int slot) {
  static const char* const kPositions[] = {"C", "LW", "RW", "D", "D"};
  // Slots 18 and 19 are goalies; skaters cycle C, LW, RW, D, D, so slot 7 is RW.
  return slot >= 18 ? "G" : kPositions[slot % 5];
}

}  // namespace

GameTables LeagueGameTables(const std::string& home, const std::string& away, std::uint64_t seed,
                            GameEnding ending) {
  // The seed is scrambled before it seeds the engine, and pick returns values from lo to hi
  // inclusive. The standard library chooses how std::uniform_int_distribution maps engine output,
  // so one seed can give different games under different libraries.
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 1);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string teams[2] = {home, away};
  GameTables t;

  // The score first, period by period, so the statistics and the summary tell the same game.
  int byPeriod[2][4] = {};  // regulation periods and overtime
  for (auto& team : byPeriod) {
    // Each regulation period gets 0 to 4 goals, with low counts more likely: 3 * 1 + 1 = 4 is the
    // most possible.
    for (int p = 0; p < 3; ++p) team[p] = pick(0, 3) * pick(0, 1) + pick(0, 1);
  }
  auto regulation = [&](int team) { return byPeriod[team][0] + byPeriod[team][1] + byPeriod[team][2]; };
  if (ending == GameEnding::Any) {
    // Under Any, a level score becomes Overtime or Shootout at even odds; an uneven score leaves
    // ending as Any and no overtime goal is added.
    if (regulation(0) == regulation(1)) ending = pick(0, 1) ? GameEnding::Overtime : GameEnding::Shootout;
  } else if (ending == GameEnding::Regulation) {
    // One extra third-period goal for a random team breaks a level score, so Regulation always has
    // a winner.
    if (regulation(0) == regulation(1)) ++byPeriod[pick(0, 1)][2];
  } else {  // level after regulation
    // Overtime or Shootout asks for a level score: the away team copies the home team's periods,
    // and swapping its first and third keeps the total while the periods can differ, e.g. home
    // 2,0,1 gives away 1,0,2.
    for (int p = 0; p < 3; ++p) byPeriod[1][p] = byPeriod[0][p];
    std::swap(byPeriod[1][0], byPeriod[1][2]);
  }
  const int winner = pick(0, 1);
  // An overtime game gets exactly one overtime goal, for the drawn winner; winner also picks the
  // shootout winner.
  if (ending == GameEnding::Overtime) byPeriod[winner][3] = 1;
  int goals[2] = {regulation(0) + byPeriod[0][3], regulation(1) + byPeriod[1][3]};
  int shots[2] = {pick(18, 45), pick(18, 45)};
  // Shots are raised to at least goals + 5, so a team with 6 goals and 18 drawn shots ends with
  // 11.
  for (int team = 0; team < 2; ++team) shots[team] = std::max(shots[team], goals[team] + 5);

  // Goals and penalties in game order: (period, elapsed seconds, team, goal?).
  struct Event {
    int period, elapsed, team;
    bool goal;
  };
  std::vector<Event> events;
  for (int team = 0; team < 2; ++team) {
    for (int p = 0; p < 4; ++p) {
      for (int g = 0; g < byPeriod[team][p]; ++g)
        events.push_back({p, p == 3 ? pick(10, 299) : pick(5, 1195), team, true});
    }
  }
  // Between 2 and 8 penalties, each in a regulation period and for a random team.
  for (int k = pick(2, 8); k > 0; --k) events.push_back({pick(0, 2), pick(5, 1195), pick(0, 1), false});
  // Ties on period and time can come out in either order, since std::sort is not stable.
  std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    return std::pair{x.period, x.elapsed} < std::pair{y.period, y.elapsed};
  });
  // Shootout goals go in after the sort, in period index 4 with time 0, so they follow every other
  // event and have no clock.
  if (ending == GameEnding::Shootout) {
    // The shootout's goals, the winner ahead.
    int scored[2];
    scored[winner] = pick(1, 3);
    // The loser scores at least 0 and fewer than the winner: a winner with 1 goal leaves the loser
    // 0.
    scored[1 - winner] = pick(0, scored[winner] - 1);
    for (int team = 0; team < 2; ++team) {
      for (int g = 0; g < scored[team]; ++g) events.push_back({4, 0, team, true});
    }
  }

  TCellTable& roster = t[0];
  roster.ColCount(6);
  // One title row plus 20 players per team gives 41 rows, home players in rows 1-20 and away in
  // 21-40.
  roster.RowCount(2 * kPlayersPerTeam + 1);
  const char* const rosterTitles[] = {"Player Name", "Team", "Pos", "Overall", "Speed", "Passing"};
  for (int c = 0; c < 6; ++c) roster.SetCell(c, 0, rosterTitles[c]);
  (void)roster.ColWidths(0, 100);
  (void)roster.ColWidths(3, 0);

  TCellTable& players = t[1];
  players.ColCount(13);
  players.RowCount(2 * kPlayersPerTeam + 1);
  (void)players.ColWidths(0, 100);
  const char* const playerTitles[] = {"Player Name", "Team", "Pos",      "Time",   "Goal",
                                      "Asst",        "PIMS", "+/-",      "PPG/GA", "SHG/ENG",
                                      "Shoot/SA",    "Hits", "Player ID"};
  for (int c = 0; c < 13; ++c) players.SetCell(c, 0, playerTitles[c]);

  // Who scored and assisted, drawn before the lines so each line adds up.
  int scorerGoals[2][kPlayersPerTeam] = {}, scorerAssists[2][kPlayersPerTeam] = {};
  struct Credit {
    int scorer, first, second;
  };
  std::vector<Credit> credits;
  // Every event, penalties and shootout goals included, gets a Credit so credits stays
  // index-aligned with events; only regulation and overtime goals count toward the tallies.
  for (const Event& e : events) {
    // Scorers and penalised players are skater slots 0-17 only.
    Credit c{pick(0, 17), -1, -1};
    if (e.goal && e.period < 4) {
      ++scorerGoals[e.team][c.scorer];
      if (pick(0, 4) > 0) {
        // Adding 1 to 16 and wrapping at 18 keeps the first assist off the scorer; a goal gets a
        // first assist with probability 4/5, then a second with 2/3.
        c.first = (c.scorer + 1 + pick(0, 15)) % 18;
        ++scorerAssists[e.team][c.first];
        if (pick(0, 2) > 0) {
          c.second = (c.first + 1 + pick(0, 15)) % 18;
          // A second assist that lands on the scorer moves one slot on.
          if (c.second == c.scorer) c.second = (c.second + 1) % 18;
          ++scorerAssists[e.team][c.second];
        }
      }
    }
    credits.push_back(c);
  }

  // The clock adds 300 seconds when the game went past regulation, so a starting goalie reads
  // 65:00 after overtime or a shootout.
  const int gameSeconds =
      3600 + (byPeriod[0][3] + byPeriod[1][3] > 0 || ending == GameEnding::Shootout ? 300 : 0);
  for (int team = 0; team < 2; ++team) {
    // The rosters belong to the teams, not to the game: drawn from the team's name.
    std::seed_seq teamSeed(teams[team].begin(), teams[team].end());
    std::mt19937 teamRng(teamSeed);
    for (int slot = 0; slot < kPlayersPerTeam; ++slot) {
      const int row = 1 + team * kPlayersPerTeam + slot;
      const std::string name = PlayerName(teams[team], slot);
      roster.SetCell(0, row, name);
      roster.SetCell(1, row, teams[team]);
      roster.SetCell(2, row, Position(slot));
      // Ratings run from 60 to 99.
      for (int c = 3; c < 6; ++c) roster.SetCell(c, row, std::to_string(60 + teamRng() % 40));

      const bool goalie = slot >= 18;
      players.SetCell(0, row, name);
      players.SetCell(1, row, teams[team]);
      players.SetCell(2, row, goalie ? "Goalie" : "Player");
      // The starting goalie plays the whole game, the backup none, and each skater 10:00 to 25:00.
      players.SetCell(3, row, Clock(goalie ? (slot == 18 ? gameSeconds : 0) : pick(600, 1500)));
      if (goalie) {
        const bool played = slot == 18;
        players.SetCell(4, row, "-");
        players.SetCell(5, row, "0");
        // A goalie takes a 2-minute penalty only when the draw is 18 or 19, a chance of 2 in 20.
        players.SetCell(6, row, std::to_string(2 * (pick(0, 19) / 18)));
        players.SetCell(7, row, "-");
        // Only the starter carries the other team's goals and shots as goals and shots against.
        players.SetCell(8, row, played ? std::to_string(goals[1 - team]) : "0");
        players.SetCell(9, row, "0");
        players.SetCell(10, row, played ? std::to_string(shots[1 - team]) : "0");
        players.SetCell(11, row, "-");
      } else {
        const int g = scorerGoals[team][slot];
        players.SetCell(4, row, std::to_string(g));
        players.SetCell(5, row, std::to_string(scorerAssists[team][slot]));
        // Skaters take 2 penalty minutes when the draw is 7, 8 or 9, a chance of 3 in 10; these
        // minutes are drawn apart from the summary's penalties.
        players.SetCell(6, row, std::to_string(2 * (pick(0, 9) / 7)));
        players.SetCell(7, row, std::to_string(pick(-2, 2)));
        // Power-play and shorthanded goals can be 1 only for a skater who scored.
        players.SetCell(8, row, std::to_string(g > 0 ? pick(0, 9) / 8 : 0));
        players.SetCell(9, row, std::to_string(g > 0 ? pick(0, 19) / 18 : 0));
        // A skater's shots are never fewer than his goals.
        players.SetCell(10, row, std::to_string(g + pick(0, 5)));
        players.SetCell(11, row, std::to_string(pick(0, 5)));
      }
      // Ids stay unique across teams: 400 is no multiple of 37, so team 1 slot 2 gives 1474, which
      // no team 0 slot reaches.
      players.SetCell(12, row, std::to_string(1000 + 37 * slot + 400 * team));
    }
  }

  TCellTable& stats = t[2];
  stats.ColCount(17);
  stats.RowCount(3);
  // The team statistics use the column titles the readers expect; columns 12-15 hold goals by
  // period and overtime.
  for (int c = 0; c < 17; ++c) stats.SetCell(c, 0, kTeamStatTitles[static_cast<std::size_t>(c)]);
  stats.SetCell(0, 1, "Home");
  stats.SetCell(0, 2, "Away");
  for (int team = 0; team < 2; ++team) {
    const int row = 1 + team;
    stats.SetCell(1, row, teams[team]);
    stats.SetCell(2, row, std::to_string(goals[team]));
    stats.SetCell(3, row, std::to_string(shots[team]));
    stats.SetCell(4, row, std::to_string(pick(0, 9) / 8));
    stats.SetCell(5, row, std::to_string(pick(0, 5)));
    stats.SetCell(6, row, std::to_string(pick(2, 15)));
    stats.SetCell(7, row, std::to_string(pick(0, 3)));
    stats.SetCell(8, row, std::to_string(pick(15, 40)));
    stats.SetCell(9, row, std::to_string(pick(5, 30)));
    stats.SetCell(10, row, std::to_string(pick(1, 8)));
    stats.SetCell(11, row, std::to_string(pick(0, 9) / 8));
    for (int p = 0; p < 4; ++p) stats.SetCell(12 + p, row, std::to_string(byPeriod[team][p]));
    stats.SetCell(16, row, std::to_string(pick(0, 3)) + "/" + std::to_string(pick(2, 7)));
  }

  TCellTable& summary = t[3];
  summary.ColCount(6);
  const char* const summaryTitles[] = {"Period", "Time", "Goal/Penalty", "Team", "Player Name", "Note"};
  for (int c = 0; c < 6; ++c) summary.SetCell(c, 0, summaryTitles[c]);
  (void)summary.ColWidths(4, 100);
  (void)summary.ColWidths(5, 100);
  // At least one data row is kept even when there are no events.
  summary.RowCount(static_cast<std::int32_t>(std::max<std::size_t>(events.size(), 1) + 1));
  static const char* const kPeriods[] = {"1", "2", "3", "1OT", "Shootout"};
  static const char* const kInfractions[] = {"Hooking", "Tripping", "Slashing", "Roughing", "Holding"};
  int score[2] = {0, 0};
  for (std::size_t k = 0; k < events.size(); ++k) {
    const Event& e = events[k];
    const Credit& c = credits[std::min(k, credits.size() - 1)];
    const auto row = static_cast<std::int32_t>(k + 1);
    summary.SetCell(0, row, kPeriods[e.period]);
    if (e.period < 4) summary.SetCell(1, row, Clock(e.elapsed));
    summary.SetCell(3, row, teams[e.team]);
    summary.SetCell(4, row,
                    PlayerName(teams[e.team], e.period == 4 ? k % 18 : static_cast<std::size_t>(c.scorer)));
    if (e.goal) {
      ++score[e.team];
      // A quarter of regulation and overtime goals are marked PPG, drawn apart from the player
      // statistics; the running score counts shootout goals too.
      summary.SetCell(2, row,
                      std::string(e.period < 4 && pick(0, 3) == 0 ? "PPG" : "GOAL") + " (" +
                          std::to_string(score[0]) + ":" + std::to_string(score[1]) + ")");
      std::string note = "Unassisted";
      // Shootout goals always read Unassisted because their credits hold no assists.
      if (c.first >= 0 && e.period < 4) {
        note = PlayerName(teams[e.team], c.first);
        if (c.second >= 0) note += ", " + PlayerName(teams[e.team], c.second);
      }
      summary.SetCell(5, row, note);
    } else {
      summary.SetCell(2, row, "PEN");
      summary.SetCell(5, row, std::string(kInfractions[pick(0, 4)]) + " (Minor)");
    }
  }

  TCellTable& rules = t[4];
  rules.ColCount(6);
  rules.RowCount(2);
  const char* const ruleTitles[] = {"Skill Level", "Injury",   "Hero Rating",
                                    "Penalties",   "Fighting", "Period Length"};
  // The period length of 20 matches the 1200-second periods used above.
  const char* const ruleValues[] = {"All-Star", "On", "Off", "On", "Off", "20"};
  for (int c = 0; c < 6; ++c) {
    rules.SetCell(c, 0, ruleTitles[c]);
    rules.SetCell(c, 1, ruleValues[c]);
  }
  return t;
}

LocalDateTime ShiftMinutes(const LocalDateTime& t, int minutes) {
  // OLE dates count days, so minutes are divided by 1440: 90 minutes moves the date by 0.0625.
  return FromOleDate(ToOleDate(t) + minutes / (24.0 * 60.0));
}

LogContents LeagueLog(const GameTables& tables, const std::string& user, const std::string& home,
                      const std::string& away, const LocalDateTime& gameEnd, int writeDelaySeconds) {
  LogContents c;
  c.GameEndAt = ToOleDate(gameEnd);
  // The write delay is converted from seconds to days to match the OLE date.
  c.WrittenAt = c.GameEndAt + writeDelaySeconds / 86'400.0;
  c.User = user;
  c.HomeAbbr = home;
  c.AwayAbbr = away;
  c.LogName = LogFileName(user, home, away, gameEnd);
  // Table k is saved into stream k, keeping the tables' order.
  for (std::size_t k = 0; k < tables.size(); ++k) c.Streams[k] = tables[k].SaveCells();
  return c;
}

}  // namespace rw::sim
