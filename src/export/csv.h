#pragma once
// The CSV statistics file.
//
// One line per row, ending CR LF; cells separated by ",". Each cell: double quotes doubled; a
// text without "," CR or LF that holds a double quote is enclosed in double quotes; an empty text
// becomes ""; a text with "," CR or LF gets each CR LF pair replaced by 0x0B and is enclosed.

#include <string>
#include <string_view>

#include "common/result.h"
#include "model/cell_table.h"
#include "shell/export_settings.h"

namespace rw {

std::string CsvCell(std::string_view text);
// In the portable style every cell first goes through SpreadsheetSafe; the classic style keeps
// the bytes other players' tools expect.
std::string BuildCsv(const TCellTable& table, ExportStyle style = ExportStyle::Classic);

// Builds the file and writes it at a system path, whole and atomically; fails with
// "Cannot Create file <path>".
Status SaveGridToCsv(const TCellTable& table, const std::string& systemPath,
                     ExportStyle style = ExportStyle::Classic);

}  // namespace rw
