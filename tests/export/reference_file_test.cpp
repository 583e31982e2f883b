// The reference XLS files: the player statistics of the reference game (tests/support/reference_game.h)
// as the export writes them, its texts in code page 1251, byte for byte as tests/data/reference
// holds the files: playerstat.xls in the classic style (the system's own bytes), playerstat-portable.xls
// in the portable one. The same test runs on Linux and under Wine.
//
// After a deliberate change of the XLS writer, rewrite the file with
//   RW_REGENERATE_GOLDENS=1 ctest --preset dev -R ReferenceFile
// (or scripts/regenerate-goldens) and review it with git diff; see tests/data/README.md.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/xls.h"
#include "support/golden.h"
#include "support/reference_game.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

TEST(ReferenceFile, XlsOfTheReferenceGamesPlayerStatistics) {
  const test::ReferenceGame game = test::MakeReferenceGame();
  const std::pair<ExportStyle, const char*> files[] = {{ExportStyle::Classic, "playerstat.xls"},
                                                       {ExportStyle::Portable, "playerstat-portable.xls"}};
  for (const auto& [style, name] : files) {
    SCOPED_TRACE(name);
    const auto bytes = BuildXls(game.tables[1], game.codePage, style);
    ASSERT_TRUE(bytes.ok()) << bytes.error().Describe();
    EXPECT_TRUE(test::MatchesGolden(fs::path(RW_TEST_DATA_DIR) / "reference" / name, *bytes));
  }
}

}  // namespace
}  // namespace rw
