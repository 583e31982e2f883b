#pragma once
// The XLS statistics file, in two styles.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/result.h"
#include "model/cell_table.h"
#include "shell/export_settings.h"

namespace rw {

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

// Builds the file and writes it at a system path, whole and atomically; fails with
// `Cannot create file "<path>". <reason>`.
Status SaveGridToXls(const TCellTable& table, const std::string& systemPath, int codePage, ExportStyle style);

}  // namespace rw
