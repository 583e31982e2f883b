// The reference XLS: the player statistics of the reference game (tests/support/reference_game.h)
// as the export writes them, its texts in code page 1251, byte for byte as tests/data/reference
// holds the file. The same test runs on Linux and under Wine.
//
// After a deliberate change of the XLS writer, rewrite the file with
//   RW_REGENERATE_GOLDENS=1 ctest --preset dev -R ReferenceFile
// (or scripts/regenerate-goldens) and review it with git diff; see tests/data/README.md.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/stat_export.h"
#include "support/golden.h"
#include "support/reference_game.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

TEST(ReferenceFile, XlsOfTheReferenceGamesPlayerStatistics) {
  const test::ReferenceGame game = test::MakeReferenceGame();
  const auto bytes = BuildXls(game.tables[1], game.codePage);
  ASSERT_TRUE(bytes.ok()) << bytes.error().Describe();
  EXPECT_TRUE(test::MatchesGolden(fs::path(RW_TEST_DATA_DIR) / "reference" / "playerstat.xls", *bytes));
}

}  // namespace
}  // namespace rw
