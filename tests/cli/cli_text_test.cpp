// Texts outside ASCII through the CLI's edges: names in code pages 1252, 1251 and 1250 shown,
// checked and exported; user names typed in UTF-8; the stored code page; show's layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/app.h"
#include "cli/commands.h"
#include "common/codepage.h"
#include "logs/log_writer.h"
#include "monitor/window_log_display.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::IsolatedHome;
using test::RunCli;

// Reads the whole file as raw bytes; binary mode keeps the CRLF line ends and the code-page bytes
// that the checks compare, and a file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A plain substring test behind most checks below; an empty part is always found.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Writes the log of one game as `user` (bytes of the code page) saw it, the way a monitor on a
// UTF-8 host does; `note` goes into a cell of the team statistics. Returns the file's path.
std::string WriteLog(const fs::path& folder, const std::string& user, int codePage, const std::string& note,
                     std::int32_t extraColumns = 0) {
  MainWindowState window;
  TCellTable& t = window.StatGrid;
  // Column 0 gets no text (the CSV shows it as ""), columns 1 to 3 hold Team, Goal and Note, and
  // extraColumns adds Column4, Column5 and so on after them, so 12 extra columns make a table 16
  // columns wide.
  t.ColCount(4 + extraColumns);
  // Three rows: the header, the BOS row that carries the note, and the TOR row whose Note cell
  // stays empty and comes out as "" in the CSV.
  t.RowCount(3);
  t.SetCell(1, 0, "Team");
  t.SetCell(2, 0, "Goal");
  t.SetCell(3, 0, "Note");
  t.SetCell(1, 1, "BOS");
  t.SetCell(2, 1, "3");
  t.SetCell(3, 1, note);
  t.SetCell(1, 2, "TOR");
  t.SetCell(2, 2, "2");
  // Each extra column c gets the title "Column" plus c and, in the BOS row, the value c*1000; with
  // 12 extra the last one is Column15 holding 15000, which the width test looks for.
  for (std::int32_t c = 4; c < 4 + extraColumns; ++c) {
    t.SetCell(c, 0, "Column" + std::to_string(c));
    t.SetCell(c, 1, std::to_string(c * 1000));
  }
  window.PlayerGrid.ColCount(4);
  RuntimeValues rt;
  rt.LogFormatVersion = kLogFormatVersion;
  rt.UserName = user;
  rt.HomeTeamAbbr = "BOS";
  rt.AwayTeamAbbr = "TOR";
  rt.LogFolder = folder.string();
  // This fixed end time gives the time part of every expected file name below, and the fake clock
  // starts at the same time so the clock SaveLog is given agrees with it.
  rt.GameEndTime = {2007, 3, 5, 21, 14, 33, 0};
  // The code page here decides how the user and note bytes are read.
  rt.Text = TextEncoding{codePage, true};
  test::FakeClock clock(rt.GameEndTime);
  WindowLogDisplay display(window);
  // EXPECT rather than ASSERT, because a helper that returns a value cannot ASSERT; a failed save
  // is still reported, and the later checks then fail on the missing file.
  EXPECT_TRUE(SaveLog(WindowLogTables(window), display, rt, clock));
  // The path is formed again here: LogFileName builds the name from the user's bytes, and
  // HostFileName gives the host's form of it, which the name check below expects to be the UTF-8
  // spelling.
  return (folder / rt.Text.HostFileName(LogFileName(user, "BOS", "TOR", rt.GameEndTime))).string();
}

// Check prints this after a table title when both logs agree, and the tests expect it in UTF-8
// whichever --code-page is given.
const std::string kOk = ": \xD0\x9E\xD0\x9A";  // ": ОК" in UTF-8

// One row per code page, holding a non-ASCII user name and a note with an undefined byte, plus
// each spelling the outputs are compared with.
struct NameCase {
  int codePage;
  std::string user;      // bytes of the code page
  std::string userUtf8;  // the same name in UTF-8
  std::string note;      // a byte the code page leaves undefined, between letters
  std::string noteUtf8;
  std::string noteShown;  // on a terminal: its C1 control escaped
};

const NameCase kNames[] = {
    {1252, "J\xE1gr", "J\xC3\xA1gr", "a\x81z", "a\xC2\x81z", "a\\u0081z"},
    {1251, "\xC8\xE2\xE0\xED", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "a\x98z", "a\xC2\x98z", "a\\u0098z"},
    {1250, "\x8Akoda", "\xC5\xA0koda", "a\x98z", "a\xC2\x98z", "a\\u0098z"},
};

// For each code page, one pair of logs goes through show (text, JSON, CSV), check (text, JSON) and
// export (classic and portable XLS, CSV).
TEST(CliText, NamesThroughShowCheckAndExport) {
#ifdef _WIN32
  GTEST_SKIP() << "host file names as a UTF-8 host forms them; Windows names files in its ANSI code page "
                  "(tests/win32/non_ascii_test.cpp); a Windows form of this test is still to be written";
#endif

  for (const auto& c : kNames) {
    SCOPED_TRACE(c.codePage);
    // Fresh folders for each code page, so the files of one row never meet the next; out takes the
    // exports.
    test::TempDir dir, out;
    const std::string cp = std::to_string(c.codePage);
    const std::string own = WriteLog(dir.path(), c.user, c.codePage, c.note);
    // The opponent's log carries the same tables, so check finds no differences and exits with
    // kExitOk.
    const std::string opp = WriteLog(dir.path(), "Player2", c.codePage, c.note);
    // The file lies under the UTF-8 form of the name.
    EXPECT_EQ(fs::path(own).filename().string(), c.userUtf8 + "__BOS-TOR__05_03_07__21_14_33.log");
    ASSERT_TRUE(fs::exists(own));

    // The text layout pads every label to the same column, hence the spaces after "User:".
    auto r = RunCli({"show", own, "--code-page", cp});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(Has(r.out, "User:      " + c.userUtf8 + "\n"));
    EXPECT_TRUE(Has(r.out, "Log name:  " + c.userUtf8 + "__BOS-TOR__")) << r.out;
    // Cells are padded to a column width, and the undefined byte is escaped here rather than
    // printed raw.
    EXPECT_TRUE(Has(r.out, "BOS   3     " + c.noteShown + "\n")) << r.out;

    r = RunCli({"show", own, "--format", "json", "--code-page", cp});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["header"]["user"], c.userUtf8);
    // Index 2 is the table holding the note; in JSON the note is the UTF-8 string with the raw C1
    // character, not the escaped form.
    EXPECT_EQ(j["tables"][2]["cells"][1][3], c.noteUtf8);

    r = RunCli({"show", own, "--format", "csv", "--table", "teams", "--code-page", cp});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Show's CSV has a "# title" line, CRLF line ends, "" for empty cells and a blank line after
    // the table, and it escapes the note as the text output does.
    EXPECT_EQ(r.out, "# Team statistics\r\n\"\",Team,Goal,Note\r\n\"\",BOS,3," + c.noteShown +
                         "\r\n\"\",TOR,2,\"\"\r\n\r\n");

    r = RunCli({"check", own, opp, "--code-page", cp});
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Log from user: " + c.userUtf8 + "\n"));
    EXPECT_TRUE(Has(r.out, "Log origname: " + c.userUtf8 + "__BOS-TOR__"));
    // The name stored in the log and the file's UTF-8 name must agree, or check adds this warning.
    EXPECT_FALSE(Has(r.out, "filename was changed"));
    EXPECT_TRUE(Has(r.out, "\nNote" + kOk + "\n")) << r.out;

    r = RunCli({"check", own, opp, "--json", "--code-page", cp});
    const auto jc = nlohmann::json::parse(r.out);
    EXPECT_EQ(jc["own"]["user"], c.userUtf8);
    // In JSON the report is a list of lines, and the Goal row's marker must be one of them.
    EXPECT_NE(std::find(jc["lines"].begin(), jc["lines"].end(), "Goal" + kOk), jc["lines"].end());

    // A portable XLS declares the code page; the classic XLS and the CSV keep the system's bytes.
    const fs::path xls = out.path() / (c.userUtf8 + "__BOS-TOR_teamstat__05_03_07__21_14_33.xls");
    r = RunCli({"export", own, "--format", "xls", "--out", out.str(), "--code-page", cp});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // For every code page the classic file starts with these same 12 bytes, and the note's raw
    // code-page bytes appear in it unchanged.
    EXPECT_EQ(ReadFile(xls).substr(0, 12),
              std::string("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12));
    EXPECT_TRUE(Has(ReadFile(xls), c.note));
    // The portable run writes to the same file name, replacing the classic file.
    r = RunCli({"export", own, "--format", "xls", "--out", out.str(), "--code-page", cp, "--export-style",
                "portable"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    ASSERT_TRUE(fs::exists(xls)) << r.out;
    const std::string bytes = ReadFile(xls);
    // The last two bytes hold the code page low byte first: 1251 is 0x04E3, so 0xE3 then 0x04;
    // 1252 gives 0xE4 then 0x04.
    const std::string codePageRecord = {
        0x42, 0x00, 0x02, 0x00, static_cast<char>(c.codePage & 0xFF), static_cast<char>(c.codePage >> 8)};
    EXPECT_EQ(bytes.substr(20, 6), codePageRecord);  // after the 20-byte BOF
    r = RunCli({"export", own, "--format", "csv", "--out", out.str(), "--code-page", cp});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Unlike show's CSV, the exported CSV keeps the note's raw bytes.
    EXPECT_TRUE(Has(ReadFile(out.path() / (c.userUtf8 + "__BOS-TOR_teamstat__05_03_07__21_14_33.csv")),
                    "\"\",BOS,3," + c.note + "\r\n"));
  }
}

TEST(CliText, ReportMarkerIsOkInEveryCodePage) {
  test::TempDir dir;
  // Both logs use ASCII names and notes, so only the marker's encoding is under test.
  const std::string own = WriteLog(dir.path(), "Player1", 1252, "x");
  const std::string opp = WriteLog(dir.path(), "Player2", 1252, "x");
  for (const char* cp : {"1250", "1251", "1252"}) {
    auto r = RunCli({"check", own, opp, "--code-page", cp});
    EXPECT_TRUE(Has(r.out, "\nTeam" + kOk + "\n")) << cp << "\n" << r.out;
  }
  // With --raw, the same line carries two single bytes where the UTF-8 marker stood.
  auto r = RunCli({"check", own, opp, "--raw"});
  EXPECT_TRUE(Has(r.out, "\nTeam: \xCE\xCA\n"));
}

// Names typed in UTF-8 go into the logs as 1251 bytes and come back out as UTF-8 in file names,
// show and check.
TEST(CliText, UserNameTypedInUtf8GoesIntoTheLogAndBack) {
#ifdef _WIN32
  GTEST_SKIP() << "host file names as a UTF-8 host forms them; Windows names files in its ANSI code page "
                  "(tests/win32/non_ascii_test.cpp); a Windows form of this test is still to be written";
#endif

  test::TempDir dir;
  // Settings then lie under dir (the settings test finds them at config/rinkwarden), so no stored
  // code page from elsewhere applies.
  IsolatedHome home(dir.path());
  const std::string logs = (dir.path() / "logs").string();
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";   // Иван
  const std::string pyotr = "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80";  // Пётр
  for (const std::string& user : {ivan, pyotr}) {
    auto r = RunCli({"watch", "--simulate", "--tick-ms", "0", "--games", "1", "--user", user, "--log-folder",
                     logs, "--program-folder", (dir.path() / "program").string(), "--code-page", "1251"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(Has(r.out, "Log: " + user + "__")) << r.out;
  }
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(logs))
    if (e.path().extension() == ".log") found.push_back(e.path().filename().string());
  // After sorting, the first name is ivan: the two names first differ at their second byte, 0x98
  // against 0x9F.
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  // Each file name starts with the UTF-8 name followed by "__".
  EXPECT_EQ(found[0].substr(0, ivan.size() + 2), ivan + "__");
  EXPECT_EQ(found[1].substr(0, pyotr.size() + 2), pyotr + "__");

  auto r = RunCli({"show", (fs::path(logs) / found[0]).string(), "--code-page", "1251"});
  EXPECT_TRUE(Has(r.out, "User:      " + ivan + "\n")) << r.out;
  r = RunCli({"check", (fs::path(logs) / found[0]).string(), (fs::path(logs) / found[1]).string(),
              "--code-page", "1251"});
  EXPECT_TRUE(Has(r.out, "Log from user: " + ivan + "\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Log from user: " + pyotr + "\n"));
  EXPECT_FALSE(Has(r.out, "filename was changed")) << r.out;

  // The default code page 1252 has no Cyrillic letters: the name is refused before anything runs.
  r = RunCli({"watch", "--simulate", "--tick-ms", "0", "--user", ivan, "--log-folder", logs});
  // Without --code-page the run uses 1252, and the message names the first letter that 1252 lacks,
  // with its code point.
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(
      r.err,
      "watch: --user \"" + ivan +
          "\": \"\xD0\x98\" (U+0418) is not in code page 1252. Choose the "
          "code page that holds the name with --code-page (874 or 1250 to 1258; `rinkwarden-cli settings "
          "--code-page N` keeps it), or another name.\n");
}

// A log mailed from Windows and saved by a tool that keeps bytes has a name that is not UTF-8.
TEST(CliText, PairsOfLogsUnderRawCodePageNames) {
#ifdef _WIN32
  GTEST_SKIP() << "host file names as a UTF-8 host forms them; Windows names files in its ANSI code page "
                  "(tests/win32/non_ascii_test.cpp); a Windows form of this test is still to be written";
#endif

  test::TempDir dir;
  const std::string raw = "\xC8\xE2\xE0\xED";
  // The log is written under the UTF-8 name and then renamed to the raw 1251 bytes, as a
  // byte-keeping tool would save it.
  const std::string own = WriteLog(dir.path(), raw, 1251, "x");
  fs::rename(own, dir.path() / (raw + "__BOS-TOR__05_03_07__21_14_33.log"));
  WriteLog(dir.path(), "Player2", 1251, "x");
  // With --pairs the folder is scanned and the raw-named log is paired with Player2's.
  auto r = RunCli({"check", "--pairs", dir.str(), "--json", "--code-page", "1251"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["pairs"].size(), 1u);
  EXPECT_EQ(j["pairs"][0]["warnings"], 0);  // the raw name passes the name check too
}

// show reads a log with the stored code page when the run gives none; --code-page on a run
// overrides it; a stored value out of range falls back to 1252 with a warning.
TEST(CliText, StoredCodePageIsUsedUnlessTheRunSaysOtherwise) {
#ifdef _WIN32
  GTEST_SKIP() << "host file names as a UTF-8 host forms them; Windows names files in its ANSI code page "
                  "(tests/win32/non_ascii_test.cpp); a Windows form of this test is still to be written";
#endif

  test::TempDir dir;
  IsolatedHome home(dir.path());
  const std::string log = WriteLog(dir.path(), "\xC8\xE2\xE0\xED", 1251, "x");

  auto r = RunCli({"settings"});
  EXPECT_EQ(r.out, "Text code page: 1252 (the default)\nExport style: classic (the default)\n");
  EXPECT_FALSE(fs::exists(dir.path() / "config" / "rinkwarden" / "registry.txt"));  // looking writes nothing

  // The store is a text file in a registry-like format that holds the value as
  // "TextCodePage"=integer:1251.
  r = RunCli({"settings", "--code-page", "1251"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const fs::path store = dir.path() / "config" / "rinkwarden" / "registry.txt";
  EXPECT_EQ(r.out,
            "Text code page: 1251 (stored in " + store.string() + ")\nExport style: classic (the default)\n");
  EXPECT_TRUE(Has(ReadFile(store), "\"TextCodePage\"=integer:1251"));

  // Read with the stored 1251, the name gives the same UTF-8 bytes as the name typed in UTF-8 in
  // the test above.
  r = RunCli({"show", log});
  EXPECT_TRUE(Has(r.out, "User:      \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n")) << r.out;
  // Read with 1252, each of the four bytes becomes a Latin letter, two UTF-8 bytes each.
  r = RunCli({"show", log, "--code-page", "1252"});
  EXPECT_TRUE(Has(r.out, "User:      \xC3\x88\xC3\xA2\xC3\xA0\xC3\xAD\n"))
      << r.out;  // as 1252 reads the bytes

  // Only 874 and 1250 to 1258 are accepted, so 65001 is a usage error.
  r = RunCli({"settings", "--code-page", "65001"});
  EXPECT_EQ(r.code, kExitUsage);

  // The store is written by hand to put a value settings would refuse; show still succeeds and
  // only warns on stderr.
  std::ofstream(store)
      << "rinkwarden-registry 1\n[HKEY_CURRENT_USER\\Software\\Brevikon]\n\"TextCodePage\"=integer:866\n";
  r = RunCli({"show", log});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_TRUE(Has(r.err, "TextCodePage is not 874 or 1250 to 1258; code page 1252 is used")) << r.err;
}

// The stored export style: what `settings` stores and shows, what it refuses, and what `export`
// then writes unless the run names a style.
TEST(CliSettings, ExportStyleStoredAndForOneRun) {
#ifdef _WIN32
  GTEST_SKIP() << "the settings store is the system's registry there, which a test must not change";
#endif
  test::TempDir dir;
  IsolatedHome home(dir.path());
  const std::string log = WriteLog(dir.path(), "Player1", 1252, "x");
  // The first four bytes of an exported XLS tell the two styles apart.
  const std::string classicBof("\x09\x08\x08\x00", 4);
  const std::string portableBof("\x09\x08\x10\x00", 4);
  struct Case {
    std::vector<std::string> settings;  // the arguments after `settings`
    int code;
    std::string shown;      // the line `settings` prints
    std::string exportArg;  // --export-style for the export; empty: none
    std::string bof;        // how the exported XLS starts
  };
  // The rows run in order and share one store, so each export sees the style that earlier rows
  // left; the refused "Portable" keeps the stored portable, and after the refused "xls" the run's
  // own classic overrides the stored portable.
  const Case cases[] = {
      {{}, kExitOk, "Export style: classic (the default)\n", "", classicBof},
      {{}, kExitOk, "Export style: classic (the default)\n", "portable", portableBof},
      {{"--export-style", "portable"}, kExitOk, "Export style: portable\n", "", portableBof},
      {{"--export-style", "Portable"}, kExitUsage, "", "", portableBof},  // refused: the stored one stays
      {{"--export-style", "xls"}, kExitUsage, "", "classic", classicBof},
      {{"--export-style", "classic"}, kExitOk, "Export style: classic\n", "", classicBof},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"settings"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    // With no settings arguments, args.back() is "settings" itself.
    SCOPED_TRACE(args.back() + " " + c.exportArg);
    auto r = RunCli(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == kExitOk) {
      EXPECT_TRUE(Has(r.out, c.shown)) << r.out;
    }

    const fs::path out = dir.path() / "out";
    // The folder is emptied, so whatever entry the iterator lists first comes from this export.
    fs::remove_all(out);
    std::vector<std::string> exportArgs{"export", log, "--out", out.string()};
    if (!c.exportArg.empty()) exportArgs.insert(exportArgs.end(), {"--export-style", c.exportArg});
    r = RunCli(exportArgs);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    ASSERT_FALSE(fs::is_empty(out));
    EXPECT_EQ(ReadFile(fs::directory_iterator(out)->path()).substr(0, 4), c.bof);
  }
  // An unknown style given to a single run is a usage error too.
  EXPECT_EQ(RunCli({"export", log, "--out", (dir.path() / "o2").string(), "--export-style", "unicode"}).code,
            kExitUsage);

  // The CSV follows the style as the other formats do: a formula a log carries stays text.
  const std::string formula = WriteLog(dir.path(), "Player2", 1252, "=1+1");
  const fs::path csv = dir.path() / "csv";
  auto r =
      RunCli({"export", formula, "--format", "csv", "--out", csv.string(), "--export-style", "portable"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  bool guarded = false;
  // Portable style puts an apostrophe before a cell starting with '='; any file in the folder may
  // hold the guarded cell.
  for (const auto& e : fs::directory_iterator(csv)) guarded = guarded || Has(ReadFile(e.path()), "'=1+1");
  EXPECT_TRUE(guarded);
}

TEST(CliShow, TablesByNameTitledAndWrappedToTheWidth) {
  test::TempDir dir;
  // Twelve extra columns make the team table 16 columns wide.
  const std::string log = WriteLog(dir.path(), "Player1", 1252, "x", 12);

  auto r = RunCli({"show", log, "--table", "teams", "--width", "40"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The tables start after the first blank line, which ends the header block.
  const std::string tables = r.out.substr(r.out.find("\n\n") + 2);
  // The title is underlined with '=' of the same length, 15 here, so the two lines take 32
  // characters.
  EXPECT_EQ(tables.substr(0, 32), "Team statistics\n===============\n");
  EXPECT_FALSE(Has(r.out, "Roster"));
  std::istringstream lines(tables);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 40u) << line;
  // 16 columns do not fit 40 characters: several blocks of the 3 rows, every column once.
  EXPECT_GT(count, 2 + 3 * 3u);
  for (int c = 4; c < 16; ++c) EXPECT_TRUE(Has(tables, "Column" + std::to_string(c))) << c;
  EXPECT_TRUE(Has(tables, "15000"));

  // Table names are separated by commas and matched regardless of case.
  r = RunCli({"show", log, "--table", "rules,ROSTER"});
  EXPECT_TRUE(Has(r.out, "\nRoster\n======\n"));
  EXPECT_TRUE(Has(r.out, "\nRules\n=====\n"));
  EXPECT_FALSE(Has(r.out, "Team statistics"));

  r = RunCli({"show", log, "--table", "goalies"});
  EXPECT_EQ(r.code, kExitUsage);
  // An unknown table name is a usage error, and the message lists the accepted names.
  EXPECT_EQ(r.err, "show: no table \"goalies\"; choose roster, players, teams, summary or rules\n");
}

}  // namespace
}  // namespace rw::cli
