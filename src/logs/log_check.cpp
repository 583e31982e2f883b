/*
 * Compares a player's game log with the opponent's and builds a text report. CheckLogs refuses
 * missing or identical paths, reads both logs through EnCoding into the state's grids and passes
 * them to CompareLoadedLogs. That stops on a format version other than kLogFormatVersion or on
 * different teams, and otherwise writes header lines, record-count checks and a per-column
 * comparison of every table, counting warnings, errors and cheats and choosing a verdict.
 * Differences keep only row numbers and string views, so the result keeps the table pointers for
 * Identity to label a record later.
 */
#include "logs/log_check.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/datetime.h"
#include "common/files.h"
#include "common/paths.h"
#include "model/runtime.h"

namespace rw {
namespace {

constexpr char kWarningCaption[] = "Warning!";

struct TableNames {
  const char* countOk;
  const char* countError;
  const char* heading;
};

// Indexed by table number; the record-count loop reads only the first four entries, so the null
// texts are never used.
constexpr TableNames kTables[kLogTableCount] = {
    {"Roster check record count : OK", "Error in Roster record count.", "Checking Roster..."},
    {"Players check record count : OK", "Error in Players record count.", "Checking Players..."},
    {"Teams check record count : OK", "Error in Teams record count.", "Checking Teams..."},
    {"Summary check record count : OK", "Error in Summary record count.", "Checking Summary..."},
    {nullptr, nullptr, "Checking Rules..."},  // the rules table has no record count check
};

void HeaderLines(std::vector<std::string>& lines, int& warnings, const TLogHeader& h, const std::string& path,
                 ILocale& locale, const TextEncoding& text) {
  lines.push_back("Log from user: " + h.User);
  lines.push_back("Log origname: " + h.LogName);
  // The name on disk, as TextOfHostName gives it, must equal the stored LogName ignoring ASCII
  // case: "Game1.LOG" matches "game1.log", a renamed file adds a warning.
  if (LowerAscii(text.TextOfHostName(FileNameOf(path))) == LowerAscii(h.LogName)) {
    lines.push_back("Name check: OK");
  } else {
    lines.push_back("Log name check: Warning!!! filename was changed!!!");
    ++warnings;
  }
  lines.push_back("Log was created: " + locale.FormatDateTime(FromOleDate(h.WrittenAt)));
  lines.push_back("Log was saved: " + locale.FormatDateTime(FromOleDate(h.GameEndAt)));
  lines.push_back(kLogReportSeparator);
}

std::string RowIdentity(int table, const TCellTable& own, const TCellTable& opp, std::int32_t row) {
  auto cell = [&](std::int32_t c) {
    const std::string_view v = own.CellView(c, row);
    // Falls back to the opponent's cell when the own one is empty, such as past the end of a
    // shorter own table.
    return std::string(v.empty() ? opp.CellView(c, row) : v);
  };
  switch (table) {
    case 0:  // rosters
    case 1:  // player statistics
    case 2:  // team statistics: "Home" or "Away"
      return cell(0);
    case 3: {  // summary: period and time
      const std::string period = cell(0), time = cell(1);
      // For example, period "2" and time "12:30" give "2 12:30"; with an empty time just "2".
      return period.empty() || time.empty() ? period + time : period + " " + time;
    }
    default:
      return std::string();
  }
}

// One line per column both tables have, over the records both have (row 0, the titles, is not
// compared). Cells are compared in place: the tables are sparse, so this costs nothing for
// the empty area of a crafted size line.
// Only the row and two views are kept of a differing record: its texts stay in the tables.
void ColumnLines(LogCheckResult& result, std::size_t& kept, int table, const TCellTable& own,
                 const TCellTable& opp) {
  // Only columns and rows both tables have are compared; extra rows show only in the record-count
  // lines and extra columns are not compared here.
  const std::int32_t cols = std::min(own.ColCount(), opp.ColCount());
  const std::int32_t rows = std::min(own.RowCount(), opp.RowCount());
  for (std::int32_t c = 0; c < cols; ++c) {
    ColumnDifference diff;
    for (std::int32_t r = 1; r < rows; ++r) {
      const std::string_view a = own.CellView(c, r);
      const std::string_view b = opp.CellView(c, r);
      if (a == b) continue;
      // Two caps: kMaxDifferingRows per column, and kMaxDifferingRecords over the whole check
      // through `kept`, which the caller shares across tables. Beyond either, a row is only
      // counted in moreRows, so a column still counts as a cheat when none of its rows is kept.
      if (diff.rows.size() < kMaxDifferingRows && kept < kMaxDifferingRecords) {
        diff.rows.push_back(CellDifference{r, a, b});
        ++kept;
      } else {
        ++diff.moreRows;
      }
    }
    const std::string title = own.GetCell(c, 0);
    if (diff.rows.empty() && diff.moreRows == 0) {
      result.lines.push_back(title + kColumnOk);
    } else {
      result.lines.push_back("CHEAT!!! in " + title);
      // One cheat per differing column, however many rows differ.
      ++result.cheats;
      diff.table = table;
      diff.column = c;
      diff.title = title;
      result.differences.push_back(std::move(diff));
    }
  }
}

}  // namespace

std::string LogCheckResult::Identity(const ColumnDifference& column, const CellDifference& record) const {
  const auto t = static_cast<std::size_t>(column.table);
  // A result that ended before the comparison has no table pointers, so this gives an empty
  // identity.
  if (t >= kLogTableCount || !ownTables[t] || !opponentTables[t]) return std::string();
  return RowIdentity(column.table, *ownTables[t], *opponentTables[t], record.row);
}

std::string MissingLogText(const std::string& path) {
  return "File " + path + " not exist.";
}

LogCheckResult CheckLogs(LogCheckState& state, const std::string& ownPath, const std::string& opponentPath,
                         IUi& ui, ILocale& locale, const TextEncoding& text) {
  LogCheckResult result;

  // Only a path where nothing is counts as missing; a folder, a FIFO or a loop of links is left
  // to the reader, which refuses it and says what it is.
  for (const std::string* p : {&ownPath, &opponentPath}) {
    // The own path is tested first, so when both are missing only it is reported.
    if (!SomethingExists(*p)) {
      result.refusal = MissingLogText(text.TextOfHostName(*p));
      ui.ShowMessage(result.refusal, kWarningCaption, MessageIcon::Warning);
      result.outcome = LogCheckOutcome::MissingFile;
      return result;
    }
  }
  // An exact string comparison of the paths.
  if (ownPath == opponentPath) {
    result.refusal = kSameLogText;
    ui.ShowMessage(result.refusal, kWarningCaption, MessageIcon::Warning);
    result.outcome = LogCheckOutcome::SamePath;
    return result;
  }

  // Table failures after a decoded header are not fatal: the comparison then shows the
  // differences. Only the header records decide whether the check goes on.
  TLogHeader a, b;
  // Both logs are read even when the first fails; the statuses go into the result unchanged, and
  // whether the check goes on rests on the headers' Version fields.
  const Status ownLoad = EnCoding(LogCaller::LogCheckWindow, ownPath, state.UserGrids(), a, nullptr, ui);
  const Status oppLoad = EnCoding(LogCaller::LogCheckWindow, opponentPath, state.OppGrids(), b, nullptr, ui);
  const LogTables own = state.UserGrids();
  const LogTables opp = state.OppGrids();
  return CompareLoadedLogs({ownPath, a, {own[0], own[1], own[2], own[3], own[4]}, ownLoad},
                           {opponentPath, b, {opp[0], opp[1], opp[2], opp[3], opp[4]}, oppLoad}, ui, locale,
                           text);
}

LogCheckResult CompareLoadedLogs(const LogUnderCheck& ownLog, const LogUnderCheck& oppLog, IUi& ui,
                                 ILocale& locale, const TextEncoding& text) {
  LogCheckResult result;
  result.own = ownLog.header;
  result.opponent = oppLog.header;
  result.ownLoad = ownLog.load;
  result.opponentLoad = oppLog.load;
  const TLogHeader& a = result.own;
  const TLogHeader& b = result.opponent;
  // Stops without a message box of its own, unlike the other refusals here.
  if (a.Version != kLogFormatVersion || b.Version != kLogFormatVersion) {
    result.outcome = LogCheckOutcome::ReaderStopped;
    return result;
  }
  // Home and away abbreviations are compared side by side, so swapped sides count as different
  // teams.
  if (a.HomeAbbr != b.HomeAbbr || a.AwayAbbr != b.AwayAbbr) {
    result.refusal = kTeamsDifferText;
    ui.ShowMessage(result.refusal, kWarningCaption, MessageIcon::Warning);
    result.outcome = LogCheckOutcome::TeamsDiffer;
    return result;
  }

  auto& lines = result.lines;
  lines.push_back(kLogReportSeparator);
  HeaderLines(lines, result.warnings, a, ownLog.path, locale, text);
  HeaderLines(lines, result.warnings, b, oppLog.path, locale, text);
  if (a.User == b.User) {
    lines.push_back("Warning!!! Usernames in Your and Opponent Logs are equals.");
    lines.push_back("Maybe Opponent send to you Your Log.");
    lines.push_back(kLogReportSeparator);
    ++result.warnings;
  }

  const auto& own = ownLog.tables;
  const auto& opp = oppLog.tables;
  lines.push_back("Check Record Count...");
  for (std::size_t k = 0; k < 4; ++k) {
    // Each mismatched count adds one error.
    if (own[k]->RowCount() == opp[k]->RowCount()) {
      lines.push_back(kTables[k].countOk);
    } else {
      lines.push_back(kTables[k].countError);
      ++result.errors;
    }
  }
  lines.push_back(kLogReportSeparator);

  lines.push_back("Checking Logs...");
  result.ownTables = own;
  result.opponentTables = opp;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < own.size(); ++k) {
    lines.push_back(kTables[k].heading);
    ColumnLines(result, kept, static_cast<int>(k), *own[k], *opp[k]);
  }
  lines.push_back(kLogReportSeparator);

  lines.push_back("Total check info:");
  lines.push_back("Warnings: " + std::to_string(result.warnings));
  lines.push_back("Errors: " + std::to_string(result.errors));
  lines.push_back("Cheats: " + std::to_string(result.cheats));
  // Warnings or errors without cheats set neither verdict and leave it as the result was made.
  if (result.warnings == 0 && result.errors == 0 && result.cheats == 0) {
    lines.push_back("NO CHEATS!");
    result.verdict = LogCheckVerdict::NoCheats;
  }
  if (result.cheats > 0) {
    lines.push_back("ALARM CHEATS!!!!");
    result.verdict = LogCheckVerdict::AlarmCheats;
  }
  return result;
}

}  // namespace rw
