// The reference log: the home player's log of the reference game (tests/support/reference_game.h)
// byte for byte as tests/data/reference holds it, and what the reader makes of that file. The
// file is the same wherever the program runs, so the same test runs on Linux and under Wine.
//
// After a deliberate change of the log format, rewrite the file with
//   RW_REGENERATE_GOLDENS=1 ctest --preset dev -R ReferenceFile
// (or scripts/regenerate-goldens) and review it with git diff; see tests/data/README.md.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/datetime.h"
#include "logs/log_reader.h"
#include "logs/log_writer.h"
#include "support/fakes.h"
#include "support/golden.h"
#include "support/reference_game.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

static_assert(kLogTableCount == 5, "the reference game holds five tables");

TEST(ReferenceFile, LogOfTheReferenceGame) {
  const test::ReferenceGame game = test::MakeReferenceGame();
  LogContents c;
  c.Version = kLogFormatVersion;
  c.WrittenAt = ToOleDate(game.writtenAt);
  c.GameEndAt = ToOleDate(game.gameEnd);
  c.User = game.user;
  c.HomeAbbr = game.home;
  c.AwayAbbr = game.away;
  c.LogName = LogFileName(game.user, game.home, game.away, game.writtenAt);
  for (std::size_t k = 0; k < c.Streams.size(); ++k) c.Streams[k] = game.tables[k].SaveCells();
  ASSERT_EQ(c.LogName, "Player1__WSH-PIT__05_03_07__21_14_34.log");
  const auto bytes = BuildLogBytes(c);
  ASSERT_TRUE(bytes.ok()) << bytes.error().Describe();

  const fs::path golden = fs::path(RW_TEST_DATA_DIR) / "reference" / c.LogName;
  ASSERT_TRUE(test::MatchesGolden(golden, *bytes));

  // The reference file reads back into the game's tables and header.
  std::array<TCellTable, kLogTableCount> loaded;
  LogTables targets{&loaded[0], &loaded[1], &loaded[2], &loaded[3], &loaded[4]};
  TLogHeader header;
  test::FakeUi ui;
  ASSERT_TRUE(EnCoding(LogCaller::LogCheckWindow, golden.string(), targets, header, nullptr, ui));
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(header.Version, kLogFormatVersion);
  EXPECT_EQ(header.User, game.user);
  EXPECT_EQ(header.HomeAbbr, game.home);
  EXPECT_EQ(header.AwayAbbr, game.away);
  EXPECT_EQ(header.LogName, c.LogName);
  EXPECT_EQ(FromOleDate(header.WrittenAt), game.writtenAt);
  EXPECT_EQ(FromOleDate(header.GameEndAt), game.gameEnd);
  for (std::size_t k = 0; k < loaded.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(loaded[k].SaveCells(), game.tables[k].SaveCells());
  }
}

}  // namespace
}  // namespace rw
