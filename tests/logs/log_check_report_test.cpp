/*
 * Tests the log-check report built from two generated logs. Each test writes an own and an
 * opponent log from sample tables into a temporary folder and runs CheckLogs on them with fake UI
 * and locale. The result then goes through the report readers: SummarizeCheck for the verdict,
 * ClassifyReport with FirstLineToShow for line kinds, and DetailsOf for one difference. A last
 * test covers ReportLineToUtf8's conversion under two code pages.
 */
#include "logs/log_check_report.h"

#include <gtest/gtest.h>

#include "common/paths.h"
#include "log_samples.h"
#include "support/fakes.h"

namespace rw {
namespace {

using test::BuildOrDie;
using test::ContentsFor;
using test::FiveTables;

// These are the names written inside each log. An opponent file saved on disk under another name
// is reported as renamed.
constexpr char kOwnName[] = "Player1__WSH-PIT__05_03_07__21_14_33.log";
constexpr char kOppName[] = "Player2__WSH-PIT__05_03_07__21_14_40.log";

class LogCheckReportTest : public ::testing::Test {
 protected:
  // Builds log bytes carrying the user and stored name, saves them as fileName, and returns the
  // path joined with the system separator.
  std::string Write(const std::string& user, const std::string& storedName, const FiveTables& t,
                    const std::string& fileName) {
    test::WriteBytes(dir.path() / fileName, BuildOrDie(ContentsFor(user, storedName, t)));
    return JoinSystemPath(dir.str(), fileName);
  }
  // The own log is always Player1 under its stored name; only the opponent's user and file name
  // vary.
  LogCheckResult Check(const FiveTables& own, const FiveTables& opp, const std::string& oppUser = "Player2",
                       const std::string& oppFile = kOppName) {
    return CheckLogs(state, Write("Player1", kOwnName, own, kOwnName), Write(oppUser, kOppName, opp, oppFile),
                     ui, locale);
  }
  // Returns -1 when no line matches, the same value FirstLineToShow gives for none.
  static int IndexOf(const LogCheckResult& r, const std::string& line) {
    for (std::size_t i = 0; i < r.lines.size(); ++i)
      if (r.lines[i] == line) return static_cast<int>(i);
    return -1;
  }

  test::TempDir dir;
  test::FakeUi ui;
  test::FakeLocale locale;
  LogCheckState state;
};

TEST_F(LogCheckReportTest, VerdictToneTextAndFirstLineFollowTheReport) {
  FiveTables tampered = test::SampleTables();
  tampered[1].SetCell(1, 2, "7");  // Crosby's goals
  FiveTables extraRow = test::SampleTables();
  // A changed row count counts as an error, not a cheat, so the tone is Warned.
  extraRow[3].RowCount(3);
  const struct {
    const char* name;
    FiveTables opp;
    std::string oppFile;
    VerdictTone tone;
    std::string textStart;
    std::string firstLine;  // the line FirstLineToShow points at; "" for none
  } cases[] = {
      {"clean", test::SampleTables(), kOppName, VerdictTone::Clean,
       "NO CHEATS!   Cheats: 0   Errors: 0   Warnings: 0", ""},
      {"renamed", test::SampleTables(), "renamed.log", VerdictTone::Warned,
       "No cheats, but read the marked lines:   Cheats: 0   Errors: 0   Warnings: 1",
       "Log name check: Warning!!! filename was changed!!!"},
      {"record count", extraRow, kOppName, VerdictTone::Warned,
       "No cheats, but read the marked lines:   Cheats: 0   Errors: 1   Warnings: 0",
       "Error in Summary record count."},
      {"tampered", tampered, "renamed.log", VerdictTone::Cheats,
       "ALARM CHEATS!!!!   Cheats: 1   Errors: 0   Warnings: 1", "CHEAT!!! in G"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LogCheckResult r = Check(test::SampleTables(), c.opp, "Player2", c.oppFile);
    ASSERT_EQ(r.outcome, LogCheckOutcome::Report);
    const VerdictSummary v = SummarizeCheck(r, {});
    EXPECT_EQ(v.tone, c.tone);
    EXPECT_EQ(v.text, c.textStart);
    const int first = FirstLineToShow(ClassifyReport(r));
    if (c.firstLine.empty()) {
      EXPECT_EQ(first, -1);
    } else {
      EXPECT_EQ(first, IndexOf(r, c.firstLine));
    }
  }
}

TEST_F(LogCheckReportTest, LinesAreToldApartByStructureNotByTextsFromTheLog) {
  // Titles a log could carry to pass for the report's own lines.
  FiveTables own = test::SampleTables();
  // Set in both logs, since opp copies own, so these titles match and must not count as cheats or
  // errors.
  own[4].SetCell(0, 0, "CHEAT!!! in Injury");
  own[4].SetCell(1, 0, "Error in Roster record count.");
  FiveTables opp = own;
  // Two cells in one column give a single Shots cheat line with difference index 0, and two
  // differing records in its details.
  opp[2].SetCell(1, 1, "99");  // WSH's shots
  opp[2].SetCell(1, 2, "98");  // PIT's shots
  const LogCheckResult r = Check(own, opp);
  const std::vector<ReportLine> kinds = ClassifyReport(r);
  ASSERT_EQ(kinds.size(), r.lines.size());
  int cheats = 0, errors = 0, verdicts = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(r.lines[i]);
    switch (kinds[i].kind) {
      case ReportLineKind::Cheat:
        ++cheats;
        EXPECT_EQ(r.lines[i], "CHEAT!!! in Shots");
        EXPECT_EQ(kinds[i].difference, 0);
        break;
      case ReportLineKind::Error:
        ++errors;
        break;
      case ReportLineKind::Verdict:
        ++verdicts;
        // The verdict must be the report's last line.
        EXPECT_EQ(i, kinds.size() - 1);
        break;
      case ReportLineKind::ColumnOk:
        EXPECT_TRUE(r.lines[i].ends_with(kColumnOk));
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(cheats, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(verdicts, 1);

  const DifferenceDetails d = DetailsOf(r, r.differences.at(0), {});
  EXPECT_EQ(d.heading, "Teams, column 1 \"Shots\": 2 records differ");
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].row, "1");
  EXPECT_EQ(d.rows[0].who, "WSH");
  EXPECT_EQ(d.rows[0].own, "31");
  EXPECT_EQ(d.rows[0].opponent, "99");
  // Both differing records are listed, so nothing is left to summarize in "more".
  EXPECT_EQ(d.more, "");
}

TEST(ReportLineToUtf8, TheOkEndingIsCyrillicWhateverTheTextCodePage) {
  const TextEncoding western{1252, false};
  // "Goal: ОК", and a Western title keeps its own letters.
  EXPECT_EQ(ReportLineToUtf8("Goal: \xCE\xCA", western), "Goal: \xD0\x9E\xD0\x9A");
  EXPECT_EQ(ReportLineToUtf8("G\xE9rard: \xCE\xCA", western), "G\xC3\xA9rard: \xD0\x9E\xD0\x9A");
  // Without the ending the bytes are the text code page's: 0xCE is "Î" in 1252.
  EXPECT_EQ(ReportLineToUtf8("Log from user: \xCE", western), "Log from user: \xC3\x8E");
  // The same lone byte converts differently under 1251 than under 1252, so without the ending the
  // passed code page decides.
  EXPECT_EQ(ReportLineToUtf8("Log from user: \xCE", {1251, false}), "Log from user: \xD0\x9E");
}

}  // namespace
}  // namespace rw
