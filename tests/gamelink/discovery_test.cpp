/*
 * Runs address discovery against a built-in simulated game and checks the addresses it finds,
 * captured by code patterns or derived from them, against the layout the simulator placed. The
 * tests cover the decoys placed before each real match, patterns that are missing or give invalid
 * values, a second discovery that must replace every field of the first, an absent game, and image
 * headers that cannot be read or point somewhere unreasonable. Every failure must produce exactly
 * one message of the given text, caption and icon.
 */
#include "gamelink/discovery.h"

#include <gtest/gtest.h>

#include "gamelink/pattern.h"
#include "sim/simulator.h"
#include "support/fakes.h"

namespace rw {
namespace {

using sim::GameSimulator;
using sim::SimOptions;

// Builds the "default" simulator with the given options; a failed build fails the test, and the
// result is still dereferenced.
std::unique_ptr<GameSimulator> Simulated(SimOptions options = {}) {
  auto s = sim::MakeBuiltInSimulator("default", std::move(options));
  EXPECT_TRUE(s.ok());
  return std::move(*s);
}

TEST(DiscoveryTest, FindsEveryCapturedAndDerivedAddress) {
  auto game = Simulated();
  const sim::SimLayout& at = game->Layout();
  test::FakeUi ui;
  DataAddresses found;
  findaddresses(game->Link(), ui, found);
  EXPECT_TRUE(ui.messages.empty());

  EXPECT_EQ(found.RulesWordAddress, at.rulesWord);
  // The rules block is derived as 96 bytes before the captured rules word.
  EXPECT_EQ(found.RulesBlockAddress, at.rulesWord - 96);
  EXPECT_EQ(found.EventListAddress, at.eventList);
  EXPECT_EQ(found.InGameFlagAddress, at.inGame);
  EXPECT_EQ(found.TeamBlockAddress, at.teamBlock);
  EXPECT_EQ(found.PlayerStatsAddress, at.playerStats);
  EXPECT_EQ(found.PeriodAddress, at.period);
  EXPECT_EQ(found.AuxByteAddress, at.aux);
  EXPECT_EQ(found.AuxByte2Address, at.aux + 1);
  EXPECT_EQ(found.TeamStatsAddress, at.teamStats);
  for (std::size_t f = 0; f < kTeamStatFieldCount; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(found.TeamStatFields[0][f], at.teamStats + static_cast<std::uint32_t>(kTeamStatOffsets[f]));
    // The second team's stat fields lie 92 bytes after the first team's, each at the same offset
    // from its start.
    EXPECT_EQ(found.TeamStatFields[1][f], found.TeamStatFields[0][f] + 92);
  }
  EXPECT_EQ(found, at.Expected());
}

// The decoys before each real match must not be taken for it.
TEST(DiscoveryTest, EachPatternMatchesWhereTheSimulatorPlacedIt) {
  SimOptions options;
  options.codeSize = 256 * 1024;
  options.seed = 99;
  auto game = Simulated(options);
  ReadBuffer buffer;
  // The read length equals the code size asked of the simulator, 256 KiB.
  ASSERT_EQ(ReadGameCode(game->Link(), buffer), 256 * 1024);
  const std::string_view code = buffer.view();
  for (std::size_t i = 0; i < kAddressPatterns.size(); ++i) {
    SCOPED_TRACE(kAddressPatterns[i]);
    TPattern p;
    EXPECT_EQ(FindPattern(code, kAddressPatterns[i], p), game->PatternOffsets()[i]);
    ArrStr runs, texts;
    ArrInt lengths;
    ParsePattern(kAddressPatterns[i], runs, lengths, texts);
    if (runs.size() > 1) {  // a search that checked only the first run would stop at a decoy
      // The simulator plants the first run of each pattern earlier as a decoy; a match only counts
      // where every later run also fits.
      EXPECT_LT(code.find(runs[0]), static_cast<std::size_t>(p.MatchOffset));
    }
  }
}

TEST(DiscoveryTest, MissingPatternsGiveZeroAndOneMessage) {
  const std::vector<std::vector<int>> missingSets = {{0}, {2}, {6}, {7}, {1, 3, 5}, {0, 1, 2, 3, 4, 5, 6, 7}};
  for (const auto& missing : missingSets) {
    SCOPED_TRACE(::testing::PrintToString(missing));
    SimOptions options;
    for (int i : missing) options.missingPattern[static_cast<std::size_t>(i)] = true;
    auto game = Simulated(options);
    const DataAddresses expected = game->Layout().Expected();
    test::FakeUi ui;
    DataAddresses found;
    findaddresses(game->Link(), ui, found);
    // However many patterns are missing, one message is shown, not one per pattern.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Pattern not found or invalid address");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::None);

    // The members are listed in pattern order, so index i names the field that pattern i captures.
    const std::array<std::uint32_t DataAddresses::*, kAddressPatternCount> captured = {
        &DataAddresses::RulesWordAddress,   &DataAddresses::EventListAddress,
        &DataAddresses::InGameFlagAddress,  &DataAddresses::TeamBlockAddress,
        &DataAddresses::PlayerStatsAddress, &DataAddresses::PeriodAddress,
        &DataAddresses::AuxByteAddress,     &DataAddresses::TeamStatsAddress};
    for (int i = 0; i < kAddressPatternCount; ++i) {
      const bool gone = std::find(missing.begin(), missing.end(), i) != missing.end();
      EXPECT_EQ(found.*captured[static_cast<std::size_t>(i)],
                gone ? 0u : expected.*captured[static_cast<std::size_t>(i)])
          << "pattern " << i + 1;
    }
    // Derived addresses follow the captures whether or not the test passed.
    EXPECT_EQ(found.AuxByte2Address, found.AuxByteAddress + 1);
    EXPECT_EQ(found.RulesBlockAddress, found.RulesWordAddress - 96);
    EXPECT_EQ(found.TeamStatFields[1][1], found.TeamStatsAddress + 92);
  }
}

TEST(DiscoveryTest, InvalidCapturedValuesFail) {
  const struct {
    AddressPatternId pattern;
    std::uint32_t value;
    bool valid;
  } cases[] = {
      {AddressPatternId::PlayerStats, 0x80000000u, false},
      {AddressPatternId::TeamStats, 0xFFFFFFFFu, false},
      {AddressPatternId::RulesWord, 96, false},  // rules block 0
      {AddressPatternId::RulesWord, 50, false},  // rules block wraps negative
      {AddressPatternId::RulesWord, 97, true},
      {AddressPatternId::AuxByte, 0x7FFFFFFFu, true},  // aux byte 2 wraps, but is not tested
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SimOptions options;
    options.captureOverride[static_cast<std::size_t>(c.pattern)] = c.value;
    auto game = Simulated(options);
    test::FakeUi ui;
    DataAddresses found;
    findaddresses(game->Link(), ui, found);
    EXPECT_EQ(ui.messages.size(), c.valid ? 0u : 1u);
    EXPECT_EQ(AddressesValid(found), c.valid);
  }
}

TEST(DiscoveryTest, SecondDiscoveryReplacesEveryAddress) {
  auto first = Simulated();
  SimOptions moved;
  moved.codeSize = 512 * 1024;  // the data lie elsewhere
  // With pattern 3 missing, the second discovery must set TeamBlockAddress to 0 rather than keep
  // the first game's value.
  moved.missingPattern[3] = true;
  auto second = Simulated(moved);
  ASSERT_NE(first->Layout().dataBase, second->Layout().dataBase);

  test::FakeUi ui;
  DataAddresses found;
  findaddresses(first->Link(), ui, found);
  findaddresses(second->Link(), ui, found);
  DataAddresses expected = second->Layout().Expected();
  expected.TeamBlockAddress = 0;
  EXPECT_EQ(found, expected);
  EXPECT_EQ(ui.messages.size(), 1u);

  // The same with one code buffer kept across the discoveries, larger and then smaller.
  ReadBuffer code;
  // Reusing one code buffer, first for the larger code and then for the smaller one, must not let
  // leftover bytes change what is found.
  findaddresses(second->Link(), ui, found, code);
  EXPECT_EQ(found, expected);
  findaddresses(first->Link(), ui, found, code);
  EXPECT_EQ(found, first->Layout().Expected());
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(DiscoveryTest, AbsentGameGivesNoCodeAndTheMessage) {
  auto game = Simulated();
  ReadBuffer code;
  ASSERT_GT(ReadGameCode(game->Link(), code), 0);
  // Once the window is gone, the read yields nothing and empties the buffer.
  game->SetWindowPresent(false);
  EXPECT_EQ(ReadGameCode(game->Link(), code), 0);
  EXPECT_TRUE(code.empty());
  test::FakeUi ui;
  DataAddresses found;
  found.PeriodAddress = 1234;
  findaddresses(game->Link(), ui, found);
  // Every field is reset, the earlier PeriodAddress too, so the result equals the addresses
  // derived from no captures at all.
  EXPECT_EQ(found, DeriveAddresses({}));
  EXPECT_EQ(ui.messages.size(), 1u);
}

// Images whose headers cannot be read whole, or lead somewhere unreasonable.
TEST(DiscoveryTest, BadHeadersGiveEmptyCode) {
  // Builds a 0x200-byte image with "MZ", e_lfanew at 60, and SizeOfCode and BaseOfCode at lfanew +
  // 28 and lfanew + 44; those two fields are written only when lfanew falls within the buffer.
  auto headers = [](std::uint32_t lfanew, std::uint32_t sizeOfCode, std::uint32_t baseOfCode) {
    Bytes b(0x200, 0);
    b[0] = 'M';
    b[1] = 'Z';
    for (int i = 0; i < 4; ++i) {
      b[60 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lfanew >> (8 * i));
      if (lfanew < 0x100) {
        b[lfanew + 28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sizeOfCode >> (8 * i));
        b[lfanew + 44 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(baseOfCode >> (8 * i));
      }
    }
    return b;
  };
  const struct {
    const char* name;
    Bytes image;
    std::size_t mapped;
    int length;
  } cases[] = {
      {"dos header short", headers(0x80, 16, 0x1000), 40, 0},
      {"pe headers short", headers(0x80, 16, 0x1000), 0x80 + 200, 0},
      {"e_lfanew far away", headers(0xFFFFFF00u, 16, 0x1000), 0x200, 0},
      {"code size above 256 MiB", headers(0x80, 0x10000001u, 0x1000), 0x200, 0},
      {"code base beyond 4 GiB", headers(0x80, 16, 0xFFFFF000u), 0x200, 0},
      {"code unmapped: zeros", headers(0x80, 16, 0x1000), 0x200, 16},
      {"code size 0", headers(0x80, 0, 0x1000), 0x200, 0},
  };
  // One buffer for every case, first filled from a real code section: nothing of an earlier
  // read may show through a later, shorter or failed one.
  ReadBuffer code;
  // The buffer is first filled from a real code section, so a stale byte would show in the
  // comparison below.
  ASSERT_GT(ReadGameCode(Simulated()->Link(), code), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryGameLink link;
    ASSERT_TRUE(
        link.MapRegion(GameImageBase, Bytes(c.image.begin(), c.image.begin() + static_cast<long>(c.mapped))));
    EXPECT_EQ(ReadGameCode(link, code), c.length);
    // The buffer holds exactly the bytes read: empty on failure, 16 zeros when the code lies past
    // the mapped 0x200 bytes.
    EXPECT_EQ(code.view(), std::string(static_cast<std::size_t>(c.length), '\0'));
    test::FakeUi ui;
    DataAddresses found;
    findaddresses(link, ui, found);
    EXPECT_EQ(ui.messages.size(), 1u);
  }
}

TEST(DiscoveryTest, HugeSizeOfCodeInSimulatedHeadersIsRefused) {
  SimOptions options;
  options.headerSizeOfCode = 300u * 1024 * 1024;
  auto game = Simulated(options);
  ReadBuffer code;
  EXPECT_EQ(ReadGameCode(game->Link(), code), 0);
  options.headerSizeOfCode = 256u * 1024 * 1024;  // the limit itself is read (zeros past the mapping)
  auto atLimit = Simulated(options);
  EXPECT_EQ(ReadGameCode(atLimit->Link(), code), 256 * 1024 * 1024);
}

}  // namespace
}  // namespace rw
