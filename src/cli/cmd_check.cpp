#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <vector>

#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/text.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/terminal_text.h"
#include "logs/log_check.h"
#include "logs/log_folder.h"
#include "logs/log_pairing.h"
#include "logs/log_reader.h"

namespace rw::cli {
namespace {

// The tables as the report's headings name them.
constexpr const char* kTableNames[kLogTableCount] = {"Roster", "Players", "Teams", "Summary", "Rules"};
// Texts of the system arrive converted; a host path that is not UTF-8 (a file saved under the
// raw bytes of a code page) is printed with U+FFFD where JSON cannot carry its bytes.
constexpr auto kReplaceBadUtf8 = nlohmann::json::error_handler_t::replace;

// The texts of the differing records that one check prints (--details, --json) are bounded,
// whatever the logs hold: a record costs its three texts and a little for its line, and the
// records beyond the budget are counted, not printed.
constexpr std::size_t kMaxDetailBytes = 1024 * 1024;
constexpr std::size_t kDetailRecordCost = 64;

// How many of each column's kept records are printed, and how many are left out.
struct DetailsPlan {
  std::vector<std::size_t> shown;  // per difference: its first shown[i] records
  std::size_t omitted = 0;         // kept records left out by the budget
  std::size_t omittedColumns = 0;  // columns none of whose records are printed
};

DetailsPlan PlanDetails(const LogCheckResult& r) {
  DetailsPlan plan;
  plan.shown.assign(r.differences.size(), 0);
  std::size_t used = 0;
  bool full = false;
  for (std::size_t i = 0; i < r.differences.size(); ++i) {
    const ColumnDifference& d = r.differences[i];
    for (const CellDifference& c : d.rows) {
      if (!full) {
        const std::size_t cost =
            kDetailRecordCost + c.own.size() + c.opponent.size() + r.Identity(d, c).size();
        if (used + cost <= kMaxDetailBytes) {
          used += cost;
          ++plan.shown[i];
          continue;
        }
        full = true;
      }
      ++plan.omitted;
    }
    if (full && plan.shown[i] == 0) ++plan.omittedColumns;
  }
  return plan;
}

const char* OutcomeName(LogCheckOutcome o) {
  switch (o) {
    case LogCheckOutcome::Report:
      return "report";
    case LogCheckOutcome::MissingFile:
      return "missing-file";
    case LogCheckOutcome::SamePath:
      return "same-path";
    case LogCheckOutcome::ReaderStopped:
      return "unreadable-log";
    case LogCheckOutcome::TeamsDiffer:
      return "teams-differ";
  }
  return "";
}

// A UI that keeps the reader's messages for the caller to print with the file they are about.
class QuietUi : public IUi {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override { ++messages; }
  void Beep() override {}
  void ShowPleaseWait() override {}
  void HidePleaseWait() override {}
  int messages = 0;
};

}  // namespace

int CheckExitCode(const LogCheckResult& r) {
  if (r.outcome != LogCheckOutcome::Report) return kExitCheckRefused;
  if (r.OwnDamaged() || r.OpponentDamaged()) return kExitCheckDamaged;
  if (r.cheats > 0) return kExitCheckCheats;
  if (r.warnings > 0 || r.errors > 0) return kExitCheckWarnings;
  return kExitOk;
}

namespace {

nlohmann::json HeaderJson(const TLogHeader& h, const TextEncoding& enc) {
  return {{"version", h.Version},
          {"user", ShowText(h.User, enc)},
          {"logName", ShowText(h.LogName, enc)},
          {"home", ShowText(h.HomeAbbr, enc)},
          {"away", ShowText(h.AwayAbbr, enc)},
          {"writtenAt", h.WrittenAt},
          {"gameEndAt", h.GameEndAt}};
}

nlohmann::json DamageJson(const char* which, const std::string& path, const Error& e,
                          const TextEncoding& enc) {
  return {{"log", which},
          {"path", ShownPath(path)},
          {"reason", ShowText(e.message, enc)},
          {"offset", e.offset < 0 ? nlohmann::json(nullptr) : nlohmann::json(e.offset)}};
}

nlohmann::json ResultJson(const LogCheckResult& r, const std::string& ownPath, const std::string& oppPath,
                          const TextEncoding& enc) {
  const DetailsPlan plan = PlanDetails(r);
  nlohmann::json lines = nlohmann::json::array();
  for (const auto& l : r.lines) lines.push_back(ShowReportLine(l, enc));
  nlohmann::json verdict = nullptr;
  if (r.verdict == LogCheckVerdict::NoCheats) verdict = "NO CHEATS!";
  if (r.verdict == LogCheckVerdict::AlarmCheats) verdict = "ALARM CHEATS!!!!";
  nlohmann::json damaged = nlohmann::json::array();
  if (r.OwnDamaged()) damaged.push_back(DamageJson("own", ownPath, r.ownLoad.error(), enc));
  if (r.OpponentDamaged()) damaged.push_back(DamageJson("opponent", oppPath, r.opponentLoad.error(), enc));
  nlohmann::json differences = nlohmann::json::array();
  for (std::size_t i = 0; i < r.differences.size(); ++i) {
    const ColumnDifference& d = r.differences[i];
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t k = 0; k < plan.shown[i]; ++k) {
      const CellDifference& c = d.rows[k];
      rows.push_back({{"row", c.row},
                      {"identity", ShowText(r.Identity(d, c), enc)},
                      {"own", ShowText(c.own, enc)},
                      {"opponent", ShowText(c.opponent, enc)}});
    }
    differences.push_back({{"table", kTableNames[d.table]},
                           {"column", d.column},
                           {"title", ShowText(d.title, enc)},
                           {"rows", rows},
                           {"moreRows", d.moreRows + (d.rows.size() - plan.shown[i])}});
  }
  return {{"outcome", OutcomeName(r.outcome)},
          {"warnings", r.warnings},
          {"errors", r.errors},
          {"cheats", r.cheats},
          {"verdict", verdict},
          {"damaged", damaged},
          {"lines", lines},
          {"differences", differences},
          {"own", HeaderJson(r.own, enc)},
          {"opponent", HeaderJson(r.opponent, enc)}};
}

// A text of a log or a line of the report, for the terminal: UTF-8 (or with --raw the code page's
// bytes), with control characters escaped so a crafted name cannot drive the terminal.
std::string Shown(std::string_view bytes, bool raw, const TextEncoding& enc) {
  return raw ? TerminalSafe(bytes, LineBreaks::Escape, TerminalEncoding::CodePage)
             : TerminalSafe(ShowReportLine(bytes, enc));
}

// A log's file name in a line of the output.
std::string ShownName(const std::string& path) {
  return TerminalSafe(FileNameOf(path));
}

// After the report: each differing column with its records, own text against the opponent's, as
// far as the budget of printed texts goes; then how many records were left out.
void PrintDetails(const LogCheckResult& r, bool raw, const TextEncoding& enc, std::ostream& out) {
  if (r.differences.empty()) return;
  const DetailsPlan plan = PlanDetails(r);
  out << "\nDetails:\n";
  for (std::size_t i = 0; i < r.differences.size(); ++i) {
    const ColumnDifference& d = r.differences[i];
    if (plan.shown[i] == 0 && !d.rows.empty()) continue;  // beyond the budget: counted below
    out << kTableNames[d.table] << ", column " << d.column << " \"" << Shown(d.title, raw, enc) << "\":\n";
    for (std::size_t k = 0; k < plan.shown[i]; ++k) {
      const CellDifference& c = d.rows[k];
      out << "  row " << c.row;
      if (const std::string identity = r.Identity(d, c); !identity.empty())
        out << " (" << Shown(identity, raw, enc) << ")";
      out << ": own \"" << Shown(c.own, raw, enc) << "\", opponent \"" << Shown(c.opponent, raw, enc)
          << "\"\n";
    }
    const std::size_t more = d.moreRows + (d.rows.size() - plan.shown[i]);
    if (more > 0) out << "  and " << more << " more rows\n";
  }
  if (plan.omitted > 0) {
    out << "(" << plan.omitted << " more differing records";
    if (plan.omittedColumns > 0) out << " in " << plan.omittedColumns << " more columns";
    out << " not shown: the details print at most " << kMaxDetailBytes / 1024 << " KiB of texts)\n";
  }
}

// What went wrong with each log, on the error stream, naming the file.
void PrintLoadProblems(const LogCheckResult& r, const std::string& ownPath, const std::string& oppPath,
                       std::ostream& err) {
  const struct {
    const char* which;
    const std::string& path;
    const TLogHeader& header;
    const Status& load;
  } logs[] = {{"own", ownPath, r.own, r.ownLoad}, {"opponent's", oppPath, r.opponent, r.opponentLoad}};
  for (const auto& l : logs) {
    if (l.load) continue;
    if (r.outcome == LogCheckOutcome::Report) {
      err << "check: the " << l.which << " log " << ShownPath(l.path)
          << " is damaged: " << l.load.error().Describe()
          << "; the report compares it only as far as it loaded\n";
    } else if (r.outcome == LogCheckOutcome::ReaderStopped && l.header.Version != kLogFormatVersion) {
      err << "check: cannot read the " << l.which << " log " << ShownPath(l.path) << ": "
          << l.load.error().Describe() << "\n";
    }
  }
}

// The logs of the pairs folder as pairing needs them; nullopt after saying why on `err`.
std::optional<std::vector<PairingEntry>> ReadPairsFolder(const std::string& folder, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    err << "check: " << ShownPath(folder) << " is not a folder\n";
    return std::nullopt;
  }
  const auto listed = ListLogFolder(folder);
  if (!listed) {
    err << "check: cannot list the folder " << ShownPath(folder) << ": " << listed.error().message << "\n";
    return std::nullopt;
  }
  // A write of ours that was cut short leaves its whole file under a temporary name; such a file
  // may be the log a pair is missing, so the admin is told where it is and how to check it.
  for (const std::string& name : StaleTempFileNames(folder)) {
    err << "check: " << TerminalSafe(name)
        << " is a temporary file left by a write that was cut short; it may hold a whole log: "
           "rename it to end in \".log\" to check it\n";
  }
  // Pairing keeps only what it needs of each log; a pair's two logs are read again for its check.
  std::vector<PairingEntry> logs;
  logs.reserve(listed->size());
  for (const LogFolderEntry& entry : *listed) logs.push_back(ReadPairingEntry(entry));
  return logs;
}

// The checks of a folder's pairs as they are made: counted, and with --json gathered.
struct PairsReport {
  int clean = 0, flagged = 0, cheating = 0, refused = 0, damaged = 0, unreadable = 0, unpaired = 0;
  nlohmann::json all = nlohmann::json::array();
  nlohmann::json left = nlohmann::json::array();
};

void CheckPair(const CheckOptions& o, const std::vector<PairingEntry>& logs, const LogPair& pair,
               PairsReport& report, std::ostream& out) {
  const PairingEntry& own = logs[pair.own];
  const PairingEntry& opp = logs[pair.opponent];
  QuietUi ui;
  PlainLocale locale;
  LogTableSet ownTables, oppTables;  // the result's differences point into them
  const LogCheckResult r = CheckPairedLogs(own.path, opp.path, ui, locale, o.text, ownTables, oppTables);
  const int code = CheckExitCode(r);
  const char* verdict = code == kExitOk              ? "NO CHEATS!"
                        : code == kExitCheckCheats   ? "ALARM CHEATS!!!!"
                        : code == kExitCheckWarnings ? "WARNINGS"
                                                     : "REFUSED";
  report.clean += code == kExitOk;
  report.flagged += code == kExitCheckWarnings;
  report.cheating += code == kExitCheckCheats;
  report.refused += code != kExitOk && code != kExitCheckWarnings && code != kExitCheckCheats;
  if (o.json) {
    auto j = ResultJson(r, own.path, opp.path, o.text);
    j["ownPath"] = ShownPath(own.path);
    j["opponentPath"] = ShownPath(opp.path);
    j["similarity"] = pair.similarity;
    report.all.push_back(std::move(j));
    return;
  }
  out << verdict << "\t" << ShownName(own.path) << "\t" << ShownName(opp.path) << "\twarnings " << r.warnings
      << ", errors " << r.errors << ", cheats " << r.cheats << "\n";
  if (o.details) {
    std::ostringstream d;
    PrintDetails(r, o.raw, o.text, d);
    std::string text = d.str();
    if (!text.empty()) out << text.substr(1);  // without the blank line that follows a report
  }
}

void ReportUnpaired(const CheckOptions& o, const std::vector<PairingEntry>& logs, const UnpairedLog& u,
                    PairsReport& report, std::ostream& out) {
  const char* kind = u.reason == UnpairedReason::Damaged      ? "DAMAGED"
                     : u.reason == UnpairedReason::Unreadable ? "UNREADABLE"
                                                              : "UNPAIRED";
  report.damaged += u.reason == UnpairedReason::Damaged;
  report.unreadable += u.reason == UnpairedReason::Unreadable;
  report.unpaired += u.reason != UnpairedReason::Damaged && u.reason != UnpairedReason::Unreadable;
  const std::string reason = UnpairedReasonText(u, logs);
  if (o.json) {
    report.left.push_back(
        {{"path", ShownPath(logs[u.log].path)}, {"kind", kind}, {"reason", ShowText(reason, o.text)}});
  } else {
    out << kind << "\t" << ShownName(logs[u.log].path) << "\t" << Shown(reason, o.raw, o.text) << "\n";
  }
}

void PrintPairsTotal(const PairsReport& t, std::size_t pairs, bool json, std::ostream& out) {
  if (json) {
    out << nlohmann::json{{"pairs", t.all},
                          {"unpaired", t.left},
                          {"total",
                           {{"pairs", pairs},
                            {"noCheats", t.clean},
                            {"warnings", t.flagged},
                            {"cheats", t.cheating},
                            {"refused", t.refused},
                            {"damaged", t.damaged},
                            {"unreadable", t.unreadable},
                            {"unpaired", t.unpaired}}}}
               .dump(2, ' ', false, kReplaceBadUtf8)
        << "\n";
  } else {
    out << "Total: " << pairs << " pairs, " << t.clean << " without cheats, " << t.flagged
        << " with warnings or errors, " << t.cheating << " with cheats, " << t.refused << " refused; "
        << t.damaged << " damaged logs, " << t.unreadable << " unreadable logs, " << t.unpaired
        << " logs without a pair\n";
  }
}

int RunPairs(const CheckOptions& o, std::ostream& out, std::ostream& err) {
  const auto logs = ReadPairsFolder(o.pairsDir, err);
  if (!logs) return kExitFailed;
  const Pairing pairing = PairLogs(*logs);

  PairsReport report;
  for (std::size_t k = 0; k < pairing.pairs.size(); ++k) {
    if (pairing.pairs.size() >= 20 && (k % std::max<std::size_t>(1, pairing.pairs.size() / 10) == 0)) {
      err << "checked " << k << " of " << pairing.pairs.size() << " pairs\n";
    }
    CheckPair(o, *logs, pairing.pairs[k], report, out);
  }
  for (const UnpairedLog& u : pairing.unpaired) ReportUnpaired(o, *logs, u, report, out);
  const std::size_t pairs = pairing.pairs.size();
  PrintPairsTotal(report, pairs, o.json, out);
  if (pairs == 0 && report.damaged == 0 && report.unreadable == 0) {
    err << "check: no pairs of logs found in " << ShownPath(o.pairsDir) << "\n";
    return kExitFailed;
  }
  if (report.cheating) return kExitCheckCheats;
  if (report.damaged || report.unreadable) return kExitCheckDamaged;
  if (report.flagged) return kExitCheckWarnings;
  if (report.refused) return kExitCheckRefused;
  return kExitOk;
}

}  // namespace

int RunCheck(const CheckOptions& o, std::ostream& out, std::ostream& err) {
  if (!o.pairsDir.empty()) return RunPairs(o, out, err);
  StreamUi ui(err, o.text);
  PlainLocale locale;
  LogCheckState state;
  const LogCheckResult r = CheckLogs(state, o.own, o.opponent, ui, locale, o.text);
  if (o.json) {
    // Straight into the stream: the document is not held a second time as one text.
    const nlohmann::json j = ResultJson(r, o.own, o.opponent, o.text);
    nlohmann::detail::serializer<nlohmann::json> dumper(nlohmann::detail::output_adapter<char>(out), ' ',
                                                        kReplaceBadUtf8);
    dumper.dump(j, true, false, 2);
    out << "\n";
  } else {
    for (const auto& line : r.lines) out << Shown(line, o.raw, o.text) << "\n";
    if (o.details) PrintDetails(r, o.raw, o.text, out);
  }
  PrintLoadProblems(r, o.own, o.opponent, err);
  return CheckExitCode(r);
}

}  // namespace rw::cli
