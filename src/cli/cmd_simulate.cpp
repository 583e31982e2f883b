/*
 * Plays a simulated game watched by two monitors, each with its own folder and settings, then
 * cross-checks their logs. RunSimulate parses an optional --tamper and chooses a game, or prints
 * its description and stops. It sets up the simulator and a stepping clock, then builds Player1
 * (statistics format 0) and Player2 (format 2) on the same link and clock. PlayToTheEnd ticks both
 * monitors every script step. Each player's log path and statistics labels are then printed.
 * Player2's log may have one cell rewritten by ApplyTamper before CheckLogs compares the pair, and
 * the result sets the exit code.
 */
#include <filesystem>
#include <ostream>

#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/harness.h"
#include "cli/log_view.h"
#include "cli/text.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/terminal_text.h"
#include "logs/log_check.h"
#include "logs/log_writer.h"
#include "monitor/monitor.h"
#include "shell/export_settings.h"
#include "shell/portable_registry.h"
#include "shell/settings.h"

namespace rw::cli {
namespace {

struct Tamper {
  // -1 means no table matched; ParseTamper rejects that.
  int table = -1;
  std::int32_t col = 0, row = 0;
  std::string text;
};

// "TABLE:COL:ROW=TEXT", TABLE by its name or its number 1..5.
std::optional<Tamper> ParseTamper(const std::string& text) {
  // Only the first '=' splits, so the new text may itself contain ':' or '='.
  const auto eq = text.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const std::string where = text.substr(0, eq);
  const auto c1 = where.find(':');
  // At least two colons are needed before '='.
  const auto c2 = c1 == std::string::npos ? std::string::npos : where.find(':', c1 + 1);
  if (c2 == std::string::npos) return std::nullopt;
  Tamper t;
  const std::string table = where.substr(0, c1);
  for (int k = 0; k < kLogTableCount; ++k) {
    // Matching is case-sensitive, unlike LogTableByName. "2:0:0=x" picks table number 2, which is
    // index 1.
    if (table == kLogTableNames[k] || table == std::to_string(k + 1)) t.table = k;
  }
  auto col = StrToInt(where.substr(c1 + 1, c2 - c1 - 1));
  auto row = StrToInt(where.substr(c2 + 1));
  // Only negative values are rejected here. Upper bounds are checked against the loaded table in
  // ApplyTamper.
  if (t.table < 0 || !col || !row || *col < 0 || *row < 0) return std::nullopt;
  t.col = *col;
  t.row = *row;
  t.text = text.substr(eq + 1);
  return t;
}

// One player's copy of the program: its own folder, settings store and monitor.
struct Player {
  Player(const std::string& name, const std::string& folder, const std::string& documents, IGameLink& link,
         IClock& clock, std::ostream& out, std::ostream& err, std::int32_t format, ExportStyle style,
         const TextEncoding& text)
      : registry(folder + "settings", PortableMachineValues{name, documents}, err),
        ui(err, text),
        shell(out),
        monitor(MonitorEnv{link, registry, ui, clock, shell, locale, folder, false, text}) {
    // These settings are written into the player's own store before RunSimulate calls FormCreate.
    WriteRegString(registry, "HCU", kSettingsKey, "LogPath", folder + "Logs");
    WriteRegInteger(registry, "HCU", kSettingsKey, "StatSaveFormat", format);
    WriteExportStyle(registry, style);
  }
  // Declaration order is construction order. registry, ui, shell and locale come before monitor,
  // which is handed references to them.
  PortableRegistry registry;
  StreamUi ui;
  PrintingShell shell;
  PlainLocale locale;
  Monitor monitor;

  std::string LogPath() const {
    // Built from the monitor's log folder and its last log name. It only names a real log after a
    // game end.
    return JoinSystemPath(monitor.rt.LogFolder, monitor.rt.Text.HostFileName(monitor.LastLogName()));
  }
};

Status ApplyTamper(const Tamper& t, const std::string& path, const TextEncoding& enc, std::ostream& out,
                   std::ostream& err) {
  LoadedLog log;
  // A damaged log counts as a failure: only a fully loaded log is tampered with.
  if (LoadLogForCli(path, log, err) != kExitOk) return MakeError(ErrorCode::Invalid, "cannot load " + path);
  TCellTable& table = log.tables[static_cast<std::size_t>(t.table)];
  // An out-of-range cell is a Usage error, which CheckBothLogs turns into kExitUsage.
  if (t.col >= table.ColCount() || t.row >= table.RowCount()) {
    return MakeError(ErrorCode::Usage, std::string("--tamper: ") + kLogTableNames[t.table] + " has " +
                                           std::to_string(table.ColCount()) + " columns and " +
                                           std::to_string(table.RowCount()) + " rows");
  }
  out << "Tampered " << kLogTableNames[t.table] << " column " << t.col << " row " << t.row << ": \""
      << TerminalSafe(ShowText(table.GetCell(t.col, t.row), enc)) << "\" -> \""
      << TerminalSafe(ShowText(t.text, enc)) << "\"\n";
  // The old and new texts are printed before the cell is changed.
  table.SetCell(t.col, t.row, t.text);
  // The header is copied unchanged and every table is re-saved with SaveCells, so only the one
  // cell differs in the rewritten log.
  LogContents c;
  c.Version = log.header.Version;
  c.WrittenAt = log.header.WrittenAt;
  c.GameEndAt = log.header.GameEndAt;
  c.User = log.header.User;
  c.HomeAbbr = log.header.HomeAbbr;
  c.AwayAbbr = log.header.AwayAbbr;
  c.LogName = log.header.LogName;
  for (int k = 0; k < kLogTableCount; ++k)
    c.Streams[static_cast<std::size_t>(k)] = log.tables[static_cast<std::size_t>(k)].SaveCells();
  auto bytes = BuildLogBytes(c);
  if (!bytes) return bytes.error();
  return WriteFileAtomic(path, *bytes);
}

// The --tamper option with its text in the code page; nullopt after saying why on `err`.
std::optional<Tamper> TamperOption(const SimulateOptions& o, std::ostream& err) {
  std::optional<Tamper> tamper = ParseTamper(o.tamper);
  if (!tamper) {
    err << "simulate: --tamper wants TABLE:COL:ROW=TEXT, e.g. PlayerStat:4:1=9\n";
    return std::nullopt;
  }
  // Converts the typed text from the host's encoding to the code page. This fails when a character
  // has no place in that code page.
  auto text = o.text.FromHost(tamper->text);
  if (!text) {
    err << "simulate: --tamper: " << text.error().message << "\n";
    return std::nullopt;
  }
  tamper->text = std::move(*text);
  return tamper;
}

// Both players watch the game through the real polling cycle, one tick per script step; true
// when both saw its end.
bool PlayToTheEnd(sim::GameSimulator& simulator, SteppingClock& clock, Player& one, Player& two) {
  // Allows ten ticks beyond the script: a 50-step script gets 60 ticks.
  const std::size_t bound = simulator.Game().script.size() + 10;
  for (std::size_t tick = 0; tick < bound; ++tick) {
    // Both monitors tick before the simulator steps, so each reads the same game state. The end
    // check comes before the step, so a finished game is not stepped again.
    one.monitor.Tick();
    two.monitor.Tick();
    if (one.monitor.GameEndsHandled() > 0 && two.monitor.GameEndsHandled() > 0) break;
    simulator.Step();
    clock.Advance(1000);
  }
  return one.monitor.GameEndsHandled() > 0 && two.monitor.GameEndsHandled() > 0;
}

// A player's log and what the window says of the statistics files.
void PrintPlayerFiles(Player& p, const TextEncoding& text, std::ostream& out) {
  const auto& w = p.monitor.window;
  out << ShowText(p.monitor.rt.UserName, text) << ":\n"
      << "  " << ToHostPath(p.LogPath()) << "\n";
  for (LabelId id : {LabelId::Label4, LabelId::Label7, LabelId::Label8}) {
    out << "  " << ShowText(w.Label(id), text) << "\n";
  }
}

// The opponent's log tampered with when asked, then both logs checked and the report printed.
int CheckBothLogs(const SimulateOptions& o, const std::optional<Tamper>& tamper, const std::string& own,
                  const std::string& opponent, std::ostream& out, std::ostream& err) {
  if (tamper) {
    // Only the opponent's log, Player2's, is altered before the check.
    if (Status st = ApplyTamper(*tamper, opponent, o.text, out, err); !st) {
      err << "simulate: " << st.error().Describe() << "\n";
      return st.error().code == ErrorCode::Usage ? kExitUsage : kExitFailed;
    }
  }
  StreamUi ui(err, o.text);
  PlainLocale locale;
  LogCheckState state;
  const LogCheckResult r = CheckLogs(state, own, opponent, ui, locale, o.text);
  out << "\n";
  // Team and player names may come from a game description someone else wrote.
  for (const auto& line : r.lines) {
    // --raw escapes the line as code-page bytes. Otherwise ShowReportLine converts it first.
    out << (o.raw ? TerminalSafe(line, LineBreaks::Escape, TerminalEncoding::CodePage)
                  : TerminalSafe(ShowReportLine(line, o.text)))
        << "\n";
  }
  return CheckExitCode(r);
}

}  // namespace

int RunSimulate(const SimulateOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<Tamper> tamper;
  // tamper is assigned inside the condition. A bad --tamper fails before any game is chosen.
  if (!o.tamper.empty() && !(tamper = TamperOption(o, err))) return kExitUsage;
  // The seed only picks a game when no game file is given.
  auto chosen = ChooseGame(o.gameFile, o.gameFile.empty() ? o.seed : std::nullopt, o.teams);
  if (!chosen) {
    err << "simulate: " << chosen.error().Describe() << "\n";
    return chosen.error().code == ErrorCode::Usage ? kExitUsage : kExitFailed;
  }
  // Printing the description returns before any folder is made.
  if (o.printGame) {
    out << sim::WriteGameDescription(*chosen);
    return kExitOk;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.outDir, ec);
  if (!std::filesystem::is_directory(o.outDir, ec)) {
    err << "simulate: cannot create the folder " << o.outDir << "\n";
    return kExitFailed;
  }
  // Adds a '/' unless the folder already ends in a separator.
  const std::string root = (o.outDir.back() == '/' || o.outDir.back() == '\\') ? o.outDir : o.outDir + "/";
  const auto seed = static_cast<std::uint32_t>(o.seed.value_or(2007));
  auto game = SetUpSimulatedGame(std::move(*chosen), root + "game", seed);
  if (!game) {
    err << "simulate: " << game.error().Describe() << "\n";
    return kExitFailed;
  }
  sim::GameSimulator& simulator = *game->simulator;
  // Minutes and seconds come from the seed. With 2007, the minute is 2007 % 60 = 27 and the second
  // is 2007 / 60 % 60 = 33.
  SteppingClock clock(
      LocalDateTime{2007, 3, 5, 20, static_cast<int>(seed % 60), static_cast<int>(seed / 60 % 60), 0});

  // Errors here are ignored.
  std::filesystem::create_directories(root + "Player1", ec);
  std::filesystem::create_directories(root + "Player2", ec);
  const ExportStyle style = ParseExportStyle(o.exportStyle).value_or(ExportStyle::Classic);
  // Player1 saves statistics in format 0 and Player2 in format 2, so one run exercises two
  // writers.
  Player one("Player1", root + "Player1/", game->documentsFolder, simulator.Link(), clock, out, err, 0, style,
             o.text);
  Player two("Player2", root + "Player2/", game->documentsFolder, simulator.Link(), clock, out, err, 2, style,
             o.text);
  // FormCreate runs before FormShow for each player, each through RunCommand.
  for (Player* p : {&one, &two}) {
    p->monitor.RunCommand([p] { p->monitor.FormCreate(); });
    p->monitor.RunCommand([p] { p->monitor.FormShow(); });
  }

  if (!PlayToTheEnd(simulator, clock, one, two)) {
    err << "simulate: the game did not end\n";
    return kExitFailed;
  }
  for (Player* p : {&one, &two}) PrintPlayerFiles(*p, o.text, out);
  // Player1's log is the own log and Player2's the opponent's, so any tamper lands on Player2's.
  return CheckBothLogs(o, tamper, one.LogPath(), two.LogPath(), out, err);
}

}  // namespace rw::cli
