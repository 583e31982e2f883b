/*
 * Turns a cell table into CSV text and writes it as one file. CsvCell quotes a single cell,
 * BuildCsv joins cells with commas and rows with CR LF, and SaveGridToCsv writes the whole result
 * atomically, reporting failure with the text-file message.
 */
#include "export/csv.h"

#include "common/bytes.h"
#include "common/files.h"
#include "export/spreadsheet_safe.h"
#include "export/write_error.h"

namespace rw {

// Quotes are doubled before the enclosure test, so a"b becomes a""b and then "a""b"; x,y becomes
// "x,y"; and x CR LF y becomes a quote, x, the byte 0x0B, y and a quote.
std::string CsvCell(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  for (char c : text) {
    s += c;
    if (c == '"') s += '"';
  }
  // A line break splits the row just as a comma splits the cell, so both get the enclosure.
  const bool enclose = s.find_first_of(",\r\n") != std::string::npos;
  if (!enclose && s.find('"') != std::string::npos) s = '"' + s + '"';
  if (s.empty()) s = "\"\"";
  if (enclose) {
    std::string t;
    t.reserve(s.size() + 2);
    t += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        t += '\x0B';
        ++i;
      } else {
        t += s[i];
      }
    }
    t += '"';
    s = std::move(t);
  }
  return s;
}

std::string BuildCsv(const TCellTable& table, ExportStyle style) {
  std::string out;
  for (std::int32_t r = 0; r < table.RowCount(); ++r) {
    for (std::int32_t c = 0; c < table.ColCount(); ++c) {
      if (c > 0) out += ',';
      const std::string_view cell = table.CellView(c, r);
      out += style == ExportStyle::Portable ? CsvCell(SpreadsheetSafe(cell)) : CsvCell(cell);
    }
    // Every row ends in CR LF, the last one included.
    out += "\r\n";
  }
  return out;
}

Status SaveGridToCsv(const TCellTable& table, const std::string& systemPath, ExportStyle style) {
  Status st = WriteFileAtomic(systemPath, AsBytes(BuildCsv(table, style)));
  if (!st) return TextFileError(systemPath, st.error());
  return Status::Ok();
}

}  // namespace rw
