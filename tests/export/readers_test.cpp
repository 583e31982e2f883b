// The exported files opened by real spreadsheet programs, when they are installed: each file is
// converted to CSV (UTF-8) by the program and the cells are compared. The converters exit 0
// even when they could not read a file, so only their output counts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "export/csv.h"
#include "export/html.h"
#include "export/xls.h"
#include "support/fakes.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// The cells as a reader shows them, in UTF-8. "caf\xE9" is written in code page 1252.
const Rows kCells = {
    {"Name", "Team", "Note"},
    {"Smith, J", "ABC", "caf\xC3\xA9"},
    {"O\"Neil", "", "<b>x&y</b>"},
};

TCellTable ExportedTable() {
  TCellTable t(3, 3);
  const char* cells[3][3] = {
      {"Name", "Team", "Note"}, {"Smith, J", "ABC", "caf\xE9"}, {"O\"Neil", "", "<b>x&y</b>"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.SetCell(c, r, cells[r][c]);
  return t;
}

// Enough of CSV for the converters' output: quoted fields with doubled quotes, CR LF or LF.
Rows ParseCsv(const std::string& text) {
  Rows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      rows.push_back(std::move(row));
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (any || !field.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

bool HaveProgram(const std::string& name) {
  return Shell("command -v " + name + " >/dev/null 2>&1");
}

class ReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TCellTable t = ExportedTable();
    // stat.*: the portable style; classic.*: the system's own bytes, which readers take as 1252.
    ASSERT_TRUE(SaveGridToXls(t, File("stat.xls"), 1252, ExportStyle::Portable).ok());
    ASSERT_TRUE(SaveGridToCsv(t, File("stat.csv")).ok());
    ASSERT_TRUE(SaveGridToHtml(t, File("stat.html"), {}, 1252, ExportStyle::Portable).ok());
    ASSERT_TRUE(SaveGridToXls(t, File("classic.xls"), 1252, ExportStyle::Classic).ok());
    ASSERT_TRUE(SaveGridToHtml(t, File("classic.html"), {}, 1252, ExportStyle::Classic).ok());
    fs::create_directory(dir.path() / "out");
  }
  std::string File(const std::string& name) const { return (dir.path() / name).string(); }
  std::string Out(const std::string& name) const { return (dir.path() / "out" / name).string(); }
  std::string Log() const { return " >" + File("tool.log") + " 2>&1"; }

  test::TempDir dir;
};

TEST_F(ReadersTest, Gnumeric) {
  if (!HaveProgram("ssconvert")) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  const std::pair<const char*, const char*> inputs[] = {
      {"stat.xls", ""},
      {"stat.csv", ""},
      {"stat.html", "-I Gnumeric_html:html "},
      // Gnumeric shows no cell of a classic XLS: it wants the cell formats, which that file leaves out.
      {"classic.html", "-I Gnumeric_html:html "}};
  for (const auto& [input, importer] : inputs) {
    SCOPED_TRACE(input);
    const std::string out = Out(std::string(input) + ".ss.csv");
    Shell("timeout 120 ssconvert " + std::string(importer) + File(input) + " " + out + Log());
    EXPECT_EQ(ParseCsv(ReadText(out)), kCells) << ReadText(File("tool.log"));
  }
}

TEST_F(ReadersTest, LibreOffice) {
  if (!HaveProgram("soffice")) GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
  // A profile of its own, so the test neither needs nor touches the user's.
  const std::string profile = "-env:UserInstallation=file://" + File("lo-profile");
  const std::pair<const char*, const char*> inputs[] = {
      {"stat.xls", ""},
      {"stat.csv", "--infilter='Text - txt - csv (StarCalc):44,34,1' "},  // code page 1252
      {"stat.html", "--infilter=calc_HTML_WebQuery "},                    // Calc, not Writer
      {"classic.xls", ""},
      {"classic.html", "--infilter=calc_HTML_WebQuery "},
  };
  for (const auto& [input, filter] : inputs) {
    SCOPED_TRACE(input);
    const std::string outDir = Out(std::string(input) + ".lo");
    fs::create_directory(outDir);
    Shell("timeout 180 soffice " + profile + " --headless " + filter +
          "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " + outDir + " " + File(input) +
          Log());
    const std::string stem = fs::path(input).stem().string();
    EXPECT_EQ(ParseCsv(ReadText(fs::path(outDir) / (stem + ".csv"))), kCells) << ReadText(File("tool.log"));
  }
}

TEST_F(ReadersTest, Xlrd) {
  // Debian's own python3, where python3-xlrd installs; another python3 earlier on PATH may lack it.
  if (!Shell("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1"))
    GTEST_SKIP() << "python3-xlrd is not installed";
  // A classic XLS declares no code page: xlrd is told it, as its users do for such files.
  const std::pair<const char*, const char*> inputs[] = {{"stat.xls", "None"}, {"classic.xls", "\"cp1252\""}};
  for (const auto& [input, encoding] : inputs) {
    SCOPED_TRACE(input);
    const std::string out = Out(std::string(input) + ".xlrd.csv");
    Shell(
        "timeout 60 /usr/bin/python3 -c 'import csv, sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1], encoding_override=" +
        std::string(encoding) +
        ").sheet_by_index(0)\n"
        "w = csv.writer(open(sys.argv[2], \"w\", encoding=\"utf-8\", newline=\"\"))\n"
        "for r in range(s.nrows): w.writerow([s.cell_value(r, c) for c in range(s.ncols)])' " +
        File(input) + " " + out + Log());
    EXPECT_EQ(ParseCsv(ReadText(out)), kCells) << ReadText(File("tool.log"));
  }
}

// Names in several code pages, each exported with its code page declared: every reader must
// show the names as a Windows machine of that code page does, a byte the code page leaves
// undefined (the last row) as its C1 control. The HTML keeps the code page's bytes, which
// Gnumeric's HTML reader cannot decode past an undefined byte, so there the last row is left out.
class CodePageReadersTest : public ::testing::Test {
 protected:
  struct Sheet {
    int codePage;
    std::vector<std::vector<std::string>> bytes;  // rows of cells, in the code page
  };
  static const std::vector<Sheet>& Sheets() {
    static const std::vector<Sheet> sheets = {
        {1252,
         {{"Name", "Team"},
          {"J\xE1gr \xC5str\xF6m",
           "Montr\xE9"
           "al"},
          {"\x8Cuvre \x80", "x"},
          {"a\x81", "\x8D\x8F\x90\x9D"}}},
        {1251,
         {{"Name", "Team"},
          {"\xCA\xEE\xE2\xE0\xEB\xB8\xE2", "\xD6\xD1\xCA\xC0"},
          {"\x8D\xF3\xF0", "x"},
          {"\x98", "y"}}},
        {1250,
         {{"Name", "Team"},
          {"Ji\xF8\xED \x8A\x9D"
           "astn\xFD",
           "\xA3\xF3"
           "d\x9F"},
          {"\xBCubo\x9A", "x"},
          {"\x81\x83\x88\x90\x98", "y"}}},
        {1253, {{"Name", "Team"}, {"\xC1\xE8\xDE\xED\xE1", "\xCF\xD3\xD6\xD0"}, {"\xAA", "y"}}},
    };
    return sheets;
  }
  void SetUp() override {
    for (const Sheet& sheet : Sheets()) {
      TCellTable t(2, static_cast<std::int32_t>(sheet.bytes.size()));
      for (std::size_t r = 0; r < sheet.bytes.size(); ++r)
        for (std::size_t c = 0; c < 2; ++c)
          t.SetCell(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), sheet.bytes[r][c]);
      ASSERT_TRUE(SaveGridToXls(t, Xls(sheet.codePage), sheet.codePage, ExportStyle::Portable).ok());
      ASSERT_TRUE(SaveGridToHtml(t, Html(sheet.codePage), {}, sheet.codePage, ExportStyle::Portable).ok());
      t.RowCount(t.RowCount() - 1);
      ASSERT_TRUE(
          SaveGridToHtml(t, Html(sheet.codePage, "defined"), {}, sheet.codePage, ExportStyle::Portable).ok());
    }
  }
  static Rows Expected(const Sheet& sheet, bool undefinedRow = true) {
    Rows rows;
    for (std::size_t r = 0; r < sheet.bytes.size() - (undefinedRow ? 0 : 1); ++r) {
      rows.emplace_back();
      for (const auto& cell : sheet.bytes[r]) rows.back().push_back(CodePageToUtf8(cell, sheet.codePage));
    }
    return rows;
  }
  std::string Xls(int codePage) const {
    return (dir.path() / ("cp" + std::to_string(codePage) + ".xls")).string();
  }
  std::string Html(int codePage, const std::string& folder = "all") const {
    fs::create_directories(dir.path() / folder);
    return (dir.path() / folder / ("cp" + std::to_string(codePage) + ".html")).string();
  }
  std::string Log() const { return " >" + (dir.path() / "tool.log").string() + " 2>&1"; }
  std::string ToolLog() const { return ReadText(dir.path() / "tool.log"); }

  test::TempDir dir;
};

TEST_F(CodePageReadersTest, Gnumeric) {
  if (!HaveProgram("ssconvert")) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  for (const Sheet& sheet : Sheets()) {
    SCOPED_TRACE(sheet.codePage);
    const std::string out = Xls(sheet.codePage) + ".csv";
    Shell("timeout 120 ssconvert " + Xls(sheet.codePage) + " " + out + Log());
    EXPECT_EQ(ParseCsv(ReadText(out)), Expected(sheet)) << ToolLog();
    const std::string html = Html(sheet.codePage, "defined");
    Shell("timeout 120 ssconvert -I Gnumeric_html:html " + html + " " + html + ".csv" + Log());
    EXPECT_EQ(ParseCsv(ReadText(html + ".csv")), Expected(sheet, false)) << ToolLog();
  }
}

TEST_F(CodePageReadersTest, LibreOffice) {
  if (!HaveProgram("soffice")) GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
  const std::string profile = "-env:UserInstallation=file://" + (dir.path() / "lo-profile").string();
  const std::pair<const char*, const char*> kinds[] = {{".xls", ""},
                                                       {".html", "--infilter=calc_HTML_WebQuery "}};
  for (const auto& [ext, filter] : kinds) {
    const std::string outDir = (dir.path() / ("lo" + std::string(ext))).string();
    std::string files;
    for (const Sheet& sheet : Sheets())
      files += " " + (std::string(ext) == ".xls" ? Xls(sheet.codePage) : Html(sheet.codePage));
    Shell("timeout 300 soffice " + profile + " --headless " + filter +
          "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " + outDir + files + Log());
    for (const Sheet& sheet : Sheets()) {
      SCOPED_TRACE(std::to_string(sheet.codePage) + ext);
      const fs::path out = fs::path(outDir) / ("cp" + std::to_string(sheet.codePage) + ".csv");
      EXPECT_EQ(ParseCsv(ReadText(out)), Expected(sheet)) << ToolLog();
    }
  }
}

TEST_F(CodePageReadersTest, Xlrd) {
  if (!Shell("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1"))
    GTEST_SKIP() << "python3-xlrd is not installed";
  for (const Sheet& sheet : Sheets()) {
    SCOPED_TRACE(sheet.codePage);
    const std::string out = Xls(sheet.codePage) + ".xlrd.csv";
    Shell(
        "timeout 60 /usr/bin/python3 -c 'import csv, sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "w = csv.writer(open(sys.argv[2], \"w\", encoding=\"utf-8\", newline=\"\"))\n"
        "for r in range(s.nrows): w.writerow([s.cell_value(r, c) for c in range(s.ncols)])' " +
        Xls(sheet.codePage) + " " + out + Log());
    EXPECT_EQ(ParseCsv(ReadText(out)), Expected(sheet)) << ToolLog();
  }
}

}  // namespace
}  // namespace rw
