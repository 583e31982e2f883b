/*
 * Checks the statistics export. It covers byte-exact XLS files in the classic and portable styles,
 * CSV quoting and the apostrophe put before formula-like cells, and HTML escaping and headers. It
 * also covers SaveStat, which reads the stored format and style from a registry and writes the
 * team, player and summary tables to three files named from the run's values and a fixed clock.
 * Hex and ReadText give exact bytes to compare. SizeRuleTable builds a table whose total text
 * length is known, so file sizes can be checked by formula. Every SaveStat case shares the
 * SaveStatTest folder, clock, window and registry, and looping cases empty the folder after each
 * pass.
 */
#include "export/stat_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/files.h"
#include "export/csv.h"
#include "export/html.h"
#include "export/xls.h"
#include "support/fakes.h"
#include "support/golden.h"
#include "support/write_failure.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Reads whitespace-separated hex tokens until the first one that does not parse; each value is cut
// to its low byte, so a token like 1FF would add 0xFF rather than fail.
Bytes Hex(std::string_view hex) {
  Bytes out;
  std::istringstream in{std::string(hex)};
  unsigned v;
  while (in >> std::hex >> v) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

std::string ReadText(const fs::path& p) {
  // Binary mode keeps CR LF pairs and bytes above 127 exactly as written, which the byte-for-byte
  // and string comparisons below depend on.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only three cells are set, yet the expected bytes hold four cell records: the unset cell (1,1)
// still gets a record with zero-length text, and the records follow the (column,row) order the
// comments label.
TEST(XlsTest, ClassicSmallTableByteForByte) {
  TCellTable t(2, 2);
  t.SetCell(0, 0, "Team");
  t.SetCell(1, 0, "Goal");
  t.SetCell(0, 1, "ABC");
  const Bytes expected =
      Hex("09 08 08 00 00 00 10 00 00 00 00 00 "              // BOF
          "04 02 0C 00 00 00 00 00 00 00 04 00 54 65 61 6D "  // (0,0) Team
          "04 02 0B 00 01 00 00 00 00 00 03 00 41 42 43 "     // (0,1) ABC
          "04 02 0C 00 00 00 01 00 00 00 04 00 47 6F 61 6C "  // (1,0) Goal
          "04 02 08 00 01 00 01 00 00 00 00 00 "              // (1,1) empty
          "0A 00 00 00");                                     // EOF
  for (int codePage : {1252, 1251}) {                         // the code page does not enter a classic file
    auto bytes = BuildXls(t, codePage, ExportStyle::Classic);
    ASSERT_TRUE(bytes.ok());
    EXPECT_TRUE(test::BytesEqual(expected, *bytes));
  }
}

// A 3 x 4 table of "x" runs of differing lengths, some empty; `textBytes` gets their total.
TCellTable SizeRuleTable(std::size_t& textBytes) {
  TCellTable t(3, 4);
  textBytes = 0;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 4; ++r) {
      // Cell (c,r) is empty when c*4+r is a multiple of 5 and otherwise holds c*7+r x's; e.g.
      // (1,2): 6 is not a multiple, so 9 x's, while (1,1): 5 is, so empty, and (0,0) is empty too.
      const std::string text((c * 4 + r) % 5 == 0 ? 0 : c * 7 + r, 'x');
      t.SetCell(c, r, text);
      textBytes += text.size();
    }
  }
  return t;
}

// Every byte of a text is written as it is, whatever its value, and the file's size follows from
// the table alone.
TEST(XlsTest, ClassicSizeRuleAndRawBytes) {
  std::size_t textBytes = 0;
  TCellTable t = SizeRuleTable(textBytes);
  const std::string raw("\xC8\x98\x00\xFF\r\n", 6);
  t.SetCell(1, 2, raw);
  // Cell (1,2) held 1*7+2 = 9 x's before the six raw bytes replaced it, so the total loses 9 and
  // gains 6.
  textBytes = textBytes - (1 * 7 + 2) + raw.size();
  auto bytes = BuildXlsClassic(t);
  ASSERT_TRUE(bytes.ok());
  // The classic size follows from the table alone: 16 fixed bytes (the 12-byte BOF and 4-byte EOF
  // of the byte test), a 12-byte record head for each of the 3*4 = 12 cells, and the text bytes
  // unchanged in number.
  EXPECT_EQ(bytes->size(), 16 + 12 * 3 * 4 + textBytes);
  const std::string file = ToString(*bytes);
  // Finding the whole record, head and text together, shows the NUL, 0xFF and CR LF bytes pass
  // through as they are, right after a head for column 1, row 2.
  const std::string label = std::string("\x04\x02\x0E\x00\x02\x00\x01\x00\x00\x00\x06\x00", 12) + raw;
  EXPECT_NE(file.find(label), std::string::npos);

  // One row past 65536 and one column past 256 are each refused with TooLarge instead of being cut
  // down.
  for (const auto& [cols, rows] : {std::pair{1, 65537}, std::pair{257, 1}}) {
    auto refused = BuildXlsClassic(TCellTable(cols, rows));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::TooLarge);
  }
}

// Unlike the classic file, the portable one opens with a globals part and a worksheet BOF and
// DIMENSIONS, and each cell record is one byte longer, with an extra byte before its text.
TEST(XlsTest, PortableSmallTableByteForByte) {
  TCellTable t(2, 2);
  t.SetCell(0, 0, "Team");
  t.SetCell(1, 0, "Goal");
  t.SetCell(0, 1, "ABC");
  const Bytes expected =
      Hex("09 08 10 00 00 06 05 00 00 00 00 00 00 00 00 00 00 00 00 00 "              // BOF, workbook globals
          "42 00 02 00 E4 04 "                                                        // CODEPAGE 1252
          "31 00 15 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 00 "              // FONT 10 pt, ANSI
          "41 72 69 61 6C "                                                           //   "Arial"
          "E0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20 "  // XF
          "85 00 0E 00 61 00 00 00 00 00 06 00 53 68 65 65 74 31 "                    // BOUNDSHEET at 0x61
          "0A 00 00 00 "                                                              // EOF
          "09 08 10 00 00 06 10 00 00 00 00 00 00 00 00 00 00 00 00 00 "              // BOF, worksheet
          "00 02 0E 00 00 00 00 00 02 00 00 00 00 00 02 00 00 00 "                    // DIMENSIONS 2 x 2
          "04 02 0D 00 00 00 00 00 00 00 04 00 00 54 65 61 6D "                       // (0,0) Team
          "04 02 0C 00 01 00 00 00 00 00 03 00 00 41 42 43 "                          // (0,1) ABC
          "04 02 0D 00 00 00 01 00 00 00 04 00 00 47 6F 61 6C "                       // (1,0) Goal
          "04 02 09 00 01 00 01 00 00 00 00 00 00 "                                   // (1,1) empty
          "0A 00 00 00");                                                             // EOF
  // The portable output depends on the code page, which is why this test fixes 1252 while the
  // classic test loops over two.
  auto bytes = BuildXls(t, 1252, ExportStyle::Portable);
  ASSERT_TRUE(bytes.ok());
  EXPECT_TRUE(test::BytesEqual(expected, *bytes));
}

// A text with a byte above 127 is written as the UTF-16 of its code page's characters, an
// undefined byte as its C1 control; the font carries the code page's character set.
TEST(XlsTest, TextsOutsideAsciiAreUtf16OfTheCodePage) {
  // Each case gives the code page, a one-cell text, the LABEL record expected for it, and the FONT
  // character-set byte expected for that code page.
  const struct {
    int codePage;
    std::string text;
    std::string_view label;
    std::uint8_t charSet;
  } cases[] = {
      {1252, "J\xE1gr\x81", "04 02 13 00 00 00 00 00 00 00 05 00 01 4A 00 E1 00 67 00 72 00 81 00", 0},
      {1251, "\xC8\x98", "04 02 0D 00 00 00 00 00 00 00 02 00 01 18 04 98 00", 204},
      {1250, "\x8A", "04 02 0B 00 00 00 00 00 00 00 01 00 01 60 01", 238},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    TCellTable t(1, 1);
    t.SetCell(0, 0, c.text);
    auto bytes = BuildXls(t, c.codePage, ExportStyle::Portable);
    ASSERT_TRUE(bytes.ok());
    ByteReader rd(*bytes);
    // Offset 24 is the CODEPAGE value: the globals BOF takes 20 bytes and the CODEPAGE record head
    // 4 more.
    EXPECT_EQ(rd.U16LeAt(24), c.codePage);  // CODEPAGE
    // The FONT record starts at 26, after the 6-byte CODEPAGE record, so offset 42 is byte 12 of
    // its data, the character-set byte.
    EXPECT_EQ((*bytes)[42], c.charSet);     // FONT
    const Bytes label = Hex(c.label);
    // 139 is every byte apart from cell records: 97 bytes of globals, which is why the sheet
    // offset in the byte test reads 0x61, plus 42 of worksheet BOF, DIMENSIONS and EOF.
    ASSERT_EQ(bytes->size(), 139 + label.size());
    // With one cell the only LABEL sits directly before the 4-byte EOF, so it is cut out by
    // counting back from the end.
    EXPECT_EQ(Bytes(bytes->end() - 4 - static_cast<std::ptrdiff_t>(label.size()), bytes->end() - 4), label);
  }
}

TEST(XlsTest, SizeRuleAndLongTextCut) {
  std::size_t textBytes = 0;
  TCellTable t = SizeRuleTable(textBytes);
  t.SetCell(1, 2, "\xE9t\xE9");  // not ASCII: two bytes a character
  // Cell (1,2) held 9 x's; its three-character replacement costs 2*3 = 6 bytes because non-ASCII
  // text is written as two bytes a character.
  textBytes = textBytes - (1 * 7 + 2) + 2 * 3;
  const std::string longText(300, 'L');
  t.SetCell(2, 3, longText);
  // Cell (2,3) held 2*7+3 = 17 x's; the 300-character text adds only 255 bytes because it is cut.
  textBytes = textBytes - (2 * 7 + 3) + 255;
  auto bytes = BuildXlsPortable(t, 1252);
  ASSERT_TRUE(bytes.ok());
  // The portable size is the 139 fixed bytes, plus a 13-byte head for each of the 12 cells (the 12
  // classic bytes and the extra byte before the text), plus the text bytes.
  EXPECT_EQ(bytes->size(), 139 + 13 * 3 * 4 + textBytes);

  // The last LABEL (column 2, row 3) precedes EOF: length 9 + 255 and the first 255 bytes.
  const std::size_t last = bytes->size() - 4 - 13 - 255;
  ByteReader rd(*bytes);
  // 0x0204 is the LABEL record type, the same first two bytes every cell record in the byte tables
  // starts with.
  EXPECT_EQ(rd.U16LeAt(last), 0x0204);
  EXPECT_EQ(rd.U16LeAt(last + 2), 9 + 255);
  EXPECT_EQ(rd.U16LeAt(last + 4), 3);  // row
  EXPECT_EQ(rd.U16LeAt(last + 6), 2);  // column
  // The text length field also says 255, so the record's length, its text length and the bytes
  // written all agree after the cut.
  EXPECT_EQ(rd.U16LeAt(last + 10), 255);
  EXPECT_EQ(ToString(*rd.SpanAt(last + 13, 255)), longText.substr(0, 255));
}

TEST(XlsTest, TableBeyondTheSheetsLimitsIsRefused) {
  for (const auto& [cols, rows] : {std::pair{1, 65537}, std::pair{257, 1}}) {
    TCellTable t(cols, rows);
    auto bytes = BuildXlsPortable(t, 1252);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().code, ErrorCode::TooLarge);
  }
  // Exactly 256 columns passes, so the column limit is inclusive and only 257 is refused.
  EXPECT_TRUE(BuildXlsPortable(TCellTable(256, 1), 1252).ok());
}

// CsvCell encloses empty text, commas, quotes and line breaks, each only once. A CR LF becomes
// 0x0B even inside quotes while a lone LF stays, and plain numbers and high bytes pass without
// quotes.
TEST(CsvTest, CellCases) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"12", "12"},
      {"", "\"\""},
      {"a,b", "\"a,b\""},
      {"\"", "\"\"\"\""},
      {"a,\"b", "\"a,\"\"b\""},                      // comma and quote: enclosed once, quote doubled
      {"x\r\ny,z", "\"x\x0By,z\""},                  // CR LF with a comma
      {"x\r\ny", "\"x\x0By\""},                      // CR LF without a comma would split the row
      {"x\ny", "\"x\ny\""},                          // a lone LF, kept inside the quotes
      {"say \"hi\"\r\n", "\"say \"\"hi\"\"\x0B\""},  // quote and line break: enclosed once
      {"caf\xE9", "caf\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CsvCell(c.in), c.out);
  }
}

TEST(CsvTest, TableLines) {
  TCellTable t(3, 3);
  t.SetCell(0, 0, "Name");
  t.SetCell(1, 0, "G");
  t.SetCell(2, 0, "A");
  t.SetCell(0, 2, "Smith, J");
  t.SetCell(1, 2, "2");
  t.SetCell(2, 2, "0");
  // Row 1 was never set, so each of its cells is an empty text written as a quoted empty string;
  // every row, the last included, ends in CR LF.
  EXPECT_EQ(BuildCsv(t), "Name,G,A\r\n\"\",\"\",\"\"\r\n\"Smith, J\",2,0\r\n");
}

// Names come from logs other players send: the portable style writes what a spreadsheet would
// run as a formula with a leading apostrophe, keeps signed numbers, and the classic style keeps
// the bytes.
TEST(CsvTest, PortableStyleDisarmsFormulasAndKeepsNumbers) {
  // A leading =, @, +, - or tab gets an apostrophe unless the whole cell is a signed number: "-3",
  // "+12" and "-0.5" stay, while "-2+3" and a lone "-" do not.
  const struct {
    std::string cell, portable;
  } cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"+1+2", "'+1+2"},
      {"-2+3", "'-2+3"},
      {"-", "'-"},
      {"\t=1", "'\t=1"},
      {"-3", "-3"},
      {"+12", "+12"},
      {"-0.5", "-0.5"},
      {"Smith", "Smith"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    TCellTable t(1, 2);
    t.SetCell(0, 1, c.cell);
    // Row 0 stays empty so the tested cell is never a title. The classic CSV is CsvCell of the
    // untouched text, and the portable one is CsvCell of the text with its apostrophe.
    EXPECT_EQ(BuildCsv(t, ExportStyle::Classic), "\"\"\r\n" + CsvCell(c.cell) + "\r\n");
    EXPECT_EQ(BuildCsv(t, ExportStyle::Portable), "\"\"\r\n" + CsvCell(c.portable) + "\r\n");
    // HTML in the portable style applies the same apostrophe rule, checked through HtmlCellContent
    // of the expected text inside a nowrap cell.
    const std::string html = BuildHtml(t, {}, 1252, ExportStyle::Portable);
    EXPECT_NE(html.find("nowrap>" + HtmlCellContent(c.portable, false) + "</td>"), std::string::npos) << html;
    EXPECT_NE(BuildHtml(t, {}, 1252, ExportStyle::Classic)
                  .find("nowrap>" + HtmlCellContent(c.cell, false) + "</td>"),
              std::string::npos);
  }
  TCellTable t(1, 2);
  t.SetCell(0, 1, "=HYPERLINK(\"http://x\",\"a,b\")");
  // The apostrophe is added before quoting, so the enclosing quotes wrap it too and each inner
  // quote is doubled.
  EXPECT_EQ(BuildCsv(t, ExportStyle::Portable), "\"\"\r\n\"'=HYPERLINK(\"\"http://x\"\",\"\"a,b\"\")\"\r\n");
}

TEST(HtmlTest, MatchesFixture) {
  TCellTable t(2, 4);
  t.SetCell(0, 0, "Team");
  t.SetCell(1, 0, " ");  // a blank title cell keeps its blank
  t.SetCell(0, 1, "ABC");
  t.SetCell(0, 2, "a\rb");
  t.SetCell(1, 2, " \t");  // blanks and control bytes only: <br>
  t.SetCell(0, 3, "<b>R&D</b>");
  t.SetCell(1, 3, "say \"hi\"");
  // The fixture file is read whole, so any byte of difference in the classic HTML, line endings
  // included, fails the test.
  EXPECT_EQ(BuildHtml(t, {}, 1252, ExportStyle::Classic),
            ReadText(fs::path(RW_TEST_DATA_DIR) / "export" / "stat_table.html"));
}

// Portable fragments open with the charset of the code page; classic ones never declare one.
TEST(HtmlTest, PortableOpensWithTheCharsetOfTheCodePage) {
  // Code page 437 gets no charset line at all, so its portable fragment starts directly with the
  // style block.
  const std::pair<int, std::string> cases[] = {{1252, "<meta charset=\"windows-1252\">\r\n<style>\r\n"},
                                               {1251, "<meta charset=\"windows-1251\">\r\n<style>\r\n"},
                                               {874, "<meta charset=\"windows-874\">\r\n<style>\r\n"},
                                               {932, "<meta charset=\"shift_jis\">\r\n<style>\r\n"},
                                               {437, "<style>\r\n"}};
  TCellTable t(1, 2);
  t.SetCell(0, 1, "\xC8\xE2\xE0\xED");
  for (const auto& [codePage, start] : cases) {
    SCOPED_TRACE(codePage);
    const std::string html = BuildHtml(t, {}, codePage, ExportStyle::Portable);
    EXPECT_EQ(html.substr(0, start.size()), start);
    EXPECT_NE(html.find(">\xC8\xE2\xE0\xED</td>"), std::string::npos);  // the bytes as they are
    // The last 9 bytes of each start string are the style line and its CR LF, so the portable
    // fragment must be the classic one with only the meta line in front.
    EXPECT_EQ(html.substr(start.size() - 9), BuildHtml(t, {}, codePage, ExportStyle::Classic));
  }
}

TEST(HtmlTest, NamesReachThePageAsText) {
  // With the second argument true a lone space stays, and with false it becomes <br>; empty text
  // is <br> either way. A CR turns into <br>, and single quotes are left unescaped.
  EXPECT_EQ(HtmlCellContent("<script>alert('x')</script>", false), "&lt;script&gt;alert('x')&lt;/script&gt;");
  EXPECT_EQ(HtmlCellContent("A&B \"C\"\r2", true), "A&amp;B &quot;C&quot;<br>2");
  EXPECT_EQ(HtmlCellContent("", true), "<br>");
  EXPECT_EQ(HtmlCellContent(" ", true), " ");
  EXPECT_EQ(HtmlCellContent(" ", false), "<br>");
}

TEST(HtmlTest, ColoursAreSixUppercaseHexDigits) {
  TCellTable t(1, 2);
  const std::string html =
      BuildHtml(t, HtmlColours{0xd4d0c8, 0xabcdef, 0x0a0b0c}, 1252, ExportStyle::Classic);
  // Each colour prints as six uppercase hex digits with leading zeros, so 0x0a0b0c gives #0A0B0C;
  // the third colour is the text colour both classes share.
  EXPECT_NE(html.find(".c0 {background-color: #D4D0C8;color: #0A0B0C;"), std::string::npos);
  EXPECT_NE(html.find(".c1 {background-color: #ABCDEF;color: #0A0B0C;"), std::string::npos);
}

class SaveStatTest : public ::testing::Test {
 protected:
  // The fixed clock gives every file name the same time part, and each of the three tables is 2x2
  // with a few cells set, the player table holding a comma.
  SaveStatTest() : clock({2007, 12, 31, 21, 5, 9, 0}) {
    rt.UserName = "user";
    rt.HomeTeamAbbr = "ABC";
    rt.AwayTeamAbbr = "DEF";
    rt.LogFolder = dir.str();
    for (auto* t : {&window.StatGrid, &window.PlayerStat, &window.SummaryGrid}) {
      t->ColCount(2);
      t->RowCount(2);
    }
    window.StatGrid.SetCell(0, 0, "Team");
    window.PlayerStat.SetCell(0, 0, "Player");
    window.PlayerStat.SetCell(1, 1, "a,b");
    window.SummaryGrid.SetCell(1, 0, "Goal");
  }
  fs::path File(const std::string& kind, const std::string& ext) const {
    // A name joins the user, the home and away abbreviations, the kind and the clock's time, so
    // tests can predict it exactly.
    return dir.path() / ("user__ABC-DEF_" + kind + "__31_12_07__21_05_09" + ext);
  }
  // The export with the format and style as stored, as the monitor's save runs it.
  Result<std::vector<std::string>> Save(IRegistry& store, std::optional<ExportStyle> forRun = std::nullopt) {
    // The format is always read from the store, while the style comes from the store only when no
    // style for the run is given.
    return SaveStat(window, rt, clock, ReadStatSaveFormat(store), forRun.value_or(ReadExportStyle(store)));
  }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), {}));
  }

  test::TempDir dir;
  test::FakeClock clock;
  MainWindowState window;
  RuntimeValues rt;
  // A shared registry for tests that need no stored values of their own.
  MemoryRegistry reg;
};

TEST_F(SaveStatTest, WritesThreeFilesInTheStoredFormatAndStyle) {
  struct Case {
    std::optional<std::int32_t> format;  // stored StatSaveFormat
    std::optional<std::int32_t> style;   // stored ExportStyle
    std::optional<ExportStyle> forRun;   // the style given for one run
    std::string ext;
    ExportStyle expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, ".xls", ExportStyle::Classic},
      {0, 0, std::nullopt, ".xls", ExportStyle::Classic},
      {0, 1, std::nullopt, ".xls", ExportStyle::Portable},
      {0, 7, std::nullopt, ".xls", ExportStyle::Classic},  // unknown values read as classic
      {0, -1, std::nullopt, ".xls", ExportStyle::Classic},
      {0, 1, ExportStyle::Classic, ".xls", ExportStyle::Classic},  // the run's choice wins
      {0, 0, ExportStyle::Portable, ".xls", ExportStyle::Portable},
      {1, 1, std::nullopt, ".csv", ExportStyle::Portable},
      {2, 0, std::nullopt, ".html", ExportStyle::Classic},
      {2, 1, std::nullopt, ".html", ExportStyle::Portable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext + " " + std::to_string(c.style.value_or(-9)));
    MemoryRegistry store;
    if (c.format) {
      ASSERT_TRUE(WriteRegInteger(store, "HCU", "Software\\Brevikon", "StatSaveFormat", *c.format));
    }
    if (c.style) {
      ASSERT_TRUE(WriteRegInteger(store, "HCU", "Software\\Brevikon", "ExportStyle", *c.style));
    }
    // ExportStyleOf maps stored integers the way ReadExportStyle does, with a missing value read
    // as 0 and so as classic.
    EXPECT_EQ(ReadExportStyle(store), ExportStyleOf(c.style.value_or(0)));
    auto written = Save(store, c.forRun);
    ASSERT_TRUE(written.ok()) << written.error().message;
    ASSERT_EQ(written->size(), 3u);
    // Returned paths join the folder and name with a backslash, and the team file comes first.
    EXPECT_EQ((*written)[0], dir.str() + "\\user__ABC-DEF_teamstat__31_12_07__21_05_09" + c.ext);

    const std::pair<const TCellTable*, std::string> files[] = {{&window.StatGrid, "teamstat"},
                                                               {&window.PlayerStat, "playerstat"},
                                                               {&window.SummaryGrid, "gamestat"}};
    for (const auto& [table, kind] : files) {
      std::string expected;
      // Each file must equal the builder's output for the expected style; CSV is built without a
      // style argument, so it is compared with the builder's default.
      if (c.ext == ".xls") expected = ToString(*BuildXls(*table, rt.Text.codePage, c.expected));
      if (c.ext == ".csv") expected = BuildCsv(*table);
      if (c.ext == ".html") expected = BuildHtml(*table, {}, rt.Text.codePage, c.expected);
      EXPECT_EQ(ReadText(File(kind, c.ext)), expected) << kind;
    }
    EXPECT_EQ(window.Label(LabelId::Label4), "Team: user__ABC-DEF_teamstat__31_12_07__21_05_09" + c.ext);
    EXPECT_EQ(window.Label(LabelId::Label7), "Player: user__ABC-DEF_playerstat__31_12_07__21_05_09" + c.ext);
    EXPECT_EQ(window.Label(LabelId::Label8), "Summary: user__ABC-DEF_gamestat__31_12_07__21_05_09" + c.ext);
    // Emptying the folder keeps the next case from finding its names taken and getting numbered
    // names.
    for (const auto& f : fs::directory_iterator(dir.path())) fs::remove(f.path());
  }
}

// Style names parse only as exact lowercase words without spaces, and each name round-trips
// through ExportStyleName and through the store.
TEST(ExportStyleTest, NamesAndStoredValues) {
  EXPECT_EQ(ParseExportStyle("classic"), ExportStyle::Classic);
  EXPECT_EQ(ParseExportStyle("portable"), ExportStyle::Portable);
  for (const char* refused : {"", "Classic", "portable ", "1", "xls"})
    EXPECT_EQ(ParseExportStyle(refused), std::nullopt);
  for (ExportStyle style : {ExportStyle::Classic, ExportStyle::Portable}) {
    EXPECT_EQ(ParseExportStyle(ExportStyleName(style)), style);
    MemoryRegistry store;
    ASSERT_TRUE(WriteExportStyle(store, style));
    EXPECT_EQ(ReadExportStyle(store), style);
  }
  MemoryRegistry store;
  // A stored string where an integer belongs reads as classic, like a missing or unknown value.
  ASSERT_TRUE(WriteRegString(store, "HCU", "Software\\Brevikon", "ExportStyle", "1"));  // not an integer
  EXPECT_EQ(ReadExportStyle(store), ExportStyle::Classic);
}

// Characters such as /, : , * and ? in the user or team names each become one underscore: "a/b:c"
// gives a_b_c and "A*?" gives A__.
TEST_F(SaveStatTest, NamesFollowTheFileNameRule) {
  rt.UserName = "a/b:c";
  rt.HomeTeamAbbr = "A*?";
  auto written = Save(reg);
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(window.Label(LabelId::Label4), "Team: a_b_c__A__-DEF_teamstat__31_12_07__21_05_09.xls");
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "a_b_c__A__-DEF_teamstat__31_12_07__21_05_09.xls"));
}

TEST_F(SaveStatTest, UsesTheTextCodePageForTheXlsAndTheHostsFileNames) {
#ifdef _WIN32
  GTEST_SKIP() << "host file names as a UTF-8 host forms them; Windows names files in its ANSI code page "
                  "(tests/win32/non_ascii_test.cpp); a Windows form of this test is still to be written";
#endif

  // The user name holds single-byte text in code page 1251, and the sheet gets a second non-ASCII
  // cell.
  rt.UserName = "\xC8\xE2\xE0\xED";  // Иван in 1251
  window.StatGrid.SetCell(1, 1, "\xCA\xEE\xE2\xE0\xEB\xB8\xE2");
  // With hostUtf8 set the file name holds the user name converted to UTF-8; without it the name's
  // bytes are used as they are.
  const struct {
    TextEncoding text;
    std::string fileUser;
  } cases[] = {{{1251, true}, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"}, {{1251, false}, "\xC8\xE2\xE0\xED"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.hostUtf8);
    rt.Text = c.text;
    auto written = Save(reg, ExportStyle::Portable);
    ASSERT_TRUE(written.ok()) << written.error().message;
    const std::string tail = "__ABC-DEF_teamstat__31_12_07__21_05_09.xls";
    EXPECT_EQ(window.Label(LabelId::Label4), "Team: " + rt.UserName + tail);  // the system's text
    const std::string bytes = ReadText(dir.path() / (c.fileUser + tail));
    EXPECT_TRUE(test::BytesEqual(*BuildXls(window.StatGrid, 1251, ExportStyle::Portable), AsBytes(bytes)));
    // Bytes 20 to 25 are the CODEPAGE record, which must carry 1251 from the text encoding in both
    // cases.
    EXPECT_EQ(bytes.substr(20, 6), std::string("\x42\x00\x02\x00\xE3\x04", 6));
    for (const auto& f : fs::directory_iterator(dir.path())) fs::remove(f.path());
  }
}

// A format outside 0 to 2 is not an error: nothing is written, the result is an empty list, and
// the three labels still lose their old file names.
TEST_F(SaveStatTest, FormatOutsideRangeWritesNothing) {
  ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", 7));
  window.SetLabel(LabelId::Label4, "Team: old.xls");
  auto written = Save(reg);
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(written->empty());
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(window.Label(LabelId::Label4), "Team: ");
  EXPECT_EQ(window.Label(LabelId::Label7), "Player: ");
  EXPECT_EQ(window.Label(LabelId::Label8), "Summary: ");
}

// A failed write of the second file stops the export: the team file stays, no summary file is
// tried, and the team label keeps its earlier text.
TEST_F(SaveStatTest, FailureAtSecondFileKeepsTheFirst) {
#ifdef _WIN32
  GTEST_SKIP() << "a held file made the replace fail, but a taken name now gets a number and nothing is "
                  "replaced; the POSIX run fails the write itself through a file size limit";
#endif
  const std::string exts[] = {".xls", ".csv", ".html"};
  // The second table is too large for the file size the write may reach.
  window.PlayerStat.SetCell(0, 1, std::string(200, 'z'));
  // The player table grows to 40 rows of 200-byte texts, far larger than the 2x2 team table.
  window.PlayerStat.RowCount(40);
  for (std::int32_t r = 2; r < 40; ++r) window.PlayerStat.SetCell(0, r, std::string(200, 'z'));
  for (std::int32_t format = 0; format < 3; ++format) {
    const std::string& ext = exts[format];
    SCOPED_TRACE(ext);
    ASSERT_TRUE(WriteRegInteger(reg, "HCU", "Software\\Brevikon", "StatSaveFormat", format));
    window.SetLabel(LabelId::Label4, "Team stat:");
    // The result starts as an empty success so it can be assigned inside the guard's scope and
    // checked after the guard is gone.
    Result<std::vector<std::string>> written = std::vector<std::string>();
    {
      test::ScopedWriteFailure failure(File("teamstat", ext));
      ASSERT_TRUE(failure.active());
      written = Save(reg);
    }
    ASSERT_FALSE(written.ok());
    const std::string path = dir.str() + "\\user__ABC-DEF_playerstat__31_12_07__21_05_09" + ext;
    // XLS failures put the system's reason after the quoted path. CSV and HTML give a fixed
    // message with the path unquoted and "Create" capitalised.
    if (format == 0) {
      const std::string prefix = "Cannot create file \"" + path + "\". ";
      EXPECT_EQ(written.error().message.substr(0, prefix.size()), prefix);
      EXPECT_GT(written.error().message.size(), prefix.size());  // the system's reason follows
    } else {
      EXPECT_EQ(written.error().message, "Cannot Create file " + path);
    }
    EXPECT_TRUE(fs::is_regular_file(File("teamstat", ext)));
    EXPECT_FALSE(fs::exists(File("playerstat", ext)));
    EXPECT_FALSE(fs::exists(File("gamestat", ext)));
    EXPECT_EQ(window.Label(LabelId::Label4), "Team stat:");
    for (const auto& f : fs::directory_iterator(dir.path())) fs::remove(f.path());
  }
}

// A second export in the same second keeps the first one's files: each name taken gets the next
// free number, and the labels name the files written.
TEST_F(SaveStatTest, TakenNamesGetNumbersAndNothingIsReplaced) {
  // The first save takes the plain names, so the second save in the same clock second finds all
  // three names taken.
  ASSERT_TRUE(Save(reg).ok());
  const std::string first = ReadText(File("teamstat", ".xls"));
  // A folder now holds the playerstat -2 name, so the player file must skip to -3 while the team
  // file takes -2.
  fs::create_directory(dir.path() / "user__ABC-DEF_playerstat__31_12_07__21_05_09-2.xls");
  window.StatGrid.SetCell(1, 1, "changed");
  auto written = Save(reg);
  ASSERT_TRUE(written.ok()) << written.error().message;
  // The first team file is unchanged, so the second save wrote beside it rather than over it.
  EXPECT_EQ(ReadText(File("teamstat", ".xls")), first);
  EXPECT_EQ(window.Label(LabelId::Label4), "Team: user__ABC-DEF_teamstat__31_12_07__21_05_09-2.xls");
  EXPECT_EQ(window.Label(LabelId::Label7), "Player: user__ABC-DEF_playerstat__31_12_07__21_05_09-3.xls");
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "user__ABC-DEF_teamstat__31_12_07__21_05_09-2.xls"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "user__ABC-DEF_playerstat__31_12_07__21_05_09-3.xls"));
}

}  // namespace
}  // namespace rw
