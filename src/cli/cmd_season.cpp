/*
 * Runs the season command. It copies the command-line options into the report's options, parses an
 * optional points rule and writes the report for the folder. It then lists the written files on
 * stdout, and a summary plus each unreadable entry on stderr. The exit code is the damaged one
 * when any log was damaged or any entry was unreadable.
 */
#include <ostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/text.h"
#include "common/terminal_text.h"
#include "logs/season_report.h"

namespace rw::cli {

int RunSeason(const SeasonCliOptions& o, std::ostream& out, std::ostream& err) {
  SeasonReportOptions r;
  r.format = o.format;
  r.out = o.out;
  r.title = o.title;
  r.season.text = o.text;
  r.season.countAll = o.countAll;
  r.season.minGoalieGames = o.minGoalieGames;
  if (!o.points.empty()) {
    int w = 0, otl = 0, l = 0;
    char c1 = 0, c2 = 0, extra = 0;
    std::istringstream in(o.points);
    // Whitespace before each number is skipped, so "2, 1, 0" passes. "2,1" fails, and "2,1,0,5"
    // fails because a further character reads.
    if (!(in >> w >> c1 >> otl >> c2 >> l) || c1 != ',' || c2 != ',' || (in >> extra)) {
      err << "season: --points wants W,OTL,L (for example 2,1,0), not \"" << o.points << "\"\n";
      return kExitUsage;
    }
    r.season.points = {w, otl, l};
  }
  r.season.progress = [&err](const char* stage, std::size_t done, std::size_t total) {
    // Only stages with 2000 items or more report progress.
    if (total >= 2000) err << stage << " " << done << " of " << total << "\n";
  };
  const auto report = WriteSeasonReport(o.folder, r);
  if (!report) {
    err << "season: " << ShownPath(o.folder) << ": " << ShowText(report.error().Describe(), o.text) << "\n";
    return kExitFailed;
  }
  const Season& s = report->season;
  for (const auto& f : report->files) out << TerminalSafe(ShownPath(f)) << "\n";
  std::size_t verified = 0, counted = 0;
  for (const SeasonGame& g : s.games) {
    verified += g.evidence == GameEvidence::Verified;
    counted += g.counted;
  }
  err << "season: " << s.logCount << " logs, " << s.games.size() << " games (" << verified << " verified, "
      << counted << " counted), " << s.damagedLogs << " damaged logs, " << s.unreadable.size()
      << " unreadable entries\n";
  for (const auto& u : s.unreadable)
    err << "season: unreadable " << ShownPath(u.path) << ": " << ShowText(u.reason, o.text) << "\n";
  return s.damagedLogs > 0 || !s.unreadable.empty() ? kExitDamaged : kExitOk;
}

}  // namespace rw::cli
