/*
 * Maps zero-filled regions in a MemoryGameLink, writes bytes at the addresses DataAddresses points
 * to, runs readstat once and checks the grids it fills in MainWindowState. The fixture records
 * each GridId the window announces, so tests can check which grids a read reported as changed and
 * in what order. The address helpers encode the layout the reader expects: team stat blocks 92
 * bytes apart, 1916-byte team blocks holding 84-byte name slots from offset 196, and 20-byte
 * player records, 400 bytes per team.
 */
#include "gamedata/stat_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamelink/game_access.h"
#include "gamelink/memory_link.h"

namespace rw {
namespace {

using Row = std::vector<std::string>;

// Base addresses of the four mapped regions, far enough apart that no region overlaps another.
constexpr std::uint32_t kTeamStats = 0x00C00000;
constexpr std::uint32_t kTeamBlock = 0x00D00000;
constexpr std::uint32_t kPlayerStats = 0x00E00000;
constexpr std::uint32_t kEvents = 0x00F00000;

class StatReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The team-stat region starts 16 bytes early because one team field sits two bytes before its
    // team's base (offset -2 in TeamFieldsByColumn).
    ASSERT_TRUE(link.MapRegion(kTeamStats - 16, Bytes(256, 0)));
    // Two team blocks of 1916 bytes each; FirstName computes the name slots inside them.
    ASSERT_TRUE(link.MapRegion(kTeamBlock, Bytes(2 * 1916, 0)));
    // 800 bytes hold 2 teams of 20 slots with 20-byte records each, matching what Record computes.
    ASSERT_TRUE(link.MapRegion(kPlayerStats, Bytes(800, 0)));
    ASSERT_TRUE(link.MapRegion(kEvents, Bytes(64, 0)));
    addresses.TeamStatsAddress = kTeamStats;
    // Each team field address is the team's base (home at kTeamStats, away 92 bytes on) plus that
    // field's offset from kTeamStatOffsets.
    for (int t = 0; t < 2; ++t)
      for (int f = 0; f < kTeamStatFieldCount; ++f)
        addresses.TeamStatFields[static_cast<std::size_t>(t)][static_cast<std::size_t>(f)] =
            kTeamStats + 92u * static_cast<std::uint32_t>(t) +
            static_cast<std::uint32_t>(kTeamStatOffsets[static_cast<std::size_t>(f)]);
    addresses.TeamBlockAddress = kTeamBlock;
    addresses.PlayerStatsAddress = kPlayerStats;
    addresses.EventListAddress = kEvents;
    // These abbreviations appear in the Team column of StatGrid and PlayerStat.
    rt.HomeTeamAbbr = "DET";
    rt.AwayTeamAbbr = "COL";
    // Only GridId changes are recorded; other WindowChange alternatives are ignored.
    window.Subscribe([this](const WindowChange& c) {
      if (const GridId* grid = std::get_if<GridId>(&c)) changed.push_back(*grid);
    });
  }
  // Fails the test if the link writes fewer bytes than given, e.g. when the address is outside a
  // mapped region.
  void Put(std::uint32_t address, const Bytes& b) { ASSERT_EQ(link.Write(address, b), b.size()); }
  void PutText(std::uint32_t address, const std::string& s) { Put(address, Bytes(s.begin(), s.end())); }
  // First-name text is 16 bytes at the slot start, and the last name follows at +16. Example: team
  // 1, slot 19 gives kTeamBlock + 1916 + 196 + 1596.
  static std::uint32_t FirstName(int team, int slot) {
    return kTeamBlock + 1916u * static_cast<std::uint32_t>(team) + 196u +
           84u * static_cast<std::uint32_t>(slot);
  }
  // Records are 20 bytes, so a team's 20 slots fill exactly its 400 bytes.
  static std::uint32_t Record(int team, int slot) {
    return kPlayerStats + 400u * static_cast<std::uint32_t>(team) + 20u * static_cast<std::uint32_t>(slot);
  }
  Row RowOf(const TCellTable& t, int r) const {
    Row out;
    for (int c = 0; c < t.ColCount(); ++c) out.push_back(t.GetCell(c, r));
    return out;
  }
  void Read() { readstat(link, window, addresses, rt); }

  MemoryGameLink link;
  MainWindowState window;
  DataAddresses addresses;
  RuntimeValues rt;
  std::vector<GridId> changed;
};

TEST_F(StatReaderTest, TablesShapeHeadersAndAnnouncements) {
  // Column 12 is Player ID; a value left there before the read must be cleared, as the empty check
  // below shows.
  window.PlayerStat.SetCell(12, 5, "stale id");
  Read();
  // This read announces these four grids, in this order.
  EXPECT_EQ(changed, (std::vector<GridId>{GridId::RulesGrid, GridId::StatGrid, GridId::PlayerStat,
                                          GridId::SummaryGrid}));
  EXPECT_EQ(window.RulesGrid.GetCell(0, 0), "Skill Level");
  EXPECT_EQ(window.SummaryGrid.GetCell(0, 0), "Period");

  const TCellTable& s = window.StatGrid;
  EXPECT_EQ(s.ColCount(), 17);
  EXPECT_EQ(s.RowCount(), 3);
  EXPECT_EQ(RowOf(s, 0),
            (Row{"", "Team", "Goal", "Shot", "SH goal", "Breakaway", "Onetimers", "Onetimer goal", "Faceoff",
                 "Hits", "Penalties", "EN goal", "GP1", "GP2", "GP3", "GOT", "PP"}));
  EXPECT_EQ(s.GetCell(0, 1), "Home");
  EXPECT_EQ(s.GetCell(0, 2), "Away");
  EXPECT_EQ(s.GetCell(1, 1), "DET");
  EXPECT_EQ(s.GetCell(1, 2), "COL");

  const TCellTable& p = window.PlayerStat;
  EXPECT_EQ(p.ColCount(), 13);
  EXPECT_EQ(p.RowCount(), 41);
  EXPECT_EQ(p.ColWidths(0), 100);
  EXPECT_EQ(RowOf(p, 0), (Row{"Player Name", "Team", "Pos", "Time", "Goal", "Asst", "PIMS", "+/-", "PPG/GA",
                              "SHG/ENG", "Shoot/SA", "Hits", "Player ID"}));
  // Rows 1 to 20 are home slots 0 to 19 and rows 21 to 40 the away slots; the last two slots of
  // each team are goalies.
  for (int r = 1; r <= 40; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(p.GetCell(1, r), r <= 20 ? "DET" : "COL");
    const bool goalie = r == 19 || r == 20 || r == 39 || r == 40;
    EXPECT_EQ(p.GetCell(2, r), goalie ? "Goalie" : "Player");
    EXPECT_TRUE(p.CellView(12, r).empty());
  }
}

TEST_F(StatReaderTest, TeamFieldsByColumn) {
  // Offset from the team's base -> StatGrid column, one byte each.
  const std::pair<int, int> fields[] = {{-2, 3}, {0, 2},  {6, 4},  {10, 11}, {14, 8},  {26, 10}, {32, 6},
                                        {36, 7}, {38, 5}, {46, 9}, {56, 12}, {57, 13}, {58, 14}, {59, 15}};
  // Neighbouring bytes of the one-byte fields must not leak into them.
  for (int off : {-1, 1, 7, 11, 15, 27, 33, 37, 39, 47})
    for (std::uint32_t base : {kTeamStats, kTeamStats + 92})
      Put(base + static_cast<std::uint32_t>(off), {0xFF});
  // Home fields get 10, 11, ... in table order and the away copy gets each value plus 100, so a
  // byte read from the wrong team or field shows as a mismatch.
  std::uint8_t v = 10;
  for (const auto& [off, col] : fields) {
    Put(kTeamStats + static_cast<std::uint32_t>(off), {v});
    Put(kTeamStats + 92 + static_cast<std::uint32_t>(off), {static_cast<std::uint8_t>(v + 100)});
    ++v;
  }
  // The PP column joins two little-endian 16-bit values as first/second, taking +20 then +18, so
  // home shows 2/5.
  Put(kTeamStats + 20, {2, 0});
  Put(kTeamStats + 18, {5, 0});
  // Away: 0x012C is 300 and 0x0101 is 257, which checks that both bytes of each value are used.
  Put(kTeamStats + 92 + 20, {0x2C, 0x01});
  Put(kTeamStats + 92 + 18, {0x01, 0x01});
  Read();
  v = 10;
  for (const auto& [off, col] : fields) {
    SCOPED_TRACE(off);
    EXPECT_EQ(window.StatGrid.GetCell(col, 1), std::to_string(v));
    EXPECT_EQ(window.StatGrid.GetCell(col, 2), std::to_string(v + 100));
    ++v;
  }
  EXPECT_EQ(window.StatGrid.GetCell(16, 1), "2/5");
  EXPECT_EQ(window.StatGrid.GetCell(16, 2), "300/257");
}

// One player slot: the 20 record bytes written at Record(team, slot) and the expected text of
// PlayerStat columns 3 to 11 in row `row`.
struct PlayerCase {
  const char* what;
  int team, slot, row;
  Bytes record;  // 20 bytes
  Row cols3to11;
};

TEST_F(StatReaderTest, PlayerRecords) {
  constexpr std::uint8_t X = 0xEE;  // bytes the row does not use
  // Skaters: bytes 0-1 are little-endian seconds shown as mm:ss (0x0262 = 610 gives 10:10), byte 5
  // is a signed plus/minus (255 gives -1), and Goal, Asst, PIMS, PPG, SHG, Shoot and Hits take
  // bytes 2, 3, 4, 6, 7, 12 and 13. Goalies show shots against from little-endian bytes 2-3
  // (0x012C = 300), assists from byte 5 unsigned, PIMS from byte 10, GA and ENG from bytes 6 and
  // 7, and a dash in Goal, +/- and Hits.
  const PlayerCase cases[] = {
      {"skater, minus one",
       0,
       0,
       1,
       {0x62, 0x02, 3, 4, 6, 255, 1, 2, X, X, X, X, 0x2C, 9, X, X, X, X, X, X},
       {"10:10", "3", "4", "6", "-1", "1", "2", "44", "9"}},
      {"skater, minus 128",
       0,
       17,
       18,
       {59, 0, 0, 0, 0, 128, 0, 0, X, X, X, X, 0, 0, X, X, X, X, X, X},
       {"00:59", "0", "0", "0", "-128", "0", "0", "0", "0"}},
      {"skater, plus 127",
       1,
       0,
       21,
       {0, 0, 255, 255, 255, 127, 255, 255, X, X, X, X, 255, 255, X, X, X, X, X, X},
       {"00:00", "255", "255", "255", "127", "255", "255", "255", "255"}},
      {"skater, away slot 17",
       1,
       17,
       38,
       {0x10, 0x0E, 1, 0, 2, 0, 0, 0, X, X, X, X, 0, 0, X, X, X, X, X, X},
       {"60:00", "1", "0", "2", "0", "0", "0", "0", "0"}},
      {"goalie, 300 shots against",
       0,
       18,
       19,
       {0x10, 0x0E, 0x2C, 0x01, X, 1, 4, 1, X, X, 2, X, X, X, X, X, X, X, X, X},
       {"60:00", "-", "1", "2", "-", "4", "1", "300", "-"}},
      {"goalie, home slot 19",
       0,
       19,
       20,
       {5, 0, 0, 0, X, 0, 0, 0, X, X, 0, X, X, X, X, X, X, X, X, X},
       {"00:05", "-", "0", "0", "-", "0", "0", "0", "-"}},
      {"goalie, away slot 18",
       1,
       18,
       39,
       {0, 1, 0xFF, 0xFF, X, 255, 9, 2, X, X, 4, X, X, X, X, X, X, X, X, X},
       {"04:16", "-", "255", "4", "-", "9", "2", "65535", "-"}},
      {"goalie, away slot 19",
       1,
       19,
       40,
       {0, 0, 30, 0, X, 0, 1, 0, X, X, 0, X, X, X, X, X, X, X, X, X},
       {"00:00", "-", "0", "0", "-", "1", "0", "30", "-"}},
  };
  // All records are written before a single read, so each case also checks that slots do not spill
  // into each other's rows.
  for (const PlayerCase& c : cases) Put(Record(c.team, c.slot), c.record);
  Read();
  for (const PlayerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Row got = RowOf(window.PlayerStat, c.row);
    // Only the nine numeric columns are compared; names, team, position and ID are covered
    // elsewhere.
    EXPECT_EQ(Row(got.begin() + 3, got.begin() + 12), c.cols3to11);
  }
}

TEST_F(StatReaderTest, NamesAndTheirHandOverToTheSummary) {
  PutText(FirstName(0, 0), "Wayne");
  PutText(FirstName(0, 0) + 16, "Gretzky");
  PutText(FirstName(0, 3) + 16, std::string("Orr\0Bobby", 9));  // text ends at the first NUL
  PutText(FirstName(1, 19), "ABCDEFGHIJKLMNOP");                // full 16 bytes, no NUL
  PutText(FirstName(1, 19) + 16, "QRSTUVWXYZabcdef");
  PutText(FirstName(1, 19) + 32, "following bytes");
  PutText(FirstName(1, 5), "Peter");
  // Home goal by slot 0, assisted by slots 3 and 1; away penalty by slot 19.
  Put(kEvents, {10, 0, 0, 0x20, 0, 0, 3, 1, 9, 0, 1, 0x80, 1, 19, 15, 0});
  Read();
  const TCellTable& p = window.PlayerStat;
  // A name cell is the last name, a space, then the first name; a slot with no text gives a single
  // space.
  EXPECT_EQ(p.GetCell(0, 1), "Gretzky Wayne");
  EXPECT_EQ(p.GetCell(0, 2), " ");
  EXPECT_EQ(p.GetCell(0, 4), "Orr ");
  // A 16-byte field without NUL is taken whole and reading stops at its end, so the next field's
  // bytes do not run on.
  EXPECT_EQ(p.GetCell(0, 40), "QRSTUVWXYZabcdef ABCDEFGHIJKLMNOP");
  EXPECT_EQ(p.GetCell(0, 26), " Peter");

  // One header row plus one row per event.
  const TCellTable& s = window.SummaryGrid;
  EXPECT_EQ(s.RowCount(), 3);
  // Assists join the name cells of slots 3 and 1 with ", ": "Orr " + ", " + " " gives "Orr ,  ".
  EXPECT_EQ(RowOf(s, 1), (Row{"1", "10:00", "GOAL (1:0)", "DET", "Gretzky Wayne", "Orr ,  "}));
  EXPECT_EQ(RowOf(s, 2),
            (Row{"2", "11:00", "PEN", "COL", "QRSTUVWXYZabcdef ABCDEFGHIJKLMNOP", "Hooking (Minor)"}));
}

TEST_F(StatReaderTest, UnreadableValuesShowZeros) {
  Put(Record(0, 0), {0x62, 0x02, 3, 4, 6, 255, 1, 2});
  Put(kTeamStats, {7});
  PutText(FirstName(0, 0), "Wayne");
  Put(kEvents, {10, 0, 0, 0x20, 0, 0, 255, 255});
  // A row read with nothing usable: the name cell is a single space, statistics are zero, goalie
  // dashes remain, and Player ID is empty.
  const Row skater = {" ", "DET", "Player", "00:00", "0", "0", "0", "0", "0", "0", "0", "0", ""};
  const Row goalie = {" ", "COL", "Goalie", "00:00", "-", "0", "0", "-", "0", "0", "0", "-", ""};
  // None of the bytes written above may show in any grid, and the summary keeps a single row of
  // six empty cells.
  auto expectZeros = [&] {
    EXPECT_EQ(RowOf(window.PlayerStat, 1), skater);
    EXPECT_EQ(RowOf(window.PlayerStat, 40), goalie);
    EXPECT_EQ(RowOf(window.StatGrid, 1), (Row{"Home", "DET", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                              "0", "0", "0", "0", "0/0"}));
    EXPECT_EQ(window.RulesGrid.GetCell(0, 1), "Beginner");
    EXPECT_EQ(window.SummaryGrid.RowCount(), 2);
    EXPECT_EQ(RowOf(window.SummaryGrid, 1), Row(6, ""));
  };
  {
    SCOPED_TRACE("game absent");
    // With the window absent, the regions still hold the data written above, yet every grid shows
    // zeros.
    link.windowPresent = false;
    Read();
    expectZeros();
    EXPECT_EQ(window.Panel(StatusPanel::GameStatus), kStatusNotRunning);
  }
  {
    SCOPED_TRACE("game running, nothing at the addresses");
    link.windowPresent = true;
    DataAddresses present = addresses;
    // Default-constructed addresses give the same zero rows while the status still reports the
    // game as running.
    addresses = DataAddresses{};
    Read();
    expectZeros();
    EXPECT_EQ(window.Panel(StatusPanel::GameStatus), kStatusRunning);
    // Restored so the next scope reads the usual layout.
    addresses = present;
  }
  {
    SCOPED_TRACE("away record past the top of the address space");
    // The away team's first slot would wrap around to 0x440: it is not read there.
    ASSERT_TRUE(link.MapRegion(0x400, Bytes(0x100, 0)));
    PutText(0x440, "Wrapped");
    PutText(0x440 + 16, "Around");
    // Away first name: 0xFFFFFC00 + 1916 + 196 is 2^32 + 0x440, which wraps to 0x440 in 32-bit
    // arithmetic; the row must stay blank instead of showing the text placed there.
    addresses.TeamBlockAddress = 0xFFFFFC00u;
    Read();
    EXPECT_EQ(window.PlayerStat.GetCell(0, 21), " ");
  }
}

}  // namespace
}  // namespace rw
