/*
 * Implements the show and export commands over one loaded log. RunShow maps the requested table
 * names to indices, dropping repeats and defaulting to every table, then loads the log. It prints
 * the chosen tables as raw streams, JSON, CSV or aligned text. RunExport loads the same log and
 * writes three statistics files (team, player, game) as xls, csv or html, named from the header
 * and the game end time. A damaged log is still shown or exported, and kExitDamaged is passed back
 * as the exit code. Text meant for the terminal is converted with ShowText and passed through
 * TerminalSafe.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "cli/aligned_table.h"
#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/log_view.h"
#include "cli/text.h"
#include "common/ascii.h"
#include "common/datetime.h"
#include "common/paths.h"
#include "common/terminal_text.h"
#include "export/csv.h"
#include "export/html.h"
#include "export/stat_export.h"
#include "export/xls.h"
#include "platform/host.h"
#include "shell/export_settings.h"

namespace rw::cli {
namespace {

// A cell for the aligned layout: UTF-8, line breaks and tabs as blanks so rows stay rows, other
// control characters escaped so a crafted cell cannot drive the terminal.
std::string LayoutCell(const std::string& text, const TextEncoding& enc) {
  std::string cell = ShowText(text, enc);
  for (char& c : cell) {
    // Blanking happens before TerminalSafe, so a cell "A\nB" prints as "A B" inside its row.
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return TerminalSafe(cell);
}

// A header text on its line.
std::string HeaderText(const std::string& text, const TextEncoding& enc) {
  return TerminalSafe(ShowText(text, enc));
}

// The table as aligned columns (see PrintAligned); later blocks repeat the first titled column
// (the player's or team's name).
void PrintTable(const TCellTable& t, const TextEncoding& enc, std::size_t width, std::ostream& out) {
  const auto cols = static_cast<std::size_t>(t.ColCount());
  const auto rows = static_cast<std::size_t>(t.RowCount());
  // A rows×cols grid of empty strings. Empty table cells are skipped rather than converted.
  std::vector<std::vector<std::string>> cells(rows, std::vector<std::string>(cols));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      const std::string_view cell = t.CellView(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r));
      if (!cell.empty()) cells[r][c] = LayoutCell(std::string(cell), enc);
    }
  }
  // key is the first column whose row-0 cell has text. For row 0 = "", "Name", "G" it is 1. With
  // no rows, or a blank row 0, it becomes cols.
  std::size_t key = 0;
  while (key < cols && (rows == 0 || cells[0][key].empty())) ++key;
  PrintAligned(cells, width, out, key);
}

// Turns the header's OLE date value into a local date-time with FromOleDate, formatted by
// PlainLocale.
std::string DateText(double ole) {
  PlainLocale locale;
  return locale.FormatDateTime(FromOleDate(ole));
}

// The header and the chosen tables as one JSON object, texts in UTF-8.
void PrintJson(const LoadedLog& log, const std::vector<int>& chosen, bool damaged, const TextEncoding& enc,
               std::ostream& out) {
  const auto& h = log.header;
  nlohmann::json tables = nlohmann::json::array();
  for (int k : chosen) {
    const TCellTable& t = log.tables[static_cast<std::size_t>(k)];
    nlohmann::json widths = nlohmann::json::array();
    nlohmann::json rows = nlohmann::json::array();
    // Widths are the table's stored column widths. Cells are read with the column first, then the
    // row. No TerminalSafe is applied here, because dump escapes control characters inside JSON
    // strings.
    for (std::int32_t c = 0; c < t.ColCount(); ++c) widths.push_back(t.ColWidths(c));
    for (std::int32_t r = 0; r < t.RowCount(); ++r) {
      nlohmann::json row = nlohmann::json::array();
      for (std::int32_t c = 0; c < t.ColCount(); ++c) row.push_back(ShowText(t.GetCell(c, r), enc));
      rows.push_back(std::move(row));
    }
    tables.push_back({{"name", kLogTableNames[k]},
                      {"title", kLogTableTitles[k]},
                      {"columns", t.ColCount()},
                      {"rows", t.RowCount()},
                      {"widths", widths},
                      {"cells", rows}});
  }
  // codePage records which code page the texts were converted from. damaged tells readers that the
  // tables may stop early.
  out << nlohmann::json{{"header",
                         {{"version", h.Version},
                          {"user", ShowText(h.User, enc)},
                          {"logName", ShowText(h.LogName, enc)},
                          {"home", ShowText(h.HomeAbbr, enc)},
                          {"away", ShowText(h.AwayAbbr, enc)},
                          {"writtenAt", DateText(h.WrittenAt)},
                          {"gameEndAt", DateText(h.GameEndAt)}}},
                        {"codePage", enc.codePage},
                        {"damaged", damaged},
                        {"tables", tables}}
             .dump(2)
      << "\n";
}

// The header's lines and the chosen tables aligned, each under its title.
void PrintText(const LoadedLog& log, const std::vector<int>& chosen, const TextEncoding& enc,
               std::size_t width, std::ostream& out) {
  const auto& h = log.header;
  out << "Version:   " << h.Version << "\n"
      << "User:      " << HeaderText(h.User, enc) << "\n"
      << "Log name:  " << HeaderText(h.LogName, enc) << "\n"
      << "Teams:     " << HeaderText(h.HomeAbbr, enc) << " - " << HeaderText(h.AwayAbbr, enc) << "\n"
      << "Written:   " << DateText(h.WrittenAt) << "\n"
      << "Game end:  " << DateText(h.GameEndAt) << "\n";
  for (int k : chosen) {
    const std::string title = kLogTableTitles[k];
    // The underline matches the title's length in bytes: "Players" gets seven '='.
    out << "\n" << title << "\n" << std::string(title.size(), '=') << "\n";
    PrintTable(log.tables[static_cast<std::size_t>(k)], enc, width, out);
  }
}

}  // namespace

// Compares in lower-case ASCII against each table's key and its name, and returns the first index
// that matches, so "PlayerStat" and "playerstat" are equal. Unknown names give nullopt.
std::optional<int> LogTableByName(std::string_view name) {
  const std::string n = LowerAscii(name);
  for (int k = 0; k < kLogTableCount; ++k) {
    if (n == kLogTableKeys[k] || n == LowerAscii(kLogTableNames[k])) return k;
  }
  return std::nullopt;
}

int RunShow(const ShowOptions& o, std::ostream& out, std::ostream& err) {
  std::vector<int> chosen;
  for (const auto& name : o.tables) {
    const auto k = LogTableByName(name);
    if (!k) {
      err << "show: no table \"" << name << "\"; choose roster, players, teams, summary or rules\n";
      return kExitUsage;
    }
    // Repeats keep the first-given order: teams, roster, teams gives the teams index, then the
    // roster index.
    if (std::find(chosen.begin(), chosen.end(), *k) == chosen.end()) chosen.push_back(*k);
  }
  if (chosen.empty()) {
    for (int k = 0; k < kLogTableCount; ++k) chosen.push_back(k);
  }

  LoadedLog log;
  const int loaded = LoadLogForCli(o.log, log, err);
  // Only load failures other than damage stop here. A damaged log is still printed, and every
  // format returns kExitDamaged.
  if (loaded != kExitOk && loaded != kExitDamaged) return loaded;
  const TextEncoding& enc = o.text;
  if (o.format == "stream") {
    // The stored stream of each table is written as it is, with no encoding conversion.
    for (int k : chosen) out << log.streams[static_cast<std::size_t>(k)] << "\n";
    return loaded;
  }
  if (o.format == "json") {
    PrintJson(log, chosen, loaded == kExitDamaged, enc, out);
    return loaded;
  }
  if (o.format == "csv") {
    // UTF-8, for terminals and scripts; `export --format csv` writes the system's own bytes.
    for (int k : chosen) {
      // Records end in "\r\n". LineBreaks::Keep is passed because the CSV's records span lines.
      out << "# " << kLogTableTitles[k] << "\r\n"
          << TerminalSafe(ShowText(BuildCsv(log.tables[static_cast<std::size_t>(k)]), enc), LineBreaks::Keep)
          << "\r\n";
    }
    return loaded;
  }
  PrintText(log, chosen, enc, TerminalWidth(o.width), out);
  if (loaded == kExitDamaged) out << "\n(damaged log: the tables end where the damage begins)\n";
  return loaded;
}

int RunExport(const ExportOptions& o, std::ostream& out, std::ostream& err) {
  // Checked before the log is loaded, so a missing --out costs no load.
  if (o.outDir.empty()) {
    err << "export: --out is empty; give the folder for the three files\n";
    return kExitUsage;
  }
  LoadedLog log;
  const int loaded = LoadLogForCli(o.log, log, err);
  if (loaded != kExitOk && loaded != kExitDamaged) return loaded;
  // 0, 1 and 2 pick the writer at the save call below and the extension given by
  // StatFileExtension.
  std::int32_t format = 0;
  if (o.format == "xls")
    format = 0;
  else if (o.format == "csv")
    format = 1;
  else if (o.format == "html")
    format = 2;
  else {
    err << "export: unknown format " << o.format << " (xls, csv or html)\n";
    return kExitUsage;
  }
  // rt carries the log header's user and team abbreviations, plus the output folder, into
  // StatFileName.
  RuntimeValues rt;
  rt.UserName = log.header.User;
  rt.HomeTeamAbbr = log.header.HomeAbbr;
  rt.AwayTeamAbbr = log.header.AwayAbbr;
  rt.LogFolder = o.outDir;
  std::error_code ec;
  // The creation error is ignored; is_directory decides. When a file already has that name, ec may
  // be clear, hence the fallback message.
  std::filesystem::create_directories(ToHostPath(o.outDir), ec);
  if (!std::filesystem::is_directory(ToHostPath(o.outDir), ec)) {
    err << "export: cannot create the folder " << ShownPath(o.outDir) << ": "
        << (ec ? ec.message() : std::string("a file of that name is in the way")) << "\n";
    return kExitFailed;
  }
  // One stamp from the game end time is shared by all three file names.
  const std::string stamp = FileTimeStamp(FromOleDate(log.header.GameEndAt));
  const std::string ext = StatFileExtension(format);
  // --export-style overrides the stored setting. A style that cannot be parsed falls back to
  // Classic without a message.
  ExportStyle style = ExportStyle::Classic;
  if (!o.exportStyle.empty()) {
    style = ParseExportStyle(o.exportStyle).value_or(ExportStyle::Classic);
  } else {
    style = ReadExportStyle(*MakeUserSettingsStore(err));
  }
  struct Item {
    const char* kind;
    const TCellTable& table;
  };
  // tables[2], [1] and [3] become the teamstat, playerstat and gamestat files, written in that
  // order.
  const Item items[] = {
      {"teamstat", log.tables[2]}, {"playerstat", log.tables[1]}, {"gamestat", log.tables[3]}};
  for (const auto& item : items) {
    const std::string name = o.text.HostFileName(StatFileName(rt, item.kind, stamp, ext));
    const std::string path = JoinSystemPath(o.outDir, name);
    Status st = format == 0   ? SaveGridToXls(item.table, path, o.text.codePage, style)
                : format == 1 ? SaveGridToCsv(item.table, path, style)
                              : SaveGridToHtml(item.table, path, {}, o.text.codePage, style);
    // Stops at the first failed file. Files already written stay, and their paths have already
    // been printed.
    if (!st) {
      err << "export: " << st.error().Describe() << "\n";
      return kExitFailed;
    }
    out << ShownPath(path) << "\n";
  }
  return loaded;
}

}  // namespace rw::cli
