/*
 * Builds the HTML statistics fragment as one string and writes it. BuildHtml emits an optional
 * meta charset line, then a style block with class c0 for the title row and c1 for the data rows,
 * then a table whose cells pass through HtmlCellContent. In the portable style each cell first
 * goes through SpreadsheetSafe. Hex6 turns the colours into CSS hex, and HtmlCharset supplies the
 * charset name, which is used only in the portable style. SaveGridToHtml writes the built text
 * atomically.
 */
#include "export/html.h"

#include <algorithm>
#include <cstdio>

#include "common/bytes.h"
#include "common/codepage.h"
#include "common/files.h"
#include "common/html_text.h"
#include "export/spreadsheet_safe.h"
#include "export/write_error.h"

namespace rw {
namespace {

std::string Hex6(std::uint32_t rgb) {
  char buf[8];
  // The mask keeps 24 bits, so 0xF0F0F0 prints "F0F0F0" and any higher byte is dropped; six digits
  // plus the terminator fit the 8-byte buffer.
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

bool OnlyBlanksAndControls(std::string_view text) {
  // An empty text counts too, since all_of holds when there are no bytes.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

}  // namespace

std::string HtmlCharset(int codePage) {
  // 1251 gives "windows-1251"; the switch runs only for code pages IsKnownCodePage rejects.
  if (IsKnownCodePage(codePage)) return "windows-" + std::to_string(codePage);
  switch (codePage) {  // the ANSI code pages of Windows beyond the single-byte ones
    case 932:
      return "shift_jis";
    case 936:
      return "gbk";
    case 949:
      return "euc-kr";
    case 950:
      return "big5";
    case 65001:
      return "utf-8";
    default:
      return "";
  }
}

std::string HtmlCellContent(std::string_view text, bool titleRow) {
  // A title cell becomes "<br>" only when it is empty, while a data cell also becomes "<br>" when
  // it holds only bytes up to 0x20.
  if (titleRow ? text.empty() : OnlyBlanksAndControls(text)) return "<br>";
  return HtmlEscape(text, {.crAsBreak = true});
}

std::string BuildHtml(const TCellTable& table, const HtmlColours& colours, int codePage, ExportStyle style) {
  const std::string text = "color: #" + Hex6(colours.windowText);
  const std::string title = "background-color: #" + Hex6(colours.header) + ";" + text +
                            ";font-size:10pt;font-weight: bold;font-family: Tahoma;vertical-align: top";
  const std::string data = "background-color: #" + Hex6(colours.window) + ";" + text +
                           ";font-size:9pt;font-family: Tahoma;vertical-align: top";
  std::string out;
  const std::string charset = style == ExportStyle::Portable ? HtmlCharset(codePage) : std::string();
  if (!charset.empty()) out += "<meta charset=\"" + charset + "\">\r\n";
  out += "<style>\r\n";
  // Styles are numbered in the order of first use: the title row, then the data rows.
  out += ".c0 {" + title + "}\r\n";
  // Only rows after the first use c1, so a table of one row or none declares no data style.
  if (table.RowCount() > 1) out += ".c1 {" + data + "}\r\n";
  out += "</style>\r\n";
  out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\"  width=\"100%\">\r\n";
  for (std::int32_t r = 0; r < table.RowCount(); ++r) {
    out += "<tr>\r\n";
    const char* cls = r == 0 ? "0" : "1";
    for (std::int32_t c = 0; c < table.ColCount(); ++c) {
      const std::string_view cell = table.CellView(c, r);
      out += "<td class=\"c";
      out += cls;
      out += "\" nowrap>";
      out += style == ExportStyle::Portable ? HtmlCellContent(SpreadsheetSafe(cell), r == 0)
                                            : HtmlCellContent(cell, r == 0);
      out += "</td>\r\n";
    }
    out += "</tr>\r\n";
  }
  out += "</table>\r\n\r\n";
  return out;
}

Status SaveGridToHtml(const TCellTable& table, const std::string& systemPath, const HtmlColours& colours,
                      int codePage, ExportStyle style) {
  Status st = WriteFileAtomic(systemPath, AsBytes(BuildHtml(table, colours, codePage, style)));
  if (!st) return TextFileError(systemPath, st.error());
  return Status::Ok();
}

}  // namespace rw
