/*
 * Exercises CheckLogs, which reads two players' logs of one game into a shared LogCheckState and
 * returns a LogCheckResult holding report lines, warning, error and cheat counts, a verdict,
 * per-column differences and any refusal text. The fixture writes sample logs into a temporary
 * folder: Own and Opp give two users' logs of the same WSH-PIT game. Every check goes through one
 * FakeUi and FakeLocale, so tests can count message boxes and beeps. The tests cover name checks,
 * including letter case and code page forms, record counts, column comparison, refusals before any
 * report, reader failures, partly loaded tables, and the dialog that keeps its paths and report
 * between showings.
 */
#include "logs/log_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>

#include "common/paths.h"
#include "log_samples.h"
#include "logs/log_check_dialog.h"
#include "support/fakes.h"

namespace rw {
namespace {

using test::BuildOrDie;
using test::ContentsFor;
using test::FakeLocale;
using test::FakeUi;
using test::FiveTables;
using test::TempDir;

// S is the 70-star separator the report puts between its sections, as the expected report in the
// first test shows.
const std::string S(70, '*');
// Both names share one pattern and differ in user and seconds; each log is written under the name
// it stores, so both name checks pass unless a test renames the file.
constexpr char kOwnName[] = "Player1__WSH-PIT__05_03_07__21_14_33.log";
constexpr char kOppName[] = "Player2__WSH-PIT__05_03_07__21_14_40.log";

class LogCheckTest : public ::testing::Test {
 protected:
  // Writes a log under `fileName` that says it was written as `storedName`.
  std::string Write(const LogContents& c, const std::string& fileName) {
    // BuildOrDie encodes the contents into log bytes; the path is joined with JoinSystemPath,
    // giving the form CheckLogs receives.
    test::WriteBytes(dir.path() / fileName, BuildOrDie(c));
    return JoinSystemPath(dir.str(), fileName);
  }
  // A test can pass altered tables here to make the two logs disagree in chosen cells.
  std::string Own(const FiveTables& t = test::SampleTables()) {
    return Write(ContentsFor("Player1", kOwnName, t), kOwnName);
  }
  // The opponent log gets its own two date-times; the second is exactly midnight, which the
  // NoCheats test looks for as a date-only line.
  std::string Opp(const FiveTables& t = test::SampleTables()) {
    return Write(ContentsFor("Player2", kOppName, t, {2007, 3, 5, 21, 14, 41}, {2007, 3, 5, 0, 0, 0}),
                 kOppName);
  }
  // This uses the CheckLogs overload without a text encoding; the code page tests call CheckLogs
  // directly with a TextEncoding.
  LogCheckResult Check(const std::string& own, const std::string& opp) {
    return CheckLogs(state, own, opp, ui, locale);
  }
  // rfind(prefix, 0) can only match at position 0, so this counts lines that start with the
  // prefix; for example, "CHEAT!!! in " counts every cheat line whatever column it names.
  static std::ptrdiff_t CountStarting(const LogCheckResult& r, const std::string& prefix) {
    return std::count_if(r.lines.begin(), r.lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  TempDir dir;
  FakeUi ui;
  FakeLocale locale;
  // state holds the ten tables the check loads into, and tests read them back after the call.
  LogCheckState state;
};

// The copy keeps Player1's stored name but sits under another file name, so the second name check
// warns; equal user names add a second warning. No column differs, so there are no cheats.
TEST_F(LogCheckTest, CopyOfOwnLogUnderAnotherNameGivesTwoWarnings) {
  const std::string own = Own();
  const std::string copy = Write(ContentsFor("Player1", kOwnName, test::SampleTables()), "from-opponent.log");
  const LogCheckResult r = Check(own, copy);
  ASSERT_EQ(r.outcome, LogCheckOutcome::Report);
  const std::string ok = ": \xCE\xCA";
  const std::vector<std::string> expected = {
      S,
      "Log from user: Player1",
      std::string("Log origname: ") + kOwnName,
      "Name check: OK",
      "Log was created: 05.03.2007 21:14:34",
      "Log was saved: 05.03.2007 21:14:31",
      S,
      "Log from user: Player1",
      std::string("Log origname: ") + kOwnName,
      "Log name check: Warning!!! filename was changed!!!",
      "Log was created: 05.03.2007 21:14:34",
      "Log was saved: 05.03.2007 21:14:31",
      S,
      "Warning!!! Usernames in Your and Opponent Logs are equals.",
      "Maybe Opponent send to you Your Log.",
      S,
      "Check Record Count...",
      "Roster check record count : OK",
      "Players check record count : OK",
      "Teams check record count : OK",
      "Summary check record count : OK",
      S,
      "Checking Logs...",
      "Checking Roster...",
      "Name" + ok,
      "Pos" + ok,
      "Team" + ok,
      "ID" + ok,
      "Checking Players...",
      "Player" + ok,
      "G" + ok,
      "A" + ok,
      "Checking Teams...",
      "Team" + ok,
      "Shots" + ok,
      "Checking Summary...",
      "Period" + ok,
      "Event" + ok,
      "Checking Rules...",
      "Skill Level" + ok,
      "Injury" + ok,
      S,
      "Total check info:",
      "Warnings: 2",
      "Errors: 0",
      "Cheats: 0",
  };
  // Comparing the whole vector pins the section order: both log headers, the same-user warning,
  // record counts, per-table column checks, then the totals.
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.warnings, 2);
  EXPECT_EQ(r.errors, 0);
  EXPECT_EQ(r.cheats, 0);
  // Two warnings and no cheats give verdict None and no verdict line, unlike the next test, where
  // all three counts are zero.
  EXPECT_EQ(r.verdict, LogCheckVerdict::None);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(LogCheckTest, TwoUsersWithEqualTablesHaveNoCheats) {
  // Different users with equal tables give zero counts, so the report closes with the NoCheats
  // line.
  const LogCheckResult r = Check(Own(), Opp());
  ASSERT_EQ(r.outcome, LogCheckOutcome::Report);
  EXPECT_EQ(r.warnings + r.errors + r.cheats, 0);
  EXPECT_EQ(r.verdict, LogCheckVerdict::NoCheats);
  EXPECT_EQ(r.lines.back(), "NO CHEATS!");
  EXPECT_EQ(CountStarting(r, "Name check: OK"), 2);
  // A value at exactly midnight shows the date only.
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "Log was saved: 05.03.2007"), r.lines.end());
  // The logs went into the check's own ten tables.
  EXPECT_EQ(state.UserGrid1.GetCell(0, 1), "Ovechkin");
  EXPECT_EQ(state.OppGrid5.GetCell(0, 1), "Medium");
}

TEST_F(LogCheckTest, OneChangedPlayerStatisticIsOneCheatNamedByTheOwnTitle) {
  FiveTables changed = test::SampleTables();
  // Changing one cell in one column should give exactly one cheat line.
  changed[1].SetCell(1, 2, "3");      // Crosby scored three
  // A changed title in the opponent log alone adds no cheat, and the report still names the column
  // by the own log's title "G".
  changed[1].SetCell(1, 0, "Goals");  // titles are not compared; the own log names the column
  const LogCheckResult r = Check(Own(), Opp(changed));
  EXPECT_EQ(CountStarting(r, "CHEAT!!! in "), 1);
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "CHEAT!!! in G"), r.lines.end());
  EXPECT_EQ(r.cheats, 1);
  EXPECT_EQ(r.lines.back(), "ALARM CHEATS!!!!");
  EXPECT_EQ(r.verdict, LogCheckVerdict::AlarmCheats);
  // Beside the report: the one record that differs, named by its player, with both texts.
  ASSERT_EQ(r.differences.size(), 1u);
  // table and column are zero-based, so table 1 is the second table, the one checked under
  // "Checking Players...".
  const ColumnDifference& d = r.differences[0];
  EXPECT_EQ(d.table, 1);
  EXPECT_EQ(d.column, 1);
  EXPECT_EQ(d.title, "G");
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0].row, 2);
  // Identity names the record from its row, here the player in row 2.
  EXPECT_EQ(r.Identity(d, d.rows[0]), "Crosby");
  EXPECT_EQ(d.rows[0].own, "1");
  EXPECT_EQ(d.rows[0].opponent, "3");
}

// Which record a difference is about, for each table.
TEST_F(LogCheckTest, DifferencesNameTheirRecords) {
  FiveTables own = test::SampleTables();
  // These replacements give each table a known naming key: the teams table uses its first column,
  // and the summary joins period and time with a space, as the expected identities show.
  own[2] = test::MakeTable({{"", "Team", "Shots"}, {"Home", "WSH", "31"}, {"Away", "PIT", "28"}});
  own[3] = test::MakeTable({{"Period", "Time", "Goal/Penalty"}, {"1st", "04:12", "Goal"}});
  FiveTables opp = own;
  opp[0].SetCell(2, 1, "PIT");   // roster: Ovechkin's team
  opp[2].SetCell(2, 2, "40");    // team statistics: the away team's shots
  opp[3].SetCell(2, 1, "None");  // summary: the first event
  opp[4].SetCell(1, 1, "On");    // rules: one row, no name
  const LogCheckResult r = Check(Own(own), Opp(opp));
  ASSERT_EQ(r.differences.size(), 4u);
  // Differences come in table order; the one-row rules table gives an empty identity.
  const std::pair<int, std::string> expected[] = {{0, "Ovechkin"}, {2, "Away"}, {3, "1st 04:12"}, {4, ""}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.differences[i].table, expected[i].first);
    ASSERT_EQ(r.differences[i].rows.size(), 1u);
    EXPECT_EQ(r.Identity(r.differences[i], r.differences[i].rows[0]), expected[i].second);
  }
  // differences[1] is the teams table; own and opponent keep each log's text for the changed cell.
  EXPECT_EQ(r.differences[1].rows[0].own, "28");
  EXPECT_EQ(r.differences[1].rows[0].opponent, "40");
}

TEST_F(LogCheckTest, ExtraRosterRowIsAnErrorButNotCompared) {
  FiveTables more = test::SampleTables();
  // An extra opponent roster row makes the row counts differ: one error, and the extra row brings
  // no cheat.
  more[0].RowCount(4);
  more[0].SetCell(0, 3, "Malkin");
  const LogCheckResult r = Check(Own(), Opp(more));
  EXPECT_EQ(CountStarting(r, "Error in Roster record count."), 1);
  EXPECT_EQ(CountStarting(r, "Roster check record count : OK"), 0);
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.cheats, 0);
  // Errors without cheats add no verdict line, so the totals end the report.
  EXPECT_EQ(r.lines.back(), "Cheats: 0");  // errors without cheats: no verdict line
}

TEST_F(LogCheckTest, ColumnsOnlyOneLogHasAreNotReported) {
  FiveTables wider = test::SampleTables();
  // A third column present only in the opponent's rules table is skipped, giving neither a line
  // nor a cheat.
  wider[4].ColCount(3);
  wider[4].SetCell(2, 0, "Extra");
  wider[4].SetCell(2, 1, "yes");
  const LogCheckResult r = Check(Own(), Opp(wider));
  EXPECT_EQ(CountStarting(r, "Extra"), 0);
  EXPECT_EQ(r.verdict, LogCheckVerdict::NoCheats);
}

// The file name differs from the stored name only in letter case, and the name check still passes.
TEST_F(LogCheckTest, FileNameDifferingInLetterCaseOnlyPassesTheNameCheck) {
  const std::string own = Write(ContentsFor("Player1", kOwnName, test::SampleTables()),
                                "PLAYER1__wsh-pit__05_03_07__21_14_33.LOG");
  const LogCheckResult r = Check(own, Opp());
  EXPECT_EQ(CountStarting(r, "Name check: OK"), 2);
  EXPECT_EQ(r.warnings, 0);
}

// A log named by a Windows machine in its code page travels to a UTF-8 host, where it is saved
// under the UTF-8 form of its name (or, by a tool that keeps bytes, under the raw bytes).
TEST_F(LogCheckTest, NameCheckSeesTheHostsFileNameInTheCodePage) {
#ifdef _WIN32
  // The skip leaves the rest of the body running only on hosts that form file names the UTF-8 way.
  GTEST_SKIP() << "host file names as a UTF-8 host forms them; Windows names files in its ANSI code page "
                  "(tests/win32/non_ascii_test.cpp); a Windows form of this test is still to be written";
#endif

  // stored and utf8 are one name in two encodings; the log always stores the code page form, while
  // the host file may carry either.
  const std::string stored = "\xC8\xE2\xE0\xED__WSH-PIT__05_03_07__21_14_33.log";  // Иван__... in 1251
  const std::string utf8 = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD__WSH-PIT__05_03_07__21_14_33.log";
  const LogContents contents = ContentsFor("\xC8\xE2\xE0\xED", stored, test::SampleTables());
  const struct {
    const char* what;
    std::string fileName;
    TextEncoding text;
    // nameOk says whether the name check should pass for that file name and encoding; the
    // encoding's second member is false only in the two Windows cases, where the bytes as they
    // stand are the name.
    bool nameOk;
  } cases[] = {
      {"UTF-8 name, code page 1251", utf8, {1251, true}, true},
      {"raw bytes, code page 1251", stored, {1251, true}, true},
      {"UTF-8 name, wrong code page 1252", utf8, {1252, true}, false},
      {"Windows: the bytes are the name", stored, {1251, false}, true},
      {"Windows: a UTF-8 name is another name", utf8, {1251, false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string own = Write(contents, c.fileName);
    // Each case passes its own TextEncoding, but lines[1] and lines[2] show the stored form in
    // every case.
    const LogCheckResult r = CheckLogs(state, own, Opp(), ui, locale, c.text);
    ASSERT_EQ(r.outcome, LogCheckOutcome::Report);
    EXPECT_EQ(r.lines[1], "Log from user: \xC8\xE2\xE0\xED");
    EXPECT_EQ(r.lines[2], "Log origname: " + stored);
    EXPECT_EQ(r.lines[3], c.nameOk ? "Name check: OK" : "Log name check: Warning!!! filename was changed!!!");
    EXPECT_EQ(r.warnings, c.nameOk ? 0 : 1);
    // Removing the file leaves only the next case's own log in the folder.
    std::filesystem::remove(dir.path() / c.fileName);
  }
}

TEST_F(LogCheckTest, MissingFileMessageNamesThePathInTheCodePage) {
  // The path is given in UTF-8, while the expected message names the file by its code page 1251
  // form.
  const std::string missing = JoinSystemPath(dir.str(), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD.log");
  const LogCheckResult r = CheckLogs(state, missing, Opp(), ui, locale, {1251, true});
  EXPECT_EQ(r.outcome, LogCheckOutcome::MissingFile);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "File " + JoinSystemPath(dir.str(), "\xC8\xE2\xE0\xED.log") + " not exist.");
}

TEST_F(LogCheckTest, RefusalsShowTheirMessageAndNoReport) {
  const std::string own = Own();
  const std::string opp = Opp();
  const std::string missing = JoinSystemPath(dir.str(), "missing.log");
  LogContents otherTeams = ContentsFor("Player2", kOppName, test::SampleTables());
  // Only the letter case of the away abbreviation changes, and the check still refuses, so team
  // names are compared case-sensitively.
  otherTeams.AwayAbbr = "pit";
  const std::string other = Write(otherTeams, "other.log");
  struct Case {
    const char* name;
    std::string own, opp;
    LogCheckOutcome outcome;
    std::string message;
  };
  const Case cases[] = {
      {"first missing", missing, opp, LogCheckOutcome::MissingFile, "File " + missing + " not exist."},
      {"second missing", own, missing, LogCheckOutcome::MissingFile, "File " + missing + " not exist."},
      {"same path", own, own, LogCheckOutcome::SamePath, "Select random files of log."},
      {"different teams", own, other, LogCheckOutcome::TeamsDiffer,
       "You can not check this logs, because teams name not equals."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the fake makes the single-message check hold for each case separately.
    ui = FakeUi();
    const LogCheckResult r = Check(c.own, c.opp);
    EXPECT_EQ(r.outcome, c.outcome);
    // A refusal yields no report lines; its text goes into refusal and into one warning box.
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.refusal, c.message);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].caption, "Warning!");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
  }
}

TEST_F(LogCheckTest, SameFileThroughTwoSpellingsIsChecked) {
  const std::string own = Own();
  // The "/./" spelling reaches the same file through a different path string; the check is not
  // refused as SamePath and produces a report.
  const LogCheckResult r = Check(own, dir.str() + "/./" + kOwnName);
  EXPECT_EQ(r.outcome, LogCheckOutcome::Report);
  EXPECT_EQ(r.warnings, 1);  // equal user names; both names match
}

TEST_F(LogCheckTest, StopsSilentlyWhenTheReaderDidNotDecodeAHeader) {
  LogContents old = ContentsFor("Player2", kOppName, test::SampleTables());
  // The reader rejects this version, and its warning is the only message; CheckLogs adds none of
  // its own.
  old.Version = 1206;
  const std::string wrongVersion = Write(old, "old.log");
  // Ten bytes cannot hold a header, so the reader stops with a beep and no message.
  test::WriteBytes(dir.path() / "short.log", Bytes{0xB7, 0x04, 0, 0, 1, 2, 3, 4, 5, 6});
  const std::string shortLog = JoinSystemPath(dir.str(), "short.log");

  LogCheckResult r = Check(Own(), wrongVersion);
  EXPECT_EQ(r.outcome, LogCheckOutcome::ReaderStopped);
  EXPECT_TRUE(r.lines.empty());
  ASSERT_EQ(ui.messages.size(), 1u);  // the reader's own warning, nothing more
  EXPECT_EQ(ui.messages[0].text, "Wrong or old version of rinkwarden log.");

  ui = FakeUi();
  r = Check(shortLog, Opp());
  EXPECT_EQ(r.outcome, LogCheckOutcome::ReaderStopped);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(LogCheckTest, TablesThatFailedToLoadAreComparedAsFarAsTheyGot) {
  LogContents broken = ContentsFor("Player2", kOppName, test::SampleTables());
  // The replaced summary stream breaks at its width line, so the reader beeps once, but the check
  // still reports.
  broken.Streams[3] = "2,2\r\ncw 0,x\r\n";
  const LogCheckResult r = Check(Own(), Write(broken, kOppName));
  EXPECT_EQ(r.outcome, LogCheckOutcome::Report);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(r.errors, 0);  // the broken summary still has its 2 rows, the rules table no count check
  // The opponent's summary holds no text and its rules table is empty: each differing column
  // the two have in common is a cheat.
  EXPECT_EQ(CountStarting(r, "CHEAT!!! in "), 3);
  EXPECT_EQ(CountStarting(r, "CHEAT!!! in Period"), 1);
  EXPECT_EQ(CountStarting(r, "CHEAT!!! in Event"), 1);
  EXPECT_EQ(CountStarting(r, "CHEAT!!! in Skill Level"), 1);
  EXPECT_EQ(CountStarting(r, "Injury"), 0);
  // ownLoad stays true while OpponentDamaged is true, so damage is tracked for each side
  // separately.
  EXPECT_TRUE(r.ownLoad);
  EXPECT_TRUE(r.OpponentDamaged());
  EXPECT_FALSE(r.OwnDamaged());
}

// The window keeps its two paths and its report between showings; each check empties the memo
// first, so a refused check never shows the report before it.
TEST_F(LogCheckTest, DialogKeepsPathsAndReportUntilTheNextCheck) {
  // The dialog shares the fixture's ui and locale, so its refusal messages land in the same list.
  LogCheckDialog dialog(ui, locale);
  test::FakeDialogs pickers;
  // FakeDialogs answers open requests in queue order: the first goes to BrowseOwn, the second to
  // BrowseOpponent.
  pickers.NextAnswer(Own());
  pickers.NextAnswer(Opp());
  dialog.Show();
  dialog.BrowseOwn(pickers);
  dialog.BrowseOpponent(pickers);
  ASSERT_EQ(pickers.openRequests.size(), 2u);
  // Each browse asks the picker for an existing file with the .log extension.
  EXPECT_EQ(pickers.openRequests[0].filter, "*.log|*.log");
  EXPECT_EQ(pickers.openRequests[0].defaultExtension, "log");
  EXPECT_TRUE(pickers.openRequests[0].mustExist);

  EXPECT_EQ(dialog.Check().outcome, LogCheckOutcome::Report);
  const std::vector<std::string> report = dialog.Memo();
  EXPECT_EQ(report.back(), "NO CHEATS!");
  dialog.Close();
  // Closing and showing the dialog again leaves the memo as it was.
  dialog.Show();
  EXPECT_EQ(dialog.Memo(), report);

  const std::string opponent = dialog.OpponentPath();
  // With nothing queued the picker gives no answer, which counts as a cancel and keeps the earlier
  // path.
  dialog.BrowseOpponent(pickers);  // the queue is empty: the user cancels
  EXPECT_EQ(dialog.OpponentPath(), opponent);

  dialog.ChooseOpponent(dialog.OwnPath());
  // Choosing the own path for the opponent as well makes the next check refuse with SamePath.
  EXPECT_EQ(dialog.Check().outcome, LogCheckOutcome::SamePath);
  EXPECT_TRUE(dialog.Memo().empty());
  EXPECT_EQ(dialog.LastResult().refusal, "Select random files of log.");
  EXPECT_EQ(ui.messages.back().text, "Select random files of log.");
}

}  // namespace
}  // namespace rw
