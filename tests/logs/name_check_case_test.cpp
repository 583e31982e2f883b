// The name check folds only the ASCII letters A to Z: the letters at both ends of that range
// fold, the characters beside it and letters beyond ASCII do not.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/paths.h"
#include "log_samples.h"
#include "logs/log_check.h"
#include "support/fakes.h"

namespace rw {
namespace {

TEST(NameCheckCase, OnlyAsciiLettersFold) {
  const struct {
    const char* what;
    std::string stored, file;
    bool ok;
  } cases[] = {
      {"Z and A fold down", "ZAZ__WSH-PIT.log", "zaz__wsh-pit.log", true},
      {"z and a fold up", "zaz__wsh-pit.log", "ZAZ__WSH-PIT.LOG", true},
      {"@ is not ` (just before A)", "a@b.log", "a`b.log", false},
      {"[ is not { (just after Z)", "a[b.log", "a{b.log", false},
#ifndef _WIN32
      // Windows takes a file name's bytes in its ANSI code page, not as the test wrote them.
      {"Latin-1 capitals do not fold", "\xC4ra.log", "\xE4ra.log", false},
#endif
      {"one letter more is another name", "zaz.log", "zazz.log", false},
  };
  const std::string oppName = "Player2__WSH-PIT__05_03_07__21_14_40.log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::WriteBytes(dir.path() / c.file,
                     test::BuildOrDie(test::ContentsFor("Player1", c.stored, test::SampleTables())));
    test::WriteBytes(dir.path() / oppName,
                     test::BuildOrDie(test::ContentsFor("Player2", oppName, test::SampleTables())));
    LogCheckState state;
    test::FakeUi ui;
    test::FakeLocale locale;
    const LogCheckResult r = CheckLogs(state, JoinSystemPath(dir.str(), c.file),
                                       JoinSystemPath(dir.str(), oppName), ui, locale, {1252, false});
    ASSERT_EQ(r.outcome, LogCheckOutcome::Report);
    EXPECT_EQ(r.lines[3], c.ok ? "Name check: OK" : "Log name check: Warning!!! filename was changed!!!");
    EXPECT_EQ(r.warnings, c.ok ? 0 : 1);
  }
}

}  // namespace
}  // namespace rw
