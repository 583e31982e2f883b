// What a seed plays is kept: for a few seeds, the generated game's description and the
// statistics the readers take from the simulated game at its end, as text reference files. A
// change of the generator, the simulator or what the readers make of them shows in these files,
// so it is seen and made on purpose (scripts/regenerate-goldens rewrites them; review the diff).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "common/bytes.h"
#include "gamedata/stat_reader.h"
#include "sim/game_generator.h"
#include "sim/simulator.h"
#include "support/golden.h"

namespace rw::sim {
namespace {

namespace fs = std::filesystem;

void AppendRows(std::string& out, const char* name, const TCellTable& table) {
  out += "\n";
  out += name;
  out += ":\n";
  for (std::int32_t r = 0; r < table.RowCount(); ++r) {
    for (std::int32_t c = 0; c < table.ColCount(); ++c) {
      if (c) out += '\t';
      out += table.GetCell(c, r);
    }
    out += '\n';
  }
}

TEST(ReferenceFile, GeneratedGamesOfFixedSeeds) {
  for (const std::uint64_t seed :
       {std::uint64_t{1}, std::uint64_t{2007}, std::numeric_limits<std::uint64_t>::max()}) {
    SCOPED_TRACE(seed);
    auto game = GenerateGame(seed);
    ASSERT_TRUE(game.ok()) << game.error().Describe();
    std::string text = "description:\n" + WriteGameDescription(*game);

    GameSimulator simulator(*game);
    simulator.PlayToEnd();
    MainWindowState window;
    RuntimeValues rt;
    rt.HomeTeamAbbr = game->teams[0].abbreviation;
    rt.AwayTeamAbbr = game->teams[1].abbreviation;
    readstat(simulator.Link(), window, simulator.Layout().Expected(), rt);
    AppendRows(text, "team statistics", window.StatGrid);
    AppendRows(text, "player statistics", window.PlayerStat);
    AppendRows(text, "game summary", window.SummaryGrid);

    const fs::path golden =
        fs::path(RW_TEST_DATA_DIR) / "reference" / "sim" / ("seed-" + std::to_string(seed) + ".txt");
    EXPECT_TRUE(test::MatchesGolden(golden, AsBytes(text)));
  }
}

// A change that alters few games (a probability moved by one in a thousand) shows only over many
// seeds: a digest of each of a thousand generated descriptions, one line a seed.
TEST(ReferenceFile, DigestsOfAThousandGeneratedGames) {
  std::string text;
  for (std::uint64_t seed = 0; seed < 1000; ++seed) {
    auto game = GenerateGame(seed);
    ASSERT_TRUE(game.ok()) << seed;
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a, 64 bits
    for (const char c : WriteGameDescription(*game)) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001B3ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    text += std::to_string(seed) + "\t";
    for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(h >> shift) & 15];
    text += "\n";
  }
  EXPECT_TRUE(
      test::MatchesGolden(fs::path(RW_TEST_DATA_DIR) / "reference" / "sim" / "digests.txt", AsBytes(text)));
}

}  // namespace
}  // namespace rw::sim
