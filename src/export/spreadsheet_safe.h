#pragma once
// Spreadsheet formulas in exported cells.
//
// A spreadsheet that opens a CSV or HTML file runs a cell starting with "=", "+", "-" or "@" (or
// a tab or CR) as a formula: `=cmd|' /C calc'!A0` starts a program, `@SUM(...)` computes. Names
// reach the files from logs other players send, so the portable style writes such a cell with a
// leading apostrophe, which spreadsheets read as "text follows" and do not show. A plain number
// with its sign ("-3", "+1", "-0.5") stays as it is.

#include <string>
#include <string_view>

namespace rw {

bool LooksLikeFormula(std::string_view text);
std::string SpreadsheetSafe(std::string_view text);  // the text, with "'" before a formula

}  // namespace rw
