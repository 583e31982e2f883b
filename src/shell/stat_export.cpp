/*
 * Turns a cell table into XLS, CSV or HTML bytes and writes them to files. The XLS builders emit
 * BIFF records through ByteWriter: the classic one writes raw LABEL bytes, and the portable one
 * writes a workbook whose globals come before the sheet. CSV and HTML are built as strings, and
 * the portable style passes each cell through SpreadsheetSafe first. The style comes from the
 * caller or from the registry value ExportStyle. SaveStat reads the format and style, builds the
 * three tables' files in turn with one shared time stamp, writes each under a name not yet taken,
 * and only then sets the window labels.
 */
#include "shell/stat_export.h"
#include "common/registry_keys.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/datetime.h"
#include "common/files.h"
#include "common/paths.h"

namespace rw {
namespace {

// BIFF8 BOF data: version 0x0600, the substream's type, then build, year, file history and
// lowest version, all left 0.
void XlsBof(ByteWriter& w, std::uint16_t type) {
  // Record id 0x0809 with a 16-byte body: version and type take 4 bytes, and the 12 zero bytes
  // complete it, 20 bytes in all.
  w.U16Le(0x0809);
  w.U16Le(16);
  w.U16Le(0x0600);
  w.U16Le(type);
  w.Fill(12);
}

// The font character set that goes with a code page, for readers that pick glyphs by it.
std::uint8_t FontCharSet(int codePage) {
  // Code pages not listed here, 1252 among them, give 0.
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

// Written verbatim as one whole XF record, header included: 24 bytes, so changing its length
// changes kXlsSheetOffset.
constexpr std::uint8_t kXlsXf[] = {0xE0, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
// EOF record: id 0x000A with an empty body.
constexpr std::uint8_t kXlsEof[] = {0x0A, 0x00, 0x00, 0x00};
// Sum of the globals' records: BOF 20 + CODEPAGE 6 + FONT 25 + XF 24 + BOUNDSHEET 18 + EOF 4 = 97
// = 0x61, so any change to those records must change this offset too.
constexpr std::uint32_t kXlsSheetOffset = 0x61;  // the globals' length

// The system's reason inside an error of WriteFileAtomic, whose message reads
// `Cannot ... file "<path>". <reason>`.
std::string ReasonOf(const Error& e, const std::string& path) {
  // E.g. for path x.xls and the message Cannot write file "x.xls". Access is denied, the result is
  // Access is denied.
  const std::string marker = "\"" + path + "\". ";
  const auto at = e.message.find(marker);
  // A message without the marker is returned whole.
  if (at == std::string::npos) return e.message;
  return e.message.substr(at + marker.size());
}

std::string Hex6(std::uint32_t rgb) {
  char buf[8];
  // Only the low 24 bits are printed, zero-padded: 0xF0F0F0 gives F0F0F0 and 0x1FF gives 0001FF;
  // six digits and the terminator fit the buffer.
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

bool OnlyBlanksAndControls(std::string_view text) {
  // True for an empty text too, since all_of holds over no elements; bytes are compared unsigned,
  // so bytes 0x80 and above never count as blanks.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

Status CheckXlsSize(std::int32_t cols, std::int32_t rows) {
  // The limits are inclusive: 256 columns and 65536 rows pass, and every index then fits the
  // 16-bit row and column fields; 257 columns fail.
  if (cols > kXlsMaxCols || rows > kXlsMaxRows) {
    return MakeError(ErrorCode::TooLarge, "Table of " + std::to_string(cols) + " x " + std::to_string(rows) +
                                              " cells does not fit a spreadsheet.");
  }
  return Status::Ok();
}

}  // namespace

std::string HtmlCharset(int codePage) {
  // Any code page IsKnownCodePage accepts gets the windows- form, e.g. 1251 gives windows-1251.
  // Any code page neither known nor listed below gives the empty string, which BuildHtml takes as
  // no meta line.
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

void XlsWriteLabel(ByteWriter& stream, std::uint16_t column, std::uint16_t row, std::string_view text,
                   int codePage) {
  // The cut comes first, so the character count and the record length both fit 16 bits: at most 9
  // + 2*255 = 519.
  const std::string_view cut = text.substr(0, std::min(text.size(), kXlsMaxLabelBytes));
  const auto len = static_cast<std::uint16_t>(cut.size());
  // One byte of 0x80 or above makes the whole label UTF-16; e.g. a 4-byte text with one such byte
  // gives a body of 9 + 8 = 17 bytes.
  const bool ascii =
      std::all_of(cut.begin(), cut.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  stream.U16Le(0x0204);
  // Nine bytes of row, column, format index, character count and flag byte, then the characters.
  stream.U16Le(static_cast<std::uint16_t>(9 + (ascii ? len : 2 * len)));
  stream.U16Le(row);
  stream.U16Le(column);
  stream.U16Le(0);  // format index
  stream.U16Le(len);
  // Flag byte: 0 for one byte per character, 1 for UTF-16LE.
  stream.U8(ascii ? 0 : 1);
  if (ascii) {
    stream.Append(cut);
  } else {
    // Every table character is in the Basic Multilingual Plane: one UTF-16 unit each.
    for (char c : cut)
      stream.U16Le(static_cast<std::uint16_t>(CodePointOf(static_cast<unsigned char>(c), codePage)));
  }
}

ExportStyle ExportStyleOf(std::int32_t stored) {
  // Only the stored value 1 gives portable; 0, negatives and every other value give classic.
  return stored == static_cast<std::int32_t>(ExportStyle::Portable) ? ExportStyle::Portable
                                                                    : ExportStyle::Classic;
}

std::string_view ExportStyleName(ExportStyle style) {
  return style == ExportStyle::Portable ? "portable" : "classic";
}

std::optional<ExportStyle> ParseExportStyle(std::string_view name) {
  if (name == "classic") return ExportStyle::Classic;
  if (name == "portable") return ExportStyle::Portable;
  return std::nullopt;
}

ExportStyle ReadExportStyle(IRegistry& reg) {
  // Read without opening the key for writing, so reading the style never creates a store.
  const auto value = reg.GetValue(RootKey::CurrentUser, kSettingsKey, "ExportStyle");
  // A missing value, or one stored as another type, gives classic.
  return value && value->type == RegValue::Type::Integer ? ExportStyleOf(value->number)
                                                         : ExportStyle::Classic;
}

bool WriteExportStyle(IRegistry& reg, ExportStyle style) {
  // Stores 0 or 1, the values ExportStyleOf maps back.
  return WriteRegInteger(reg, "HCU", kSettingsKey, "ExportStyle", static_cast<std::int32_t>(style));
}

Result<Bytes> BuildXlsClassic(const TCellTable& table) {
  const std::int32_t cols = table.ColCount();
  const std::int32_t rows = table.RowCount();
  // The size is checked before any byte is written, so an oversized table yields only the error.
  if (Status st = CheckXlsSize(cols, rows); !st) return st.error();
  ByteWriter w;
  // The BOF body is 8 bytes: version 0, type 0x0010, then four zero bytes, 12 bytes with the
  // header.
  w.U16Le(0x0809);  // BOF: a worksheet
  w.U16Le(8);
  w.U16Le(0);
  w.U16Le(0x0010);
  w.Fill(4);
  // Column-major order: every row of column 0, then of column 1, the same order as the portable
  // builder.
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::string_view text = table.CellView(c, r);
      const std::string_view cut = text.substr(0, std::min(text.size(), kXlsMaxLabelBytes));
      w.U16Le(0x0204);
      // Eight body bytes of row, column, format index and length, then the raw bytes in the
      // table's code page, with no flag byte.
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
  // codePage is not passed on for the classic style.
  return style == ExportStyle::Portable ? BuildXlsPortable(table, codePage) : BuildXlsClassic(table);
}

Result<Bytes> BuildXlsPortable(const TCellTable& table, int codePage) {
  const std::int32_t cols = table.ColCount();
  const std::int32_t rows = table.RowCount();
  if (Status st = CheckXlsSize(cols, rows); !st) return st.error();
  ByteWriter w;
  // Workbook globals first: the offset in BOUNDSHEET counts their bytes, so their order and
  // lengths must stay as written.
  XlsBof(w, 0x0005);
  w.U16Le(0x0042);  // CODEPAGE
  w.U16Le(2);
  // The code page goes into 16 bits as given; 65001 fits.
  w.U16Le(static_cast<std::uint16_t>(codePage));
  w.U16Le(0x0031);  // FONT: 10 pt, no attributes, automatic colour, normal weight, Arial
  // A 21-byte body: height 200 in twentieths of a point, attributes, colour 0x7FFF, weight 400,
  // four zero bytes, character set, a reserved byte, name length 5, flag, then the name.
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
  w.U16Le(14);
  // The absolute stream offset of the sheet's BOF, which directly follows the globals' EOF.
  w.U32Le(kXlsSheetOffset);
  w.U16Le(0);
  w.U8(6);
  w.U8(0);
  w.Append(std::string_view("Sheet1"));
  w.Append(ByteSpan(kXlsEof));

  // The sheet starts here, at byte 97.
  XlsBof(w, 0x0010);
  w.U16Le(0x0200);  // DIMENSIONS: rows 0..n-1, columns 0..k-1
  w.U16Le(14);
  w.U32Le(0);
  // Row and column bounds are one past the last index, so an empty table gives 0 and 0.
  w.U32Le(static_cast<std::uint32_t>(rows));
  w.U16Le(0);
  w.U16Le(static_cast<std::uint16_t>(cols));
  w.U16Le(0);
  // The 16-bit casts cannot truncate once CheckXlsSize has passed.
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      XlsWriteLabel(w, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r), table.CellView(c, r),
                    codePage);
    }
  }
  w.Append(ByteSpan(kXlsEof));
  return w.Take();
}

std::string CsvCell(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  // Each quote is doubled first, so the tests below see the doubled form.
  for (char c : text) {
    s += c;
    if (c == '"') s += '"';
  }
  // A line break splits the row just as a comma splits the cell, so both get the enclosure.
  const bool enclose = s.find_first_of(",\r\n") != std::string::npos;
  // E.g. a"b becomes a""b and then "a""b"; a text that also holds a comma is enclosed only once,
  // below.
  if (!enclose && s.find('"') != std::string::npos) s = '"' + s + '"';
  // Only an empty input is still empty here; it becomes two quote characters.
  if (s.empty()) s = "\"\"";
  if (enclose) {
    std::string t;
    t.reserve(s.size() + 2);
    t += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Only a CR LF pair becomes 0x0B, and a lone CR or LF is kept inside the quotes. E.g. a,b
      // then CR LF then c becomes a quote, a,b, byte 0x0B, c and a closing quote.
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

bool LooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char first = text[0];
  // Tab, CR, '=' and '@' mark a formula whatever follows them.
  if (first == '\t' || first == '\r' || first == '=' || first == '@') return true;
  if (first != '+' && first != '-') return false;
  // A plain number with its sign is data, not a formula: "-3", "+12", "-0.5".
  std::size_t i = 1, digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  // Both point and comma count as a decimal mark.
  if (digits > 0 && i < text.size() && (text[i] == '.' || text[i] == ',')) {
    std::size_t fraction = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++fraction;
    // A sign, digits and a bare mark, such as "-3.", count as a formula.
    if (fraction == 0) return true;
  }
  // "-3", "-0.5" and "+1,5" end right after their digits and return false; "-", "+x" and "-3a"
  // return true.
  return digits == 0 || i != text.size();
}

std::string SpreadsheetSafe(std::string_view text) {
  // E.g. "=SUM(A1)" becomes "'=SUM(A1)", while "-12" stays as it is.
  if (!LooksLikeFormula(text)) return std::string(text);
  std::string out = "'";
  out += text;
  return out;
}

std::string BuildCsv(const TCellTable& table, ExportStyle style) {
  std::string out;
  // Unlike the XLS builders this goes row by row. Every row, the last included, ends in CR LF, and
  // an empty table gives an empty string.
  for (std::int32_t r = 0; r < table.RowCount(); ++r) {
    for (std::int32_t c = 0; c < table.ColCount(); ++c) {
      if (c > 0) out += ',';
      const std::string_view cell = table.CellView(c, r);
      // SpreadsheetSafe runs before CsvCell, so the apostrophe lands inside any enclosing quotes.
      out += style == ExportStyle::Portable ? CsvCell(SpreadsheetSafe(cell)) : CsvCell(cell);
    }
    out += "\r\n";
  }
  return out;
}

std::string HtmlCellContent(std::string_view text, bool titleRow) {
  // A title cell of only blanks is kept as it is. An empty data cell, or one of only blanks and
  // controls, becomes <br>.
  if (titleRow ? text.empty() : OnlyBlanksAndControls(text)) return "<br>";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // Only CR becomes a break and LF is copied, so CR LF gives <br> followed by the LF.
      case '\r':
        out += "<br>";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string BuildHtml(const TCellTable& table, const HtmlColours& colours, int codePage, ExportStyle style) {
  // The colour strings go through Hex6, so only the low 24 bits of each colour count.
  const std::string text = "color: #" + Hex6(colours.windowText);
  const std::string title = "background-color: #" + Hex6(colours.header) + ";" + text +
                            ";font-size:10pt;font-weight: bold;font-family: Tahoma;vertical-align: top";
  const std::string data = "background-color: #" + Hex6(colours.window) + ";" + text +
                           ";font-size:9pt;font-family: Tahoma;vertical-align: top";
  std::string out;
  // The classic style never gets the meta line; the portable one gets it only when HtmlCharset
  // knows a web name.
  const std::string charset = style == ExportStyle::Portable ? HtmlCharset(codePage) : std::string();
  if (!charset.empty()) out += "<meta charset=\"" + charset + "\">\r\n";
  out += "<style>\r\n";
  // Styles are numbered in the order of first use: the title row, then the data rows.
  out += ".c0 {" + title + "}\r\n";
  // Class c1 is defined only when a data row exists; row 0 uses c0 and every later row uses c1.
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
      // Row 0 is passed as the title row, which changes its blank handling.
      out += style == ExportStyle::Portable ? HtmlCellContent(SpreadsheetSafe(cell), r == 0)
                                            : HtmlCellContent(cell, r == 0);
      out += "</td>\r\n";
    }
    out += "</tr>\r\n";
  }
  out += "</table>\r\n\r\n";
  return out;
}

Status SaveGridToXls(const TCellTable& table, const std::string& systemPath, int codePage,
                     ExportStyle style) {
  auto bytes = BuildXls(table, codePage, style);
  // A builder failure such as TooLarge gets the same prefix as a write failure, and nothing is
  // written.
  if (!bytes) {
    return MakeError(bytes.error().code,
                     "Cannot create file \"" + systemPath + "\". " + bytes.error().message);
  }
  Status st = WriteFileAtomic(systemPath, *bytes);
  if (!st) {
    return MakeError(st.error().code,
                     "Cannot create file \"" + systemPath + "\". " + ReasonOf(st.error(), systemPath));
  }
  return Status::Ok();
}

Status SaveGridToCsv(const TCellTable& table, const std::string& systemPath, ExportStyle style) {
  Status st = WriteFileAtomic(systemPath, AsBytes(BuildCsv(table, style)));
  // The write error's text is dropped; only its code is kept.
  if (!st) return MakeError(st.error().code, "Cannot Create file " + systemPath);
  return Status::Ok();
}

Status SaveGridToHtml(const TCellTable& table, const std::string& systemPath, const HtmlColours& colours,
                      int codePage, ExportStyle style) {
  Status st = WriteFileAtomic(systemPath, AsBytes(BuildHtml(table, colours, codePage, style)));
  if (!st) return MakeError(st.error().code, "Cannot Create file " + systemPath);
  return Status::Ok();
}

std::string StatFileExtension(std::int32_t format) {
  // The values follow StatSaveFormat: 0, 1 and 2. Any other value gives the empty string, for
  // which SaveStat writes nothing.
  switch (format) {
    case static_cast<std::int32_t>(StatSaveFormat::Xls):
      return ".xls";
    case static_cast<std::int32_t>(StatSaveFormat::Csv):
      return ".csv";
    case static_cast<std::int32_t>(StatSaveFormat::Html):
      return ".html";
    default:
      return "";
  }
}

std::string StatFileName(const RuntimeValues& rt, std::string_view kind, std::string_view stamp,
                         std::string_view extension) {
  std::string name = rt.UserName;
  name += "__";
  name += rt.HomeTeamAbbr;
  name += '-';
  name += rt.AwayTeamAbbr;
  name += '_';
  name += kind;
  name += "__";
  name += stamp;
  name += extension;
  // For user U, teams H and A, kind teamstat and stamp S, the name is U__H-A_teamstat__S.xls
  // before SafeFileName applies.
  return SafeFileName(name);
}

Result<std::vector<std::string>> SaveStat(MainWindowState& window, const RuntimeValues& rt, IRegistry& reg,
                                          IClock& clock, std::optional<ExportStyle> style) {
  struct Export {
    const TCellTable* table;
    const char* kind;
    LabelId label;
    const char* prefix;
  };
  // Fixed order of team, player and summary: files are written and labels set in this order, and
  // names[i] pairs with exports[i].
  const std::array<Export, 3> exports{{
      {&window.StatGrid, "teamstat", LabelId::Label4, "Team: "},
      {&window.PlayerStat, "playerstat", LabelId::Label7, "Player: "},
      {&window.SummaryGrid, "gamestat", LabelId::Label8, "Summary: "},
  }};

  // The clock is read once, so all three files share the stamp.
  const std::string stamp = FileTimeStamp(clock.Now());
  // The format is read on every call; per the header a failed read is 0, which is XLS.
  const std::int32_t format = ReadRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat");
  const std::string extension = StatFileExtension(format);
  const ExportStyle chosen = style ? *style : ReadExportStyle(reg);

  // names stays empty for a format without an extension, so the labels get the bare prefixes.
  std::array<std::string, 3> names;
  std::vector<std::string> written;
  if (!extension.empty()) {
    const auto kind = static_cast<StatSaveFormat>(format);
    for (std::size_t i = 0; i < exports.size(); ++i) {
      const TCellTable& table = *exports[i].table;
      Bytes bytes;
      if (kind == StatSaveFormat::Xls) {
        auto xls = BuildXls(table, rt.Text.codePage, chosen);
        if (!xls) {
          // The message uses the unnumbered name, since no numbered form has been tried yet.
          const std::string path = JoinSystemPath(
              rt.LogFolder, rt.Text.HostFileName(StatFileName(rt, exports[i].kind, stamp, extension)));
          return MakeError(xls.error().code, "Cannot create file \"" + path + "\". " + xls.error().message);
        }
        bytes = std::move(*xls);
      } else {
        const std::string text = kind == StatSaveFormat::Csv ? BuildCsv(table, chosen)
                                                             : BuildHtml(table, {}, rt.Text.codePage, chosen);
        bytes.assign(text.begin(), text.end());
      }
      // A statistics file is never replaced: a taken name (two exports in one second, the hour
      // that repeats when summer time ends) gets the first free numbered form.
      const std::string name = StatFileName(rt, exports[i].kind, stamp, extension);
      // Builds the same message forms as SaveGridToXls and the CSV and HTML writers.
      auto failed = [&](const std::string& path, const Error& e) {
        if (kind == StatSaveFormat::Xls)
          return MakeError(e.code, "Cannot create file \"" + path + "\". " + ReasonOf(e, path));
        return MakeError(e.code, "Cannot Create file " + path);
      };
      std::string path;
      for (int n = 1;; ++n) {
        // The plain name is tried first, then the NumberedFileName forms from 2 upward.
        names[i] = n == 1 ? name : NumberedFileName(name, n);
        path = JoinSystemPath(rt.LogFolder, rt.Text.HostFileName(names[i]));
        // The bytes built above are reused for every name tried.
        auto st = WriteNewFileAtomic(path, bytes);
        // A failed write ends the whole export: earlier files stay and the labels are not set.
        if (!st) return failed(path, st.error());
        // True means the file was created; false means the name was taken, so the next number is
        // tried.
        if (*st) break;
        // Through failed, the XLS message reduces via ReasonOf to the sentence after the path: The
        // name and its numbered forms are all taken.
        if (n == kMaxNumberedNames) {
          return failed(path,
                        MakeError(ErrorCode::Io, "Cannot create file \"" + path +
                                                     "\". The name and its numbered forms are all taken."));
        }
      }
      written.push_back(path);
    }
  }
  for (std::size_t i = 0; i < exports.size(); ++i) {
    // Reached only when every file was written or none was attempted.
    window.SetLabel(exports[i].label, exports[i].prefix + names[i]);
  }
  return written;
}

}  // namespace rw
