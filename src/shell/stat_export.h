#pragma once
// The statistics export: the team statistics, player statistics and game summary tables written
// into the log folder as XLS, CSV or HTML, one file per table, at the end of every game and on
// the manual save command.
//
// Each format has a pure builder (table -> bytes, tested byte for byte) and a writer that puts
// the bytes into one file, whole and atomically, so a failed export never leaves half a file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/codepage.h"
#include "common/outside.h"
#include "common/result.h"
#include "model/cell_table.h"
#include "model/main_window.h"
#include "model/runtime.h"
#include "shell/registry.h"

namespace rw {

// ---- The export style ----
//
// Classic files hold the system's own bytes exactly as other players' tools expect them; portable
// files are for reading on any machine: an XLS of Unicode cells and an HTML fragment declaring its
// code page. Stored as the integer "ExportStyle" beside "StatSaveFormat": 0 classic, 1 portable;
// a missing or any other value reads as classic.
enum class ExportStyle : std::int32_t { Classic = 0, Portable = 1 };

ExportStyle ExportStyleOf(std::int32_t stored);
// "classic" or "portable".
std::string_view ExportStyleName(ExportStyle style);
// The style of a name as ExportStyleName writes it; nullopt for any other text.
std::optional<ExportStyle> ParseExportStyle(std::string_view name);
ExportStyle ReadExportStyle(IRegistry& reg);
bool WriteExportStyle(IRegistry& reg, ExportStyle style);

// ---- XLS, classic: a worksheet of LABEL records holding the texts' own bytes ----
//
//   BOF    09 08 08 00 00 00 10 00 00 00 00 00
//   LABEL  04 02, 8 + L, row, column, format index 0, L, then the L bytes of the text
//          (one per cell, column by column, each column from row 0 down, empty cells included)
//   EOF    0A 00 00 00
// So a table of k columns and n rows gives 16 + 12*k*n + (sum of the texts' lengths) bytes. A text
// longer than 255 bytes, which no statistics cell holds, is cut there as in the portable file.
Result<Bytes> BuildXlsClassic(const TCellTable& table);

// ---- XLS, portable: a minimal BIFF8 workbook of one sheet of text cells ----
//
// Cell texts are stored as Unicode, converted from the text code page through its table, so a
// reader shows every name as the user's Windows does, whatever code pages the reader itself
// knows, and a byte the code page leaves undefined still arrives (as its C1 control). Readers
// that decode byte strings themselves fail on such bytes or take the font's character set over
// the CODEPAGE record, so the file holds no byte strings but pure ASCII ones.
//
// Records (id u16le, length u16le, data), in this order:
//   workbook globals:
//   BOF        09 08 10 00 00 06 05 00 + 12 x 00                (BIFF8, workbook globals)
//   CODEPAGE   42 00 02 00 cp(u16)                               (the text code page of the names)
//   FONT       31 00 15 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 cs 00 05 00 "Arial"
//                                                                (10 pt; cs: the code page's character
//                                                                set, 0 for 1252, CC for 1251...)
//   XF         E0 00 14 00 00 00 00 00 01 00 20 00 00 00 + 8 x 00 + C0 20
//                                                                (format 0: without it some readers
//                                                                show an empty sheet)
//   BOUNDSHEET 85 00 0E 00 61 00 00 00 00 00 06 00 "Sheet1"      (the sheet's BOF is at offset 0x61)
//   EOF        0A 00 00 00
//   the sheet:
//   BOF        09 08 10 00 00 06 10 00 + 12 x 00                (worksheet)
//   DIMENSIONS 00 02 0E 00 0(u32) n(u32) 0(u16) k(u16) 0(u16)    (one reader drops the first record
//                                                                after the sheet's BOF)
//   LABEL      one per cell, column by column, each column from row 0 down, empty cells included
//   EOF        0A 00 00 00
// So a table of k columns and n rows gives 139 + 13*k*n + (sum of the cut texts' lengths, twice
// the length for a text that is not pure ASCII) bytes.
inline constexpr std::size_t kXlsMaxLabelBytes = 255;  // the most characters a LABEL holds
inline constexpr std::int64_t kXlsMaxRows = 65536;     // the sheet's limits
inline constexpr std::int64_t kXlsMaxCols = 256;

// Appends one LABEL record: 04 02, 9 + B, row, column, format index 0, L, then the string: a
// byte 0 and the L ASCII bytes (B = L) for an ASCII text, else a byte 1 and the L characters of
// the code page as UTF-16LE (B = 2L). L = min(text length, 255); longer texts are cut.
void XlsWriteLabel(ByteWriter& stream, std::uint16_t column, std::uint16_t row, std::string_view text,
                   int codePage);

// The whole file, its CODEPAGE record and font declaring `codePage`, the code page of the cell
// texts. Fails (TooLarge) for a table of more rows or columns than a sheet holds.
Result<Bytes> BuildXlsPortable(const TCellTable& table, int codePage);

// The file of the style; `codePage` matters only to the portable one.
Result<Bytes> BuildXls(const TCellTable& table, int codePage, ExportStyle style);

// ---- CSV ----
//
// One line per row, ending CR LF; cells separated by ",". Each cell: double quotes doubled; a
// text without "," CR or LF that holds a double quote is enclosed in double quotes; an empty text
// becomes ""; a text with "," CR or LF gets each CR LF pair replaced by 0x0B and is enclosed.
std::string CsvCell(std::string_view text);
// In the portable style every cell first goes through SpreadsheetSafe; the classic style keeps
// the bytes other players' tools expect.
std::string BuildCsv(const TCellTable& table, ExportStyle style = ExportStyle::Classic);

// ---- Spreadsheet formulas ----
//
// A spreadsheet that opens a CSV or HTML file runs a cell starting with "=", "+", "-" or "@" (or
// a tab or CR) as a formula: `=cmd|' /C calc'!A0` starts a program, `@SUM(...)` computes. Names
// reach the files from logs other players send, so the portable style writes such a cell with a
// leading apostrophe, which spreadsheets read as "text follows" and do not show. A plain number
// with its sign ("-3", "+1", "-0.5") stays as it is.
bool LooksLikeFormula(std::string_view text);
std::string SpreadsheetSafe(std::string_view text);  // the text, with "'" before a formula

// ---- HTML: a style block and one table, to be pasted into web pages ----
//
// The fragment keeps the bytes of the text code page. In the portable style it opens with a line declaring
// it, <meta charset="windows-1251"> for 1251 (none for a code page without a web name): a browser or
// spreadsheet opening the file alone decodes the names with it, while a page that declares its own encoding
// ignores the element, so the fragment still pastes as it is. Spreadsheets open such files too, so
// the portable style writes the cells through SpreadsheetSafe as well.
//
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

// ---- Writers: build and write one file at a system path ----
//
// Failure texts are the ones the user sees: for XLS `Cannot create file "<path>". <reason>`, for
// CSV and HTML "Cannot Create file <path>".
Status SaveGridToXls(const TCellTable& table, const std::string& systemPath, int codePage, ExportStyle style);
Status SaveGridToCsv(const TCellTable& table, const std::string& systemPath,
                     ExportStyle style = ExportStyle::Classic);
Status SaveGridToHtml(const TCellTable& table, const std::string& systemPath, const HtmlColours& colours,
                      int codePage, ExportStyle style);

// ---- The export ----

enum class StatSaveFormat : std::int32_t { Xls = 0, Csv = 1, Html = 2 };

// The extension of a StatSaveFormat value (".xls", ".csv", ".html"); "" for any other value.
std::string StatFileExtension(std::int32_t format);

// UserName "__" HomeTeamAbbr "-" AwayTeamAbbr "_" kind "__" stamp extension, through the shared
// file-name rule (user and team names may hold bytes a file name cannot). A text of the code
// page: the file is created under rt.Text.HostFileName of it.
std::string StatFileName(const RuntimeValues& rt, std::string_view kind, std::string_view stamp,
                         std::string_view extension);

// Writes StatGrid ("teamstat"), PlayerStat ("playerstat") and SummaryGrid ("gamestat") into
// LogFolder, all with one time stamp from the clock, in the format StatSaveFormat (read afresh
// from the registry; a failed read is 0) and the style `style`, else ExportStyle as stored; a portable XLS
// or HTML file declares the code page rt.Text. Then sets
// Label4 "Team: ", Label7 "Player: " and Label8 "Summary: " followed by the file names. A format outside 0..2
// writes nothing and sets the bare prefixes. A file that cannot be written ends the export with its error:
// the files before it stay, later ones are not written, the labels are untouched. Returns the system paths
// written, in order.
Result<std::vector<std::string>> SaveStat(MainWindowState& window, const RuntimeValues& rt, IRegistry& reg,
                                          IClock& clock, std::optional<ExportStyle> style = std::nullopt);

}  // namespace rw
