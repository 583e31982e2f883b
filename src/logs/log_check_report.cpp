/*
 * Turns a finished check into what a person reads. ClassifyReport walks the report lines once with
 * a small state machine (before, inside and after the column section) and tags each line, pairing
 * each cheat line with the next entry of result.differences in report order. ReportLineToUtf8
 * converts a line for display, and SummarizeCheck builds the verdict line from the outcome and the
 * counters. FirstLineToShow picks the line to scroll to from ClassifyReport's tags, and DetailsOf
 * lists one difference's records. DetailsOf and Identity read the cell views, so the check's
 * tables must still hold what the check loaded.
 */
#include "logs/log_check_report.h"

#include <algorithm>

namespace rw {
namespace {

constexpr std::string_view kCheatPrefix = "CHEAT!!! in ";
constexpr std::string_view kColumnsStart = "Checking Logs...";
constexpr std::string_view kTotals = "Total check info:";

// The report's fixed lines that call for attention. None of them can be produced by a column
// line (those end in ": ОК" or start with "CHEAT!!! in ") nor by a header line (those start with
// a label such as "Log from user: ").
constexpr std::string_view kWarningLines[] = {
    "Log name check: Warning!!! filename was changed!!!",
    "Warning!!! Usernames in Your and Opponent Logs are equals.",
    "Maybe Opponent send to you Your Log.",
};
constexpr std::string_view kErrorLines[] = {
    "Error in Roster record count.",
    "Error in Players record count.",
    "Error in Teams record count.",
    "Error in Summary record count.",
};
constexpr std::string_view kHeadings[] = {"Checking Roster...", "Checking Players...", "Checking Teams...",
                                          "Checking Summary...", "Checking Rules..."};

// Compares whole lines only, so a line that merely contains one of the listed texts is not
// matched.
bool OneOf(std::string_view line, const auto& set) {
  return std::find(std::begin(set), std::end(set), line) != std::end(set);
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// For example, Plural(1, "record differs", "records differ") gives "1 record differs" and
// Plural(3, ...) gives "3 records differ".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<ReportLine> ClassifyReport(const LogCheckResult& result) {
  std::vector<ReportLine> out(result.lines.size());
  // "Checking Logs..." sets inColumns, and the first separator after it ends the section for good.
  // Warnings and errors are sought only before the section, verdicts only after it.
  bool inColumns = false, afterColumns = false;
  std::size_t nextDifference = 0;
  for (std::size_t i = 0; i < result.lines.size(); ++i) {
    const std::string& line = result.lines[i];
    ReportLine& info = out[i];
    if (inColumns) {
      if (line == kLogReportSeparator) {
        inColumns = false;
        afterColumns = true;
      } else if (OneOf(line, kHeadings)) {
        // a table's heading
      } else if (nextDifference < result.differences.size() &&
                 line.size() == kCheatPrefix.size() + result.differences[nextDifference].title.size() &&
                 line.starts_with(kCheatPrefix) &&
                 std::string_view(line).substr(kCheatPrefix.size()) ==
                     result.differences[nextDifference].title) {
        // A line is a cheat only when it is exactly the prefix plus the title of the next
        // unclaimed difference. A column titled "CHEAT!!! in X" whose records agree ends in ": ОК"
        // and so stays ColumnOk. nextDifference advances only on a match.
        info.kind = ReportLineKind::Cheat;
        info.difference = static_cast<int>(nextDifference++);
      } else if (EndsWith(line, kColumnOk)) {
        info.kind = ReportLineKind::ColumnOk;
      }
      // Inside the section no warning, error or verdict text is looked for, so a column title
      // equal to one of them cannot change the line's kind.
      continue;
    }
    if (!afterColumns && line == kColumnsStart) {
      inColumns = true;
    } else if (!afterColumns && OneOf(line, kWarningLines)) {
      info.kind = ReportLineKind::Warning;
    } else if (!afterColumns && OneOf(line, kErrorLines)) {
      info.kind = ReportLineKind::Error;
    } else if (afterColumns && (line == "NO CHEATS!" || line == "ALARM CHEATS!!!!")) {
      info.kind = ReportLineKind::Verdict;
    }
  }
  return out;
}

std::string ReportLineToUtf8(std::string_view line, const TextEncoding& enc) {
  constexpr std::string_view kOk = kColumnOk;
  if (EndsWith(line, kOk))
    return enc.ToUtf8(line.substr(0, line.size() - kOk.size())) + CodePageToUtf8(kOk, 1251);
  return enc.ToUtf8(line);
}

VerdictSummary SummarizeCheck(const LogCheckResult& result, const TextEncoding& enc) {
  VerdictSummary v;
  switch (result.outcome) {
    case LogCheckOutcome::Report:
      break;
    case LogCheckOutcome::ReaderStopped:
      // This outcome has no refusal text, because the reader has already shown its own message.
      v.text = "Not checked: a log could not be read (see the message).";
      return v;
    case LogCheckOutcome::MissingFile:
    case LogCheckOutcome::SamePath:
    case LogCheckOutcome::TeamsDiffer:
      // The refusal text is in the text code page, hence the conversion.
      v.text = "Not checked: " + enc.ToUtf8(result.refusal);
      return v;
  }
  const std::string counts = "Cheats: " + std::to_string(result.cheats) +
                             "   Errors: " + std::to_string(result.errors) +
                             "   Warnings: " + std::to_string(result.warnings);
  std::string damaged;
  // Names which log loaded with an error, as a suffix to the counts line.
  if (result.OwnDamaged() || result.OpponentDamaged()) {
    damaged = result.OwnDamaged() && result.OpponentDamaged() ? "   Both logs are damaged"
              : result.OwnDamaged()                           ? "   Your log is damaged"
                                                              : "   The opponent's log is damaged";
  }
  // Cheats outrank everything else. With no cheats, one error or one damaged log gives Warned.
  // Only all-zero counters with both logs whole give Clean.
  if (result.cheats > 0) {
    v.tone = VerdictTone::Cheats;
    v.text = "ALARM CHEATS!!!!   " + counts + damaged;
  } else if (result.warnings == 0 && result.errors == 0 && damaged.empty()) {
    v.tone = VerdictTone::Clean;
    v.text = "NO CHEATS!   " + counts;
  } else {
    v.tone = VerdictTone::Warned;
    v.text = "No cheats, but read the marked lines:   " + counts + damaged;
  }
  return v;
}

int FirstLineToShow(const std::vector<ReportLine>& lines) {
  for (ReportLineKind kind : {ReportLineKind::Cheat, ReportLineKind::Error, ReportLineKind::Warning}) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == kind) return static_cast<int>(i);
  }
  return -1;
}

const char* CheckTableName(int table) {
  constexpr const char* kNames[kLogTableCount] = {"Roster", "Players", "Teams", "Summary", "Rules"};
  // An out-of-range table gives "", so the heading can still be built.
  return table >= 0 && table < kLogTableCount ? kNames[table] : "";
}

DifferenceDetails DetailsOf(const LogCheckResult& result, const ColumnDifference& d,
                            const TextEncoding& enc) {
  DifferenceDetails out;
  // Kept rows plus those only counted. For example, 1000 kept and 12 more give "1012 records
  // differ" and "and 12 more records".
  const std::size_t total = d.rows.size() + d.moreRows;
  out.heading = std::string(CheckTableName(d.table)) + ", column " + std::to_string(d.column) + " \"" +
                enc.ToUtf8(d.title) + "\": " + Plural(total, "record differs", "records differ");
  for (const CellDifference& c : d.rows)
    out.rows.push_back({std::to_string(c.row), enc.ToUtf8(result.Identity(d, c)), enc.ToUtf8(c.own),
                        enc.ToUtf8(c.opponent)});
  if (d.moreRows > 0) out.more = "and " + Plural(d.moreRows, "more record", "more records");
  return out;
}

}  // namespace rw
