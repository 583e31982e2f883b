#pragma once
// The HTML statistics file: a style block and one table, to be pasted into web pages.
//
// The fragment keeps the bytes of the text code page. In the portable style it opens with a line declaring
// it, <meta charset="windows-1251"> for 1251 (none for a code page without a web name): a browser or
// spreadsheet opening the file alone decodes the names with it, while a page that declares its own encoding
// ignores the element, so the fragment still pastes as it is. Spreadsheets open such files too, so
// the portable style writes the cells through SpreadsheetSafe as well.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "model/cell_table.h"
#include "shell/export_settings.h"

namespace rw {

// Colours are 0xRRGGBB. The defaults are the classic Windows button-face, window and window-text
// colours.
struct HtmlColours {
  std::uint32_t header = 0xF0F0F0;      // title row background
  std::uint32_t window = 0xFFFFFF;      // data rows background
  std::uint32_t windowText = 0x000000;  // text of every row
};

// A cell's content: "&", "<", ">" and the double quote as character references (names come from
// roster files and game memory and must reach the page as text), then every CR as "<br>". An
// empty title cell, or a data cell of only blanks and control bytes, is "<br>".
std::string HtmlCellContent(std::string_view text, bool titleRow);
// The web name of a code page ("windows-1251"); "" for a code page without one.
std::string HtmlCharset(int codePage);
std::string BuildHtml(const TCellTable& table, const HtmlColours& colours, int codePage, ExportStyle style);

// Builds the file and writes it at a system path, whole and atomically; fails with
// "Cannot Create file <path>".
Status SaveGridToHtml(const TCellTable& table, const std::string& systemPath, const HtmlColours& colours,
                      int codePage, ExportStyle style);

}  // namespace rw
