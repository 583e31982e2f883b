#include "sim/league_logs.h"

#include <cmath>
#include <random>

#include "gamedata/stat_reader.h"

namespace rw::sim {
namespace {

constexpr int kPlayersPerTeam = 20;

std::string Clock(int seconds) {
  const int m = seconds / 60, s = seconds % 60;
  return (m < 10 ? "0" : "") + std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::string PlayerName(const std::string& team, int slot) {
  return team + " Player " + std::to_string(slot + 1);
}

const char* Position(int slot) {
  static const char* const kPositions[] = {"C", "LW", "RW", "D", "D"};
  return slot >= 18 ? "G" : kPositions[slot % 5];
}

}  // namespace

GameTables LeagueGameTables(const std::string& home, const std::string& away, std::uint64_t seed) {
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 1);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string teams[2] = {home, away};
  GameTables t;

  TCellTable& roster = t[0];
  roster.ColCount(6);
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
      for (int c = 3; c < 6; ++c) roster.SetCell(c, row, std::to_string(60 + teamRng() % 40));

      const bool goalie = slot >= 18;
      players.SetCell(0, row, name);
      players.SetCell(1, row, teams[team]);
      players.SetCell(2, row, Position(slot));
      players.SetCell(3, row, Clock(goalie ? (slot == 18 ? 3600 : 0) : pick(600, 1500)));
      players.SetCell(4, row, std::to_string(goalie ? 0 : pick(0, 6) / 4));
      players.SetCell(5, row, std::to_string(goalie ? 0 : pick(0, 5) / 3));
      players.SetCell(6, row, std::to_string(2 * (pick(0, 9) / 7)));
      players.SetCell(7, row, std::to_string(goalie ? 0 : pick(-2, 2)));
      players.SetCell(8, row, goalie ? std::to_string(pick(0, 4)) : std::to_string(pick(0, 9) / 8));
      players.SetCell(9, row, std::to_string(pick(0, 19) / 18));
      players.SetCell(10, row, std::to_string(goalie ? pick(15, 40) : pick(0, 6)));
      players.SetCell(11, row, std::to_string(goalie ? 0 : pick(0, 5)));
      players.SetCell(12, row, std::to_string(1000 + 37 * slot + 400 * team));
    }
  }

  TCellTable& stats = t[2];
  stats.ColCount(17);
  stats.RowCount(3);
  for (int c = 0; c < 17; ++c) stats.SetCell(c, 0, kTeamStatTitles[static_cast<std::size_t>(c)]);
  stats.SetCell(0, 1, "Home");
  stats.SetCell(0, 2, "Away");
  int goals[2] = {0, 0};
  for (int team = 0; team < 2; ++team) {
    const int row = 1 + team;
    int byPeriod[3];
    for (int& g : byPeriod) g = pick(0, 3);
    goals[team] = byPeriod[0] + byPeriod[1] + byPeriod[2];
    stats.SetCell(1, row, teams[team]);
    stats.SetCell(2, row, std::to_string(goals[team]));
    stats.SetCell(3, row, std::to_string(pick(18, 45)));
    stats.SetCell(4, row, std::to_string(pick(0, 9) / 8));
    stats.SetCell(5, row, std::to_string(pick(0, 5)));
    stats.SetCell(6, row, std::to_string(pick(2, 15)));
    stats.SetCell(7, row, std::to_string(pick(0, 3)));
    stats.SetCell(8, row, std::to_string(pick(15, 40)));
    stats.SetCell(9, row, std::to_string(pick(5, 30)));
    stats.SetCell(10, row, std::to_string(pick(1, 8)));
    stats.SetCell(11, row, std::to_string(pick(0, 9) / 8));
    for (int p = 0; p < 3; ++p) stats.SetCell(12 + p, row, std::to_string(byPeriod[p]));
    stats.SetCell(15, row, "0");
    stats.SetCell(16, row, std::to_string(pick(0, 3)) + "/" + std::to_string(pick(2, 7)));
  }

  TCellTable& summary = t[3];
  summary.ColCount(6);
  const char* const summaryTitles[] = {"Period", "Time", "Goal/Penalty", "Team", "Player Name", "Note"};
  for (int c = 0; c < 6; ++c) summary.SetCell(c, 0, summaryTitles[c]);
  (void)summary.ColWidths(4, 100);
  (void)summary.ColWidths(5, 100);
  const int events = goals[0] + goals[1] + pick(2, 8);
  summary.RowCount(events + 1);
  int elapsed = 0;
  static const char* const kPeriods[] = {"1st", "2nd", "3rd"};
  for (int e = 1; e <= events; ++e) {
    elapsed = std::min(3599, elapsed + pick(30, 3600 / (events + 1) * 2));
    const int team = pick(0, 1);
    const bool goal = e <= goals[0] + goals[1] && pick(0, 2) > 0;
    summary.SetCell(0, e, kPeriods[elapsed / 1200]);
    summary.SetCell(1, e, Clock(elapsed % 1200));
    summary.SetCell(2, e, goal ? "Goal" : "Penalty");
    summary.SetCell(3, e, teams[team]);
    summary.SetCell(4, e, PlayerName(teams[team], pick(0, 17)));
    summary.SetCell(5, e, goal ? (pick(0, 3) == 0 ? "PP" : "") : "Minor (2 min)");
  }

  TCellTable& rules = t[4];
  rules.ColCount(6);
  rules.RowCount(2);
  const char* const ruleTitles[] = {"Skill Level", "Injury",   "Hero Rating",
                                    "Penalties",   "Fighting", "Period Length"};
  const char* const ruleValues[] = {"All-Star", "On", "Off", "On", "Off", "20"};
  for (int c = 0; c < 6; ++c) {
    rules.SetCell(c, 0, ruleTitles[c]);
    rules.SetCell(c, 1, ruleValues[c]);
  }
  return t;
}

LocalDateTime ShiftMinutes(const LocalDateTime& t, int minutes) {
  return FromOleDate(ToOleDate(t) + minutes / (24.0 * 60.0));
}

LogContents LeagueLog(const GameTables& tables, const std::string& user, const std::string& home,
                      const std::string& away, const LocalDateTime& gameEnd, int writeDelaySeconds) {
  LogContents c;
  c.GameEndAt = ToOleDate(gameEnd);
  c.WrittenAt = c.GameEndAt + writeDelaySeconds / 86'400.0;
  c.User = user;
  c.HomeAbbr = home;
  c.AwayAbbr = away;
  c.LogName = LogFileName(user, home, away, gameEnd);
  for (std::size_t k = 0; k < tables.size(); ++k) c.Streams[k] = tables[k].SaveCells();
  return c;
}

}  // namespace rw::sim
