// What a seed plays is kept: for a few seeds, the generated game's description as a reference
// file, and a digest of each of a thousand more. A change of the generator shows in these files,
// so it is seen and made on purpose (scripts/regenerate-goldens rewrites them; review the diff).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "common/bytes.h"
#include "sim/game_generator.h"
#include "support/golden.h"

namespace rw::sim {
namespace {

namespace fs = std::filesystem;

TEST(ReferenceFile, GeneratedGamesOfFixedSeeds) {
  for (const std::uint64_t seed :
       {std::uint64_t{1}, std::uint64_t{2007}, std::numeric_limits<std::uint64_t>::max()}) {
    SCOPED_TRACE(seed);
    auto game = GenerateGame(seed);
    ASSERT_TRUE(game.ok()) << game.error().Describe();
    const std::string text = WriteGameDescription(*game);

    const fs::path golden =
        fs::path(RW_TEST_DATA_DIR) / "reference" / "sim" / ("seed-" + std::to_string(seed) + ".json");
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
