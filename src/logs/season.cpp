/*
 * Builds a season from a folder of logs: game records, standings, player totals and leader lists.
 * BuildSeason lists the folder, and SeasonReading reads each log once. While reading, it sets
 * aside copies of a log already read (same user, teams, both stored dates and a digest of the
 * cells) and can hand each log to onFirstRead. AddGames then pairs the logs, checks each pair with
 * CheckPairedLogs and judges the evidence for paired, lone and damaged logs. Each game goes with
 * its GameSheet to SeasonBuilder, which settles the score, counts decided games and sorts
 * everything in Finish. ReadGameSheet takes team lines from tables[2], player lines from tables[1]
 * and events from tables[3].
 */
#include "logs/season.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "common/datetime.h"
#include "common/paths.h"

namespace rw {
namespace {

// A table's column titles (its first row), read once and then looked up by text.
class Titles {
 public:
  // The views point into the table's cells, so a Titles must not outlive the table it was built
  // from.
  explicit Titles(const TCellTable& t) {
    for (std::int32_t c = 0; c < t.ColCount(); ++c) titles_.push_back(t.CellView(c, 0));
  }
  // Returns the index of the first column whose title matches exactly, or -1; callers pass -1 on
  // to Cell or ForEachRow, where it yields empty text.
  int Of(std::string_view title) const {
    const auto it = std::find(titles_.begin(), titles_.end(), title);
    return it == titles_.end() ? -1 : static_cast<int>(it - titles_.begin());
  }
  std::string_view operator[](std::size_t c) const { return titles_[c]; }

 private:
  std::vector<std::string_view> titles_;
};

// Leading spaces and one '+' are allowed, but nothing may follow the number: " +12" gives 12,
// while "12 ", "" and "1a" fail. On failure the value may already have been changed.
bool ParseInt(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

int IntOr0(std::string_view text) {
  int v = 0;
  return ParseInt(text, v) ? v : 0;
}

// "MM:SS" (minutes may run past 59) as seconds; -1 when it is not a clock.
int ClockSeconds(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return -1;
  int m = 0, s = 0;
  if (!ParseInt(text.substr(0, colon), m) || !ParseInt(text.substr(colon + 1), s) || m < 0 || s < 0 || s > 59)
    return -1;
  return m * 60 + s;
}

std::string Cell(const TCellTable& t, int col, std::int32_t row) {
  return col < 0 ? std::string() : std::string(t.CellView(col, row));
}

// Row 1 is read as the home team and row 2 as the away team; a row past the table's end gives a
// default-constructed line.
TeamLine ReadTeamLine(const TCellTable& t, const Titles& titles, std::int32_t row) {
  TeamLine line;
  if (row >= t.RowCount()) return line;
  line.team = Cell(t, titles.Of("Team"), row);
  const int goal = titles.Of("Goal");
  // The score counts as known only when a Goal column exists, its cell parses as a whole integer
  // and the team name is not empty.
  line.known = goal >= 0 && ParseInt(t.CellView(goal, row), line.goals) && !line.team.empty();
  line.shots = IntOr0(Cell(t, titles.Of("Shot"), row));
  // Only the period columns that exist are pushed, in this order, so when all four are present,
  // index 3 holds the overtime goals that ReadGameSheet checks.
  for (const char* p : {"GP1", "GP2", "GP3", "GOT"}) {
    const int c = titles.Of(p);
    if (c >= 0) line.goalsByPeriod.push_back(IntOr0(t.CellView(c, row)));
  }
  // Column 0 is left out; every other column is kept as a title and text pair for the game's page.
  for (std::int32_t c = 1; c < t.ColCount(); ++c)
    line.stats.emplace_back(titles[static_cast<std::size_t>(c)], t.CellView(c, row));
  return line;
}

// A kind matches when it is one of the four words, alone or followed by a space: "PPG" and "GOAL
// 2" match, "GOALIE" does not.
bool IsGoalKind(std::string_view kind) {
  for (const char* k : {"GOAL", "PPG", "SHG", "ENG"}) {
    const std::string_view key(k);
    if (kind.substr(0, key.size()) == key && (kind.size() == key.size() || kind[key.size()] == ' '))
      return true;
  }
  return false;
}

// Seconds since the game's start of a summary row's period ("1" to "3", "1OT", ...) and time.
int GameClock(std::string_view period, std::string_view time) {
  // Periods 1 to 3 take 1200 seconds each, and each overtime takes 300 counted from 3600: period
  // "2" at "05:30" gives 1530, and "2OT" at "01:00" gives 3960.
  const int inPeriod = ClockSeconds(time);
  if (inPeriod < 0) return -1;
  int p = 0;
  if (ParseInt(period, p) && p >= 1 && p <= 3) return (p - 1) * 1200 + inPeriod;
  if (period.size() > 2 && period.substr(period.size() - 2) == "OT" &&
      ParseInt(period.substr(0, period.size() - 2), p) && p >= 1 && p < 1000)
    return 3600 + (p - 1) * 300 + inPeriod;
  return -1;
}

}  // namespace

const char* EvidenceName(GameEvidence e) {
  switch (e) {
    case GameEvidence::Verified:
      return "verified";
    case GameEvidence::Disputed:
      return "disputed";
    case GameEvidence::OneLog:
      return "one log";
    case GameEvidence::Damaged:
      return "damaged";
  }
  // The fallback return is reached only by a value that names no enumerator, and it gives an empty
  // name.
  return "";
}

const char* GameEndName(GameEnd e) {
  // Regulation, or any other value, gives an empty suffix.
  return e == GameEnd::Overtime ? "OT" : e == GameEnd::Shootout ? "SO" : "";
}

const char* LeaderCategoryName(LeaderCategory c) {
  switch (c) {
    case LeaderCategory::Goals:
      return "Goals";
    case LeaderCategory::Assists:
      return "Assists";
    case LeaderCategory::Points:
      return "Points";
    case LeaderCategory::PlusMinus:
      return "+/-";
    case LeaderCategory::Pim:
      return "PIM";
    case LeaderCategory::Shots:
      return "Shots";
    case LeaderCategory::SavePct:
      return "Save %";
  }
  return "";
}

namespace {

// Visits the rows below a table's titles that hold a cell in any of the chosen columns, in
// order, with those columns' texts (empty where a row has none or a column is missing): one
// pass over the stored cells instead of a look-up per cell.
template <std::size_t N, typename F>
void ForEachRow(const TCellTable& t, const std::array<int, N>& columns, F&& f) {
  // The views refer to the table's storage, so they stay valid while the callback runs.
  std::array<std::string_view, N> cells{};
  std::int32_t current = -1;
  bool any = false;
  auto flush = [&] {
    if (any) f(cells);
    cells = {};
    any = false;
  };
  // A row is handed on when the visit reaches a cell of another row number, and the last row after
  // the visit ends; row 0 (the titles) and rows from RowCount on are skipped.
  t.ForEachCell([&](std::int32_t col, std::int32_t row, std::string_view text) {
    if (row == 0 || row >= t.RowCount()) return;
    if (row != current) {
      flush();
      current = row;
    }
    for (std::size_t i = 0; i < N; ++i) {
      // When several entries of columns name the same column, each of them receives the text.
      if (columns[i] == col) {
        cells[i] = text;
        any = true;
      }
    }
  });
  flush();
}

std::vector<PlayerLine> ReadPlayerLines(const TCellTable& p) {
  const Titles t(p);
  // These are the positions in columns and in the texts handed to the callback.
  enum { kName, kTeam, kPos, kTime, kGoal, kAsst, kPims, kPm, kGa, kShots, kHits };
  const std::array<int, 11> columns = {t.Of("Player Name"), t.Of("Team"),     t.Of("Pos"),  t.Of("Time"),
                                       t.Of("Goal"),        t.Of("Asst"),     t.Of("PIMS"), t.Of("+/-"),
                                       t.Of("PPG/GA"),      t.Of("Shoot/SA"), t.Of("Hits")};
  std::vector<PlayerLine> lines;
  ForEachRow(p, columns, [&](const std::array<std::string_view, 11>& c) {
    if (c[kName].empty()) return;
    PlayerLine l;
    l.name = c[kName];
    l.team = c[kTeam];
    // The Shoot/SA column is shared: a goalie's cell counts as shots against, a skater's as shots.
    // Only goalies read PPG/GA, as goals against.
    l.goalie = c[kPos] == "Goalie" || c[kPos] == "G";
    // A time that is not a clock counts as 0 seconds.
    l.seconds = std::max(0, ClockSeconds(c[kTime]));
    l.assists = IntOr0(c[kAsst]);
    l.pim = IntOr0(c[kPims]);
    if (l.goalie) {
      l.goalsAgainst = IntOr0(c[kGa]);
      l.shotsAgainst = IntOr0(c[kShots]);
    } else {
      l.goals = IntOr0(c[kGoal]);
      l.plusMinus = IntOr0(c[kPm]);
      l.shots = IntOr0(c[kShots]);
      l.hits = IntOr0(c[kHits]);
    }
    lines.push_back(std::move(l));
  });
  return lines;
}

// The summary's goals and penalties with the running score; sets how the game ended as far as
// the summary tells (a shootout, or a period named overtime).
void ReadEvents(const TCellTable& s, GameSheet& sheet, bool& overtime) {
  const Titles t(s);
  // Without a Period column the summary gives no events and leaves overtime and the end unchanged.
  if (t.Of("Period") < 0) return;
  const std::array<int, 6> columns = {t.Of("Period"), t.Of("Time"),        t.Of("Goal/Penalty"),
                                      t.Of("Team"),   t.Of("Player Name"), t.Of("Note")};
  int score[2] = {0, 0};
  ForEachRow(s, columns, [&](const std::array<std::string_view, 6>& c) {
    GameEvent e{std::string(c[0]), std::string(c[1]), std::string(c[2]),
                std::string(c[3]), std::string(c[4]), std::string(c[5])};
    // Rows with neither a period nor a kind are skipped.
    if (e.period.empty() && e.kind.empty()) return;
    const bool shootout = e.period == "Shootout";
    // Any period longer than two characters that ends in "OT" marks overtime, whether or not a
    // goal was scored in it.
    if (e.period.size() > 2 && e.period.substr(e.period.size() - 2) == "OT") overtime = true;
    e.goal = IsGoalKind(e.kind);
    // The side is 0 for home, 1 for away, and -1 for a team that matches neither; a -1 goal
    // changes no score.
    const int side = e.team == sheet.home.team ? 0 : e.team == sheet.away.team ? 1 : -1;
    if (e.goal && side >= 0) {
      ++score[side];
      // A shootout goal raises both the running score and its side's shootout tally.
      if (shootout) ++(side == 0 ? sheet.shootoutHome : sheet.shootoutAway);
    }
    e.homeScore = score[0];
    e.awayScore = score[1];
    e.clockSeconds = shootout ? -1 : GameClock(e.period, e.time);
    if (shootout) sheet.end = GameEnd::Shootout;
    sheet.events.push_back(std::move(e));
  });
}

}  // namespace

GameSheet ReadGameSheet(const LogTableSet& tables) {
  GameSheet sheet;
  const TCellTable& stats = tables[2];
  const Titles teamTitles(stats);
  sheet.home = ReadTeamLine(stats, teamTitles, 1);
  sheet.away = ReadTeamLine(stats, teamTitles, 2);
  sheet.players = ReadPlayerLines(tables[1]);
  bool overtime = false;
  ReadEvents(tables[3], sheet, overtime);
  // Overtime is taken from an overtime period in the summary or from goals in the fourth period
  // column, but a shootout found in the summary takes precedence.
  if (sheet.end != GameEnd::Shootout &&
      (overtime || (sheet.home.goalsByPeriod.size() > 3 &&
                    sheet.home.goalsByPeriod[3] + sheet.away.goalsByPeriod[3] > 0)))
    sheet.end = GameEnd::Overtime;
  return sheet;
}

namespace {

// Letters, digits, "-" and "_" as they are, every other byte as "~" and two hex digits: two
// names that differ still give two file names, on any file system and in a link.
std::string PageSafe(std::string_view name) {
  static const char* const hex = "0123456789abcdef";
  std::string safe;
  for (const unsigned char c : name) {
    // '~' itself is escaped, so each output maps back to one name: "A b" becomes "A~20b", and a
    // byte 0xE9 becomes "~e9".
    if (c < 128 && (std::isalnum(c) || c == '-' || c == '_')) {
      safe += static_cast<char>(c);
    } else {
      safe += '~';
      safe += hex[c >> 4];
      safe += hex[c & 15];
    }
  }
  return safe;
}

}  // namespace

std::string GamePageName(const std::string& logPath) {
  std::string name = FileNameOf(logPath);
  // Only a trailing ".log" after at least one character is removed: "x.log" gives "game-x.html",
  // while a name that is just ".log" keeps it.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".log") name.resize(name.size() - 4);
  return "game-" + PageSafe(name) + ".html";
}

std::string TeamPageName(const std::string& team) {
  return "team-" + PageSafe(team) + ".html";
}

namespace {

// A copied log: the same user's log of the same game, whole, cell for cell.
struct CopyKey {
  std::string user, home, away;
  double writtenAt, gameEndAt;
  std::uint64_t content;
  // The dates are doubles compared exactly, so two logs are copies only when both stored dates are
  // equal.
  bool operator<(const CopyKey& o) const {
    return std::tie(user, home, away, writtenAt, gameEndAt, content) <
           std::tie(o.user, o.home, o.away, o.writtenAt, o.gameEndAt, o.content);
  }
};

std::uint64_t Digest(const ContentFingerprint& f) {
  // The order in which ForEach visits places changes the result, and the cell count is folded in
  // last.
  std::uint64_t h = 1469598103934665603ull;
  f.ForEach([&](std::uint64_t place, std::uint32_t hash) {
    h = (h ^ place) * 1099511628211ull;
    h = (h ^ hash) * 1099511628211ull;
  });
  return h ^ f.Cells();
}

// The check's report is not shown here: only its counters and differences are used.
class ReportLocale : public ILocale {
 public:
  char DecimalSeparator() override { return '.'; }
  std::string FormatDateTime(const LocalDateTime& t) override { return PlainDateTimeText(t); }
};

// Holds references to the options and the season. Games are pushed into the season as they are
// added, while standings and player totals stay in maps until Finish moves them over, so Finish
// must follow the last AddGame.
class SeasonBuilder {
 public:
  SeasonBuilder(const SeasonOptions& o, Season& s) : o_(o), s_(s) {}

  // What a game's sheet says of it: its teams, lines, score and end, and its page's name.
  static void Settle(SeasonGame& g, const GameSheet& sheet) {
    // A team name from the sheet replaces the header's abbreviation, which stays when the sheet
    // has none.
    g.home = sheet.home.team.empty() ? g.home : sheet.home.team;
    g.away = sheet.away.team.empty() ? g.away : sheet.away.team;
    g.homeLine = sheet.home;
    g.awayLine = sheet.away;
    g.end = sheet.end;
    g.scoreKnown = sheet.home.known && sheet.away.known;
    if (g.scoreKnown) {
      g.homeGoals = sheet.home.goals;
      g.awayGoals = sheet.away.goals;
      // A tied game with a shootout gives the shootout winner one more goal: 2-2 with shootout
      // goals 3-1 becomes 3-2 for home. Equal shootout tallies leave the tie, so the game is not
      // decided.
      if (g.homeGoals == g.awayGoals && sheet.end == GameEnd::Shootout &&
          sheet.shootoutHome != sheet.shootoutAway)
        ++(sheet.shootoutHome > sheet.shootoutAway ? g.homeGoals : g.awayGoals);
      g.decided = g.homeGoals != g.awayGoals;
    }
    g.page = GamePageName(g.logs.front());
  }

  void AddGame(SeasonGame g, const GameSheet& sheet, const LogCheckResult* check) {
    Settle(g, sheet);
    // Only decided games count, and of those only verified ones unless countAll is set.
    g.counted = g.decided && (g.evidence == GameEvidence::Verified || o_.countAll);
    if (g.counted) Count(g, sheet);
    if (o_.keepLines) g.players = sheet.players;
    // The callback still sees the team lines' column stats, which are dropped right after it.
    if (o_.onGame) o_.onGame(g, sheet, check);
    g.homeLine.stats.clear();  // kept only for the moment of the page
    g.awayLine.stats.clear();
    s_.games.push_back(std::move(g));
  }

  void Finish() {
    for (auto& [team, st] : standings_) s_.standings.push_back(st);
    // Standings sort by points, then wins, goal difference and goals for, all descending, with the
    // team name ascending for ties.
    std::sort(s_.standings.begin(), s_.standings.end(), [](const Standing& a, const Standing& b) {
      return std::make_tuple(-a.pts, -a.w, -a.Diff(), -a.gf, a.team) <
             std::make_tuple(-b.pts, -b.w, -b.Diff(), -b.gf, b.team);
    });
    // Player totals follow the map's order: by team, then by name.
    for (auto& [key, p] : players_) s_.players.push_back(std::move(p));
    // Games sort by end time, then by their first log's path; the stable sort keeps the adding
    // order for games equal in both.
    std::stable_sort(s_.games.begin(), s_.games.end(), [](const SeasonGame& a, const SeasonGame& b) {
      return std::tie(a.gameEndAt, a.logs.front()) < std::tie(b.gameEndAt, b.logs.front());
    });
  }

 private:
  void Count(const SeasonGame& g, const GameSheet& sheet) {
    // Only decided games reach here, so one side wins. The other side takes a loss in regulation,
    // or an overtime loss for any other end.
    const bool homeWon = g.homeGoals > g.awayGoals;
    for (const auto& [team, gf, ga, won] : {std::tuple{g.home, g.homeGoals, g.awayGoals, homeWon},
                                            std::tuple{g.away, g.awayGoals, g.homeGoals, !homeWon}}) {
      Standing& st = standings_[team];
      st.team = team;
      ++st.gp;
      st.gf += gf;
      st.ga += ga;
      if (won) {
        ++st.w;
        st.pts += s_.points.win;
      } else if (g.end != GameEnd::Regulation) {
        ++st.otl;
        st.pts += s_.points.overtimeLoss;
      } else {
        ++st.l;
        st.pts += s_.points.loss;
      }
    }
    for (const PlayerLine& l : sheet.players) {
      if (!l.Played()) continue;
      // Players are keyed by team and name, so the same name on two teams gives two totals.
      PlayerTotals& t = players_[{l.team, l.name}];
      t.name = l.name;
      t.team = l.team;
      // A player stays marked as a goalie once any counted game lists him as one.
      t.goalie = t.goalie || l.goalie;
      ++t.gp;
      t.goals += l.goals;
      t.assists += l.assists;
      t.pim += l.pim;
      t.plusMinus += l.plusMinus;
      t.shots += l.shots;
      t.goalsAgainst += l.goalsAgainst;
      t.shotsAgainst += l.shotsAgainst;
    }
  }

  const SeasonOptions& o_;
  Season& s_;
  std::map<std::string, Standing> standings_;
  std::map<std::pair<std::string, std::string>, PlayerTotals> players_;
};

void Tell(const SeasonOptions& o, const char* stage, std::size_t done, std::size_t total) {
  if (o.progress) o.progress(stage, done, total);
}

// A game's record as far as its logs and their order say; the builder fills in the rest.
SeasonGame GameOf(const std::vector<PairingEntry>& logs,
                  const std::vector<std::vector<std::string>>& copiesOf,
                  std::initializer_list<std::size_t> members) {
  SeasonGame g;
  // Teams and end time come from the first member's header; paths, users and copies come from
  // every member, in order.
  const TLogHeader& h = logs[*members.begin()].header;
  g.home = h.HomeAbbr;
  g.away = h.AwayAbbr;
  g.gameEndAt = h.GameEndAt;
  for (const std::size_t m : members) {
    g.logs.push_back(logs[m].path);
    g.users.push_back(logs[m].header.User);
    for (const auto& c : copiesOf[m]) g.copies.push_back(c);
  }
  return g;
}

// The evidence of a checked pair.
void JudgePair(const LogCheckResult& r, SeasonGame& g) {
  // Any cheat makes the game disputed, with one entry per differing column named by its table;
  // d.table is used as an index into the five names.
  if (r.cheats > 0) {
    g.evidence = GameEvidence::Disputed;
    g.evidenceText = "ALARM CHEATS!!!!";
    static const char* const kTableNames[kLogTableCount] = {"Roster", "Players", "Teams", "Summary", "Rules"};
    for (const ColumnDifference& d : r.differences)
      g.cheatColumns.push_back(std::string(kTableNames[d.table]) + ": " + d.title);
  } else if (r.verdict == LogCheckVerdict::NoCheats && r.outcome == LogCheckOutcome::Report) {
    g.evidence = GameEvidence::Verified;
    g.evidenceText = "NO CHEATS!";
    if (r.warnings + r.errors > 0)
      g.evidenceText +=
          " (" + std::to_string(r.warnings) + " warnings, " + std::to_string(r.errors) + " errors)";
  } else {
    g.evidence = GameEvidence::Disputed;
    g.evidenceText = "the check was refused: " + r.refusal;
  }
}

// A team's line and how the game ended, without the columns, players and events: what a game
// needs once its page is drawn and its lines are not counted.
GameSheet Outline(const GameSheet& sheet) {
  GameSheet o;
  o.home = sheet.home;
  o.away = sheet.away;
  o.home.stats.clear();
  o.away.stats.clear();
  o.end = sheet.end;
  o.shootoutHome = sheet.shootoutHome;
  o.shootoutAway = sheet.shootoutAway;
  return o;
}

// Reads a folder's logs once for pairing (and, for a report, once more for each pair's check
// and for each game whose player lines count), and hands every game to the builder.
class SeasonReading {
 public:
  SeasonReading(const SeasonOptions& o, Season& s) : o_(o), s_(s), builder_(o, s) {}

  void ReadAll(const std::vector<LogFolderEntry>& listed) {
    std::map<CopyKey, std::size_t> seen;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      // Progress is told at 0, every 500 logs, and once at the end.
      if (i % 500 == 0) Tell(o_, "reading", i, listed.size());
      bool copy = false;
      // The callback runs while the log's tables are loaded, which is when copies are detected and
      // FirstLook can read them.
      PairingEntry e = ReadPairingEntry(listed[i], [&](const PairingEntry& read, const LogTableSet& tables) {
        copy = IsCopy(read, seen);
        if (!copy) FirstLook(read, tables);
      });
      // A copy gets no slot in logs_ or copiesOf_, which stay parallel by index.
      if (copy) continue;
      logs_.push_back(std::move(e));
      copiesOf_.emplace_back();
    }
    Tell(o_, "reading", listed.size(), listed.size());
  }

  void AddGames() {
    const Pairing pairing = PairLogs(logs_);
    // Each pair and each unpaired log counts as one step of the progress total.
    work_ = pairing.pairs.size() + pairing.unpaired.size();
    for (const LogPair& pair : pairing.pairs) AddPair(pair);
    // A damaged log that is the only other log of an unpaired game belongs to that game.
    std::vector<bool> claimed(logs_.size(), false), joined(logs_.size(), false);
    for (const UnpairedLog& u : pairing.unpaired) {
      // A damaged log that an unpaired log names as its closest partner is shown with that game
      // instead of alone.
      if (u.reason == UnpairedReason::PartnerDamaged) claimed[u.closest] = true;
    }
    for (const UnpairedLog& u : pairing.unpaired) AddUnpaired(u, claimed, joined);
    Tell(o_, "checking", work_, work_);
    builder_.Finish();
  }

 private:
  // A copy of a log read before is named with the game it copies and read no further.
  bool IsCopy(const PairingEntry& e, std::map<CopyKey, std::size_t>& seen) {
    // Damaged logs are never treated as copies, so each keeps its own entry.
    if (e.Damaged()) return false;
    const CopyKey key{e.header.User,      e.header.HomeAbbr,  e.header.AwayAbbr,
                      e.header.WrittenAt, e.header.GameEndAt, Digest(e.content)};
    // logs_.size() is the index the log will take, because ReadAll pushes it right after a false
    // return.
    const auto [it, fresh] = seen.emplace(key, logs_.size());
    if (!fresh) copiesOf_[it->second].push_back(e.path);
    return !fresh;
  }

  // While a log's tables are at hand: its outline, and its page as far as pairing cannot change it.
  void FirstLook(const PairingEntry& e, const LogTableSet& tables) {
    if (!o_.onFirstRead) return;
    const GameSheet sheet = ReadGameSheet(tables);
    // The outline is stored at the index the log will take in logs_; logs skipped as copies leave
    // no slot.
    outlines_.resize(logs_.size() + 1);
    outlines_.back() = Outline(sheet);
    SeasonGame g;
    g.home = e.header.HomeAbbr;
    g.away = e.header.AwayAbbr;
    g.gameEndAt = e.header.GameEndAt;
    g.logs.push_back(e.path);
    // Settle runs on a one-log record so the callback gets a score and page name before pairing.
    builder_.Settle(g, sheet);
    o_.onFirstRead(g, sheet);
  }

  void Step() {
    // Progress is told every 500 games; AddGames tells the final count.
    if (++done_ % 500 == 0) Tell(o_, "checking", done_, work_);
  }

  void AddPair(const LogPair& pair) {
    Step();
    SilentUi ui;
    ReportLocale locale;
    LogTableSet own, opponent;
    // The check loads both logs into own and opponent, and the game's sheet is read from the own
    // log.
    const LogCheckResult r =
        CheckPairedLogs(logs_[pair.own].path, logs_[pair.opponent].path, ui, locale, o_.text, own, opponent);
    SeasonGame g = GameOf(logs_, copiesOf_, {pair.own, pair.opponent});
    JudgePair(r, g);
    builder_.AddGame(std::move(g), ReadGameSheet(own), &r);
  }

  void AddUnpaired(const UnpairedLog& u, const std::vector<bool>& claimed, std::vector<bool>& joined) {
    Step();
    const PairingEntry& log = logs_[u.log];
    if (u.reason == UnpairedReason::Unreadable) {
      // An unreadable log joins no game and is listed with its load error, or with empty text when
      // the load succeeded.
      s_.unreadable.push_back({log.path, log.load ? std::string() : log.load.error().Describe()});
      return;
    }
    // Damaged logs are counted even when they are shown with another game.
    if (u.reason == UnpairedReason::Damaged) ++s_.damagedLogs;
    if (u.reason == UnpairedReason::Damaged && claimed[u.log]) return;  // shown with its game
    // A damaged partner joins only the first unpaired log that names it; any later one is shown
    // alone as a one-log game.
    const bool withDamaged = u.reason == UnpairedReason::PartnerDamaged && !joined[u.closest];
    SeasonGame g =
        withDamaged ? GameOf(logs_, copiesOf_, {u.log, u.closest}) : GameOf(logs_, copiesOf_, {u.log});
    if (withDamaged) joined[u.closest] = true;
    if (u.reason == UnpairedReason::Damaged) {
      g.evidence = GameEvidence::Damaged;
      g.evidenceText = "damaged: " + log.load.error().Describe() + "; shown as far as it loaded";
    } else if (withDamaged) {
      g.evidence = GameEvidence::Damaged;
      g.evidenceText = "the other log is damaged: " + logs_[u.closest].load.error().Describe();
    } else {
      g.evidence = GameEvidence::OneLog;
      g.evidenceText = UnpairedReasonText(u, logs_);
    }
    builder_.AddGame(std::move(g), SheetOf(u.log), nullptr);
  }

  // A lone log's sheet: its outline from the first read while its lines are not needed (a game
  // that is not verified counts only with countAll), else the log read again.
  GameSheet SheetOf(std::size_t log) {
    // The stored outline is used only when pages were drawn on the first read and the lines are
    // neither counted nor kept. Otherwise the log is read again, its result is ignored, and the
    // sheet comes from the tables as the read left them.
    if (o_.onFirstRead && !o_.countAll && !o_.keepLines && log < outlines_.size()) return outlines_[log];
    LogTableSet tables;
    TLogHeader header;
    (void)ReadLogQuietly(logs_[log].path, header, tables);
    return ReadGameSheet(tables);
  }

  const SeasonOptions& o_;
  Season& s_;
  SeasonBuilder builder_;
  std::vector<PairingEntry> logs_;
  std::vector<std::vector<std::string>> copiesOf_;
  std::vector<GameSheet> outlines_;  // by log, when pages are drawn on the first read
  std::size_t work_ = 0, done_ = 0;
};

}  // namespace

Result<Season> BuildSeason(const std::string& folder, const SeasonOptions& options) {
  auto listed = ListLogFolder(folder);
  if (!listed) return listed.error();
  if (listed->empty()) return MakeError(ErrorCode::NotFound, "no log (*.log) in the folder");
  Season season;
  season.points = options.points;
  season.minGoalieGames = options.minGoalieGames;
  season.countAll = options.countAll;
  season.logCount = listed->size();
  SeasonReading reading(options, season);
  reading.ReadAll(*listed);
  // The listing is not used after ReadAll, so its memory is released before the checks.
  listed->clear();
  listed->shrink_to_fit();
  reading.AddGames();
  return season;
}

std::vector<const PlayerTotals*> Leaders(const Season& season, LeaderCategory c, std::size_t limit) {
  std::vector<const PlayerTotals*> list;
  for (const PlayerTotals& p : season.players) {
    // Save percentage lists only goalies with at least minGoalieGames games and at least one shot
    // against; every other category lists only skaters.
    if (c == LeaderCategory::SavePct ? p.goalie && p.gp >= season.minGoalieGames && p.shotsAgainst > 0
                                     : !p.goalie)
      list.push_back(&p);
  }
  auto value = [c](const PlayerTotals& p) -> double {
    switch (c) {
      case LeaderCategory::Goals:
        return p.goals;
      case LeaderCategory::Assists:
        return p.assists;
      case LeaderCategory::Points:
        return p.Points();
      case LeaderCategory::PlusMinus:
        return p.plusMinus;
      case LeaderCategory::Pim:
        return p.pim;
      case LeaderCategory::Shots:
        return p.shots;
      case LeaderCategory::SavePct:
        return p.SavePct();
    }
    return 0;
  };
  // The highest value comes first. Ties go to more shots against for save percentage and to fewer
  // games played otherwise, then to name and team.
  std::stable_sort(list.begin(), list.end(), [&](const PlayerTotals* a, const PlayerTotals* b) {
    const double va = value(*a), vb = value(*b);
    if (va != vb) return va > vb;
    if (c == LeaderCategory::SavePct) {
      if (a->shotsAgainst != b->shotsAgainst) return a->shotsAgainst > b->shotsAgainst;
    } else if (a->gp != b->gp) {
      return a->gp < b->gp;
    }
    return std::tie(a->name, a->team) < std::tie(b->name, b->team);
  });
  // A limit of 0 keeps the whole list.
  if (limit > 0 && list.size() > limit) list.resize(limit);
  return list;
}

}  // namespace rw
