#pragma once
// The comparison of the player's own log with the opponent's: header names and times, record
// counts of four tables, and every column of all five tables. UI-free: messages go through IUi,
// date-times become text through ILocale, and the report comes back as lines with its counters
// so the log-check window, the CLI (exit codes, JSON) and tests read the same result.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/outside.h"
#include "logs/log_format.h"
#include "logs/log_reader.h"
#include "model/cell_table.h"

namespace rw {

// The log-check window's hidden tables, number k holding a log's table k (1 rosters, 2 player
// statistics, 3 team statistics, 4 game summary, 5 rules). They keep the last loaded logs until
// the next check reloads them.
struct LogCheckState {
  TCellTable UserGrid1, UserGrid2, UserGrid3, UserGrid4, UserGrid5;
  TCellTable OppGrid1, OppGrid2, OppGrid3, OppGrid4, OppGrid5;

  LogTables UserGrids() { return {&UserGrid1, &UserGrid2, &UserGrid3, &UserGrid4, &UserGrid5}; }
  LogTables OppGrids() { return {&OppGrid1, &OppGrid2, &OppGrid3, &OppGrid4, &OppGrid5}; }
};

enum class LogCheckOutcome {
  Report,         // both logs loaded (possibly partly) and compared
  MissingFile,    // "File <path> not exist."
  SamePath,       // "Select random files of log."
  ReaderStopped,  // a log's version was wrong or its header unreadable; the reader already told
  TeamsDiffer,    // "You can not check this logs, because teams name not equals."
};

enum class LogCheckVerdict { None, NoCheats, AlarmCheats };

// One record of a column that differs: its row and both logs' texts. The texts are views into
// the loaded tables (LogCheckResult::ownTables, opponentTables), so a result costs the same
// whether the cells are short or a crafted log's megabytes: they stay valid while those tables
// live unchanged (the log-check window's until its next check).
struct CellDifference {
  std::int32_t row = 0;
  std::string_view own, opponent;
};

// A column reported "CHEAT!!! in <title>", with the records that differ.
struct ColumnDifference {
  int table = 0;  // 0-based: rosters, player statistics, team statistics, summary, rules
  std::int32_t column = 0;
  std::string title;  // the own log's row-0 text, as the report names it
  std::vector<CellDifference> rows;
  std::size_t moreRows = 0;  // differing rows beyond kMaxDifferingRows, counted only
};

// Differing rows kept per column, and over all columns of a check; a crafted pair of logs that
// differ everywhere cannot make the result huge. The rest are counted only (moreRows).
inline constexpr std::size_t kMaxDifferingRows = 1000;
inline constexpr std::size_t kMaxDifferingRecords = 100'000;

struct LogCheckResult {
  LogCheckOutcome outcome = LogCheckOutcome::Report;
  std::string refusal;             // the refusal's message text (MissingFile, SamePath, TeamsDiffer)
  std::vector<std::string> lines;  // the report, empty unless outcome is Report
  int warnings = 0, errors = 0, cheats = 0;
  LogCheckVerdict verdict = LogCheckVerdict::None;
  TLogHeader own, opponent;  // as the reader left them
  // What the reader said of each log. A failure with a decoded header (Version set) means the
  // log is damaged: its tables are compared as far as they loaded, and the report shows the
  // differences that follow from the damage.
  Status ownLoad, opponentLoad;
  std::vector<ColumnDifference> differences;  // one per "CHEAT!!! in" line, in report order
  // The tables the differences point into, number k holding each log's table k.
  std::array<const TCellTable*, kLogTableCount> ownTables{}, opponentTables{};

  // Who or what a differing record is about, from the own log's cells (the opponent's where
  // those are empty): the player for rosters and player statistics, "Home"/"Away" for team
  // statistics, period and time for the summary, nothing for the rules.
  std::string Identity(const ColumnDifference& column, const CellDifference& record) const;

  bool OwnDamaged() const { return outcome == LogCheckOutcome::Report && !ownLoad; }
  bool OpponentDamaged() const { return outcome == LogCheckOutcome::Report && !opponentLoad; }
};

// The refusals' message texts (caption "Warning!", warning icon), exactly as players know them.
std::string MissingLogText(const std::string& path);  // "File " + path + " not exist."
inline constexpr char kSameLogText[] = "Select random files of log.";
inline constexpr char kTeamsDifferText[] = "You can not check this logs, because teams name not equals.";

// A line of 70 asterisks between the report's sections.
inline const std::string kLogReportSeparator(70, '*');
// The ending of a column whose records agree: ": " and the Cyrillic capitals O and KA in code
// page 1251, as peers' reports have always shown it.
inline constexpr char kColumnOk[] = ": \xCE\xCA";

// Runs the check on the two paths (system paths) and returns what the report memo shows.
// `text` turns the host's file names into the code page for the name check and the messages,
// so a log keeps passing the check after it travelled between Windows and a UTF-8 host.
LogCheckResult CheckLogs(LogCheckState& state, const std::string& ownPath, const std::string& opponentPath,
                         IUi& ui, ILocale& locale, const TextEncoding& text = {});

// A log already read by EnCoding: its path, header, tables and the reader's result.
struct LogUnderCheck {
  const std::string& path;
  const TLogHeader& header;
  std::array<const TCellTable*, kLogTableCount> tables;
  const Status& load;
};

// The check from its version test on (steps 6 to 9) over two logs read before; for callers
// that read many logs once, such as a league's folder of logs.
LogCheckResult CompareLoadedLogs(const LogUnderCheck& own, const LogUnderCheck& opponent, IUi& ui,
                                 ILocale& locale, const TextEncoding& text = {});

}  // namespace rw
