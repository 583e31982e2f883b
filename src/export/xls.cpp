/*
 * Builds XLS files in two layouts and writes them. The classic builder emits a bare worksheet of
 * LABEL records holding the texts' own bytes. The portable builder emits a BIFF8 workbook-globals
 * block followed by the sheet, whose LABELs come from XlsWriteLabel. Both check the table size
 * first and list cells column by column. SaveGridToXls builds the file for the chosen style and
 * writes it atomically.
 */
#include "export/xls.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/files.h"
#include "export/write_error.h"

namespace rw {
namespace {

// BIFF8 BOF data: version 0x0600, the substream's type, then build, year, file history and
// lowest version, all left 0.
void XlsBof(ByteWriter& w, std::uint16_t type) {
  // The record is 20 bytes: id, length 16, then 16 data bytes.
  w.U16Le(0x0809);
  w.U16Le(16);
  w.U16Le(0x0600);
  w.U16Le(type);
  w.Fill(12);
}

// The font character set that goes with a code page, for readers that pick glyphs by it.
std::uint8_t FontCharSet(int codePage) {
  switch (codePage) {
    case 874:
      return 222;
    case 1250:
      return 238;
    case 1251:
      return 204;
    case 1253:
      return 161;
    case 1254:
      return 162;
    case 1255:
      return 177;
    case 1256:
      return 178;
    case 1257:
      return 186;
    case 1258:
      return 163;
    default:
      return 0;
  }
}

// Appended whole, record id and length included: 24 bytes.
constexpr std::uint8_t kXlsXf[] = {0xE0, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
constexpr std::uint8_t kXlsEof[] = {0x0A, 0x00, 0x00, 0x00};
// The globals add up to 20 (BOF) + 6 (CODEPAGE) + 25 (FONT) + 24 (XF) + 18 (BOUNDSHEET) + 4 (EOF)
// = 97 = 0x61, so changing any of those records means changing this offset.
constexpr std::uint32_t kXlsSheetOffset = 0x61;  // the globals' length

Status CheckXlsSize(std::int32_t cols, std::int32_t rows) {
  // These limits keep every row index within 16 bits for the u16 casts below, and 256 columns
  // still fits the u16 column bound in DIMENSIONS.
  if (cols > kXlsMaxCols || rows > kXlsMaxRows) {
    return MakeError(ErrorCode::TooLarge, "Table of " + std::to_string(cols) + " x " + std::to_string(rows) +
                                              " cells does not fit a spreadsheet.");
  }
  return Status::Ok();
}

}  // namespace

void XlsWriteLabel(ByteWriter& stream, std::uint16_t column, std::uint16_t row, std::string_view text,
                   int codePage) {
  const std::string_view cut = text.substr(0, std::min(text.size(), kXlsMaxLabelBytes));
  const auto len = static_cast<std::uint16_t>(cut.size());
  const bool ascii =
      std::all_of(cut.begin(), cut.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  stream.U16Le(0x0204);
  // The 9 counts row, column, format index, length and the flag byte. "abc" gives 12, and the
  // 255-byte cut keeps even 9 + 510 within 16 bits.
  stream.U16Le(static_cast<std::uint16_t>(9 + (ascii ? len : 2 * len)));
  stream.U16Le(row);
  stream.U16Le(column);
  stream.U16Le(0);  // format index
  stream.U16Le(len);
  stream.U8(ascii ? 0 : 1);
  if (ascii) {
    stream.Append(cut);
  } else {
    // Every table character is in the Basic Multilingual Plane: one UTF-16 unit each.
    for (char c : cut)
      stream.U16Le(static_cast<std::uint16_t>(CodePointOf(static_cast<unsigned char>(c), codePage)));
  }
}

Result<Bytes> BuildXlsClassic(const TCellTable& table) {
  const std::int32_t cols = table.ColCount();
  const std::int32_t rows = table.RowCount();
  if (Status st = CheckXlsSize(cols, rows); !st) return st.error();
  ByteWriter w;
  w.U16Le(0x0809);  // BOF: a worksheet
  w.U16Le(8);
  w.U16Le(0);
  w.U16Le(0x0010);
  w.Fill(4);
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::string_view text = table.CellView(c, r);
      const std::string_view cut = text.substr(0, std::min(text.size(), kXlsMaxLabelBytes));
      w.U16Le(0x0204);
      // This record has no flag byte, unlike the portable LABEL, so the data length is 8 + L.
      w.U16Le(static_cast<std::uint16_t>(8 + cut.size()));
      w.U16Le(static_cast<std::uint16_t>(r));
      w.U16Le(static_cast<std::uint16_t>(c));
      w.U16Le(0);  // format index
      w.U16Le(static_cast<std::uint16_t>(cut.size()));
      w.Append(cut);
    }
  }
  w.Append(ByteSpan(kXlsEof));
  return w.Take();
}

Result<Bytes> BuildXls(const TCellTable& table, int codePage, ExportStyle style) {
  return style == ExportStyle::Portable ? BuildXlsPortable(table, codePage) : BuildXlsClassic(table);
}

Result<Bytes> BuildXlsPortable(const TCellTable& table, int codePage) {
  const std::int32_t cols = table.ColCount();
  const std::int32_t rows = table.RowCount();
  if (Status st = CheckXlsSize(cols, rows); !st) return st.error();
  ByteWriter w;
  XlsBof(w, 0x0005);
  w.U16Le(0x0042);  // CODEPAGE
  w.U16Le(2);
  w.U16Le(static_cast<std::uint16_t>(codePage));
  w.U16Le(0x0031);  // FONT: 10 pt, no attributes, automatic colour, normal weight, Arial
  // The 21 data bytes are: height 200 in twentieths of a point (10 pt), options, colour, weight
  // 400, four zero bytes, character set, a zero byte, name length 5, flag, and "Arial".
  w.U16Le(21);
  w.U16Le(200);
  w.U16Le(0);
  w.U16Le(0x7FFF);
  w.U16Le(400);
  w.Fill(4);  // escapement, underline, family
  w.U8(FontCharSet(codePage));
  w.U8(0);
  w.U8(5);
  w.U8(0);  // the name's characters are single bytes
  w.Append(std::string_view("Arial"));
  w.Append(ByteSpan(kXlsXf));
  w.U16Le(0x0085);  // BOUNDSHEET: a visible worksheet
  // The 14 bytes are: the 4-byte sheet offset, 2 option bytes, name length 6, flag 0, and
  // "Sheet1".
  w.U16Le(14);
  w.U32Le(kXlsSheetOffset);
  w.U16Le(0);
  w.U8(6);
  w.U8(0);
  w.Append(std::string_view("Sheet1"));
  w.Append(ByteSpan(kXlsEof));

  XlsBof(w, 0x0010);
  w.U16Le(0x0200);  // DIMENSIONS: rows 0..n-1, columns 0..k-1
  w.U16Le(14);
  w.U32Le(0);
  // Counts are stored one past the last index: a table of 4 columns and 3 rows writes 3 here and 4
  // as the column bound.
  w.U32Le(static_cast<std::uint32_t>(rows));
  w.U16Le(0);
  w.U16Le(static_cast<std::uint16_t>(cols));
  w.U16Le(0);
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      XlsWriteLabel(w, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r), table.CellView(c, r),
                    codePage);
    }
  }
  w.Append(ByteSpan(kXlsEof));
  return w.Take();
}

Status SaveGridToXls(const TCellTable& table, const std::string& systemPath, int codePage,
                     ExportStyle style) {
  auto bytes = BuildXls(table, codePage, style);
  // Build and write failures both go through XlsFileError, which names the path.
  if (!bytes) return XlsFileError(systemPath, bytes.error());
  Status st = WriteFileAtomic(systemPath, *bytes);
  if (!st) return XlsFileError(systemPath, st.error());
  return Status::Ok();
}

}  // namespace rw
