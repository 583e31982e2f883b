#pragma once
// How a log check's result is shown to a person, beside the report's own lines (which stay the
// system's bytes): what each line is, the verdict with its counts, where to look first, the
// differing records of a cheat, and every text as UTF-8. The desktop program and the CLI read the
// same report this way.

#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "logs/log_check.h"

namespace rw {

// What a line of the report is. Lines are told apart by the report's structure, never by a
// text that came from a log: a column titled "CHEAT!!! in X" is still an agreeing column.
enum class ReportLineKind {
  Plain,     // separators, headings, names, dates, counts, "OK" lines
  ColumnOk,  // a column whose records agree: title + ": ОК"
  Warning,   // a changed file name, the same user in both logs
  Error,     // a record count that differs
  Cheat,     // "CHEAT!!! in " + title
  Verdict,   // "NO CHEATS!" or "ALARM CHEATS!!!!"
};

struct ReportLine {
  ReportLineKind kind = ReportLineKind::Plain;
  int difference = -1;  // for a Cheat line: its index in LogCheckResult::differences
};

// One entry per line of result.lines.
std::vector<ReportLine> ClassifyReport(const LogCheckResult& result);

// A line of the report as UTF-8: the text code page's bytes converted, except the ending ": ОК"
// of an agreeing column, which is the report's own bytes CE CA of code page 1251 whatever the text
// code page is.
std::string ReportLineToUtf8(std::string_view line, const TextEncoding& enc);

// How the verdict looks: red for cheats, green for a clean check, amber when the logs agree but
// the report has warnings, errors or a damaged log; Neutral before a check and after a refusal.
enum class VerdictTone { Neutral, Clean, Warned, Cheats };

struct VerdictSummary {
  VerdictTone tone = VerdictTone::Neutral;
  std::string text;  // UTF-8, one line
};

// The line above the report: the verdict and the three counts ("ALARM CHEATS!!!!", "NO CHEATS!"
// or what needs a look), or why nothing was checked.
VerdictSummary SummarizeCheck(const LogCheckResult& result, const TextEncoding& enc);

// The line a reader should see first: the first cheat, else the first error, else the first
// warning; -1 when there is none (or no report).
int FirstLineToShow(const std::vector<ReportLine>& lines);

// The table names as the details show them ("Roster", "Players", "Teams", "Summary", "Rules").
const char* CheckTableName(int table);

// The records that differ in one reported column, as UTF-8, for a list beside the report.
struct DifferenceDetails {
  std::string heading;  // e.g. "Players, column 4 \"Goal\": 1 record differs"
  struct Row {
    std::string row, who, own, opponent;
  };
  std::vector<Row> rows;
  std::string more;  // "and 12 more records" when rows were left out, else ""
};
// `result` is the check the column belongs to: it names each record (its tables must still be
// the ones the check read).
DifferenceDetails DetailsOf(const LogCheckResult& result, const ColumnDifference& difference,
                            const TextEncoding& enc);

}  // namespace rw
