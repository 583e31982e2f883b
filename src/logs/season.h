#pragma once
// A season from a league's folder of logs: one record per game (teams, final score, how it
// ended, each team's and player's line, and the evidence: both logs paired and clean, a pair
// with cheats, one player's log only, or a damaged log), the standings and the leaders. Texts
// stay in the text code page; whoever shows them converts them.
//
// Counting rules: a win earns PointsRule::win, a loss in overtime or a shootout
// PointsRule::overtimeLoss, a loss in regulation PointsRule::loss. A shootout's winner is
// credited one goal on top of the team statistics (which hold none of the shootout's goals), as
// leagues show such a score. Standings order: points, wins, goal difference, goals for, then the
// team's abbreviation. Leaders: by the value, then fewer games played, then name and team.
// Goalies: by save percentage among those with at least the minimum games, then more shots
// against. A player is known by his name and team as the logs give them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/result.h"
#include "logs/log_check.h"
#include "logs/log_folder.h"

namespace rw {

enum class GameEvidence { Verified, Disputed, OneLog, Damaged };
enum class GameEnd { Regulation, Overtime, Shootout };

const char* EvidenceName(GameEvidence e);  // "verified", "disputed", "one log", "damaged"
const char* GameEndName(GameEnd e);        // "", "OT", "SO"

struct TeamLine {
  std::string team;
  bool known = false;  // the team statistics held the team's goals
  int goals = 0, shots = 0;
  std::vector<int> goalsByPeriod;                          // GP1, GP2, GP3, GOT as far as present
  std::vector<std::pair<std::string, std::string>> stats;  // every column: title, text
};

struct PlayerLine {
  std::string name, team;
  bool goalie = false;
  int seconds = 0, goals = 0, assists = 0, pim = 0, plusMinus = 0, shots = 0, hits = 0;
  int goalsAgainst = 0, shotsAgainst = 0;  // goalies
  bool Played() const { return seconds > 0; }
};

// One goal or penalty of the summary, in game order.
struct GameEvent {
  std::string period, time, kind, team, player, note;
  bool goal = false;
  int homeScore = 0, awayScore = 0;  // the running score after it
  int clockSeconds = -1;             // seconds since the start of the game; -1 in a shootout
};

// What a game's log tells, read from its tables by the tables' own titles.
struct GameSheet {
  TeamLine home, away;
  GameEnd end = GameEnd::Regulation;
  int shootoutHome = 0, shootoutAway = 0;  // shootout goals
  std::vector<PlayerLine> players;
  std::vector<GameEvent> events;
};
GameSheet ReadGameSheet(const LogTableSet& tables);

struct SeasonGame {
  std::string home, away;
  double gameEndAt = 0;  // the first log's, local time of its player
  bool scoreKnown = false, decided = false;
  int homeGoals = 0, awayGoals = 0;  // final, with a shootout's winner credited one goal
  GameEnd end = GameEnd::Regulation;
  GameEvidence evidence = GameEvidence::OneLog;
  std::string evidenceText;               // the check's verdict, or why there is one log only
  std::vector<std::string> cheatColumns;  // disputed: the columns that differ ("Players: Goal")
  std::vector<std::string> logs;          // the game's logs (paths)
  std::vector<std::string> users;         // their users
  std::vector<std::string> copies;        // copies of these logs, counted once
  bool counted = false;
  std::string page;                 // the game page's file name
  std::vector<PlayerLine> players;  // kept only when asked (SeasonOptions::keepLines)
  TeamLine homeLine, awayLine;
};

struct Standing {
  std::string team;
  int gp = 0, w = 0, l = 0, otl = 0, pts = 0, gf = 0, ga = 0;
  int Diff() const { return gf - ga; }
};

struct PlayerTotals {
  std::string name, team;
  bool goalie = false;
  int gp = 0, goals = 0, assists = 0, pim = 0, plusMinus = 0, shots = 0;
  int goalsAgainst = 0, shotsAgainst = 0;
  int Points() const { return goals + assists; }
  double SavePct() const {
    return shotsAgainst > 0 ? static_cast<double>(shotsAgainst - goalsAgainst) / shotsAgainst : 0.0;
  }
};

struct UnreadableLog {
  std::string path, reason;
};

struct PointsRule {
  int win = 2, overtimeLoss = 1, loss = 0;
};

struct SeasonOptions {
  PointsRule points;
  bool countAll = false;  // count every game with a known score, not only verified ones
  int minGoalieGames = 1;
  bool keepLines = false;  // keep each game's player lines in the model
  TextEncoding text;
  // Progress of a long folder: the stage ("reading", "checking"), done and total.
  std::function<void(const char* stage, std::size_t done, std::size_t total)> progress;
  // Each readable log as it is first read, before pairing: its game as far as the log alone
  // tells (no evidence yet) and its sheet. Given this, a log that stays alone is not read a
  // second time unless its lines are needed (countAll, keepLines): onGame then sees its
  // outline (teams' lines without columns, how it ended; no players, no events).
  std::function<void(const SeasonGame&, const GameSheet&)> onFirstRead;
  // Each game once its logs are read: the record, the sheet of its (first) log, the check of a pair.
  std::function<void(const SeasonGame&, const GameSheet&, const LogCheckResult*)> onGame;
};

struct Season {
  std::vector<SeasonGame> games;  // by game end, then log path
  std::vector<Standing> standings;
  std::vector<PlayerTotals> players;  // by team, then name
  std::vector<UnreadableLog> unreadable;
  std::size_t logCount = 0, damagedLogs = 0;
  PointsRule points;
  int minGoalieGames = 1;
  bool countAll = false;
};

// Fails (NotFound) on a folder without a ".log" entry, and when the folder cannot be listed.
Result<Season> BuildSeason(const std::string& folder, const SeasonOptions& options);

enum class LeaderCategory { Goals, Assists, Points, PlusMinus, Pim, Shots, SavePct };
const char* LeaderCategoryName(LeaderCategory c);  // "Goals", ... "Save %"
inline constexpr LeaderCategory kLeaderCategories[] = {
    LeaderCategory::Goals, LeaderCategory::Assists, LeaderCategory::Points, LeaderCategory::PlusMinus,
    LeaderCategory::Pim,   LeaderCategory::Shots,   LeaderCategory::SavePct};

// The players of a category in leader order, at most `limit` (0: all).
std::vector<const PlayerTotals*> Leaders(const Season& season, LeaderCategory c, std::size_t limit = 0);

// The page file name of a game: "game-" and the first log's name, made safe.
std::string GamePageName(const std::string& logPath);
std::string TeamPageName(const std::string& team);

}  // namespace rw
