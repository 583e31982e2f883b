/*
 * Checks the roster reader. It finds each PlayerStat name among the team and player records of a
 * roster archive and an exhibition save, then fills the player grid with team, position, ratings,
 * sizes and ids and writes matched ids back to PlayerStat. RosterRun builds temporary game and
 * documents folders, writes both files through the simulator's database builder and runs
 * ReadRosters. EdgeCases holds table-driven matching rules, each checked on chosen grid cells and
 * on PlayerStat's id column. Other tests cover the formatting helpers, grid layout, removal of
 * working copies, early stops, speed on very large tables, size refusals and the full CheckRoster
 * run from game memory.
 */
#include "gamedata/roster_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "common/files.h"
#include "common/native_path.h"
#include "gamedata/refpack.h"
#include "gamedata/viv.h"
#include "gamelink/memory_link.h"
#include "sim/roster_fixture.h"
#include "support/fakes.h"

namespace rw {
namespace {

using sim::RosterPlayerRow;
using sim::RosterTeamRow;

// A roster run over files written into a temporary folder.
struct RosterRun {
  test::TempDir dir;
  RuntimeValues rt;
  MemoryRegistry registry;
  test::FakeLocale locale;
  MainWindowState window;
  std::string documents;

  // Paths are built with backslashes throughout. The documents folder is written to the registry,
  // and ReadRosters gets that registry to find the exhibition save under it.
  RosterRun() {
    rt.TempFolder = dir.str() + "\\temp\\";
    rt.RosterArchivePath = dir.str() + "\\game\\db\\db.viv";
    documents = dir.str() + "\\docs";
    CreateFolder(dir.str() + "\\temp");
    CreateFolder(dir.str() + "\\game");
    CreateFolder(dir.str() + "\\game\\db");
    CreateFolder(documents);
    CreateFolder(documents + "\\NHL07");
    sim::WriteDocumentsFolderValue(registry, documents);
  }
  void WriteRoster(const std::vector<RosterTeamRow>& teams, const std::vector<RosterPlayerRow>& players) {
    auto db = sim::BuildRosterDatabase(teams, players);
    ASSERT_TRUE(db.ok()) << db.error().Describe();
    // The roster database becomes the single member of the archive, stored under kRosterMember.
    auto archive = WriteViv({{kRosterMember, *WriteTdb(*db), true}});
    ASSERT_TRUE(WriteFileAtomic(rt.RosterArchivePath, *archive).ok());
  }
  void WriteExhibition(const std::vector<RosterPlayerRow>& players) {
    auto db = sim::BuildRosterDatabase({}, players);
    ASSERT_TRUE(db.ok()) << db.error().Describe();
    // The exhibition save is a bare database file with no archive around it.
    ASSERT_TRUE(WriteFileAtomic(documents + "\\NHL07\\exhibition.exh", *WriteTdb(*db)).ok());
  }
  // Names go in column 0 from row 1 on, row 0 being the title row, and 13 columns leave room for
  // the id column 12 that the reader fills.
  void SetStatNames(const std::vector<std::string>& names) {
    window.PlayerStat.ColCount(13);
    window.PlayerStat.RowCount(static_cast<std::int32_t>(names.size()) + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
      window.PlayerStat.SetCell(0, static_cast<std::int32_t>(i + 1), names[i]);
  }
  RosterReadReport Run() { return ReadRosters(window, rt, registry, locale); }
  const TCellTable& Grid() const { return window.PlayerGrid; }
};

RosterPlayerRow Player(std::int64_t team, std::int64_t id, std::string first, std::string last) {
  RosterPlayerRow p;
  p.Team = team;
  p.PlayerId = id;
  // Each helper player gets roster index id + 500 and rating base id, so the ratings derived from
  // the base differ from one id to the next.
  p.RosterIndex = id + 500;
  p.FirstName = std::move(first);
  p.LastName = std::move(last);
  p.RatingBase = id;
  return p;
}

// Anaheim has team index 0, the index an unknown abbreviation falls back to in the first edge
// case.
const std::vector<RosterTeamRow> kTeams = {
    {7, "BOS", "", "Boston"}, {12, "TOR", "", "Toronto"}, {0, "ANA", "", "Anaheim"}};

TEST(Roster, FeetAndInches) {
  const struct {
    std::int64_t inches;
    const char* text;
  } cases[] = {{74, "6'2\""}, {0, "0'0\""}, {12, "1'0\""}, {71, "5'11\""}, {-14, "-1'-2\""}};
  // The feet and remainder come from truncating division, so -14 inches gives -1 foot and -2
  // inches.
  for (const auto& c : cases) EXPECT_EQ(inttoftinc(c.inches), c.text) << c.inches;
}

TEST(Roster, OneDecimalInGeneralFormat) {
  const struct {
    double value;
    char sep;
    const char* text;
  } cases[] = {{74 * 2.54, '.', "188"},
               {200 * 0.4536, '.', "90.7"},
               {200 * 0.4536, ',', "90,7"},
               {188 * 2.54, '.', "477.5"},
               {0.0, '.', "0"},
               {-3 * 2.54, '.', "-7.6"},
               {150 * 0.4536, '.', "68"}};
  // One decimal, with a trailing .0 dropped: 74*2.54 = 187.96 rounds to 188 and 150*0.4536 = 68.04
  // to 68, and the given character is the separator.
  for (const auto& c : cases) EXPECT_EQ(OneDecimalText(c.value, c.sep), c.text) << c.value;
}

struct Cell {
  std::int32_t col, row;
  std::string text;
};

// The grid field lists only the cells to check, and gridRows counts the title row, so 3 means two
// matched players.
struct EdgeCase {
  const char* what;
  std::string home, away;
  std::vector<RosterTeamRow> teams;
  std::vector<RosterPlayerRow> roster, exhibition;
  std::vector<std::string> statNames;
  std::int32_t gridRows;
  std::vector<Cell> grid;
  std::vector<std::string> statIds;  // column 12 of PlayerStat, rows 1..
};

std::vector<EdgeCase> EdgeCases() {
  std::vector<EdgeCase> cases;
  const auto duck = Player(0, 10, "Ana", "Duck"), bruin = Player(7, 11, "Bos", "Bruin"),
             leaf = Player(12, 12, "Tor", "Leaf");
  // Home XXX is unknown and falls back to team 0, so Duck shows XXX. Bruin of team 7 matches
  // neither side and gets no row or id.
  cases.push_back({"unknown abbreviation takes team index 0",
                   "XXX",
                   "TOR",
                   kTeams,
                   {duck, bruin, leaf},
                   {},
                   {"Duck Ana", "Bruin Bos", "Leaf Tor"},
                   3,
                   {{0, 1, "Duck Ana"}, {1, 1, "XXX"}, {0, 2, "Leaf Tor"}, {1, 2, "TOR"}, {28, 2, "12"}},
                   {"10", "", "12"}});
  // A second abbreviation BBB for Boston makes away resolve to team 7 too, and both Bruins then
  // show the home abbreviation.
  std::vector<RosterTeamRow> alt = kTeams;
  alt[0].AltAbbr = "BBB";
  auto bruin2 = Player(7, 13, "Second", "Bruin");
  cases.push_back({"equal home and away indexes give the home abbreviation",
                   "BOS",
                   "BBB",
                   alt,
                   {bruin, bruin2},
                   {},
                   {"Bruin Second", "Bruin Bos"},
                   3,
                   {{1, 1, "BOS"}, {1, 2, "BOS"}, {0, 1, "Bruin Second"}},
                   {"13", "11"}});
  // Unmatched and empty names get an empty id in PlayerStat, and the grid keeps only the matched
  // rows, in PlayerStat order.
  cases.push_back({"rows without a match leave no gap",
                   "BOS",
                   "TOR",
                   kTeams,
                   {bruin, leaf},
                   {},
                   {"Nobody Here", "Bruin Bos", "", "Leaf Tor"},
                   3,
                   {{0, 1, "Bruin Bos"}, {0, 2, "Leaf Tor"}},
                   {"", "11", "", "12"}});
  // Two players with equal names and team both match the first entry, id 20, so both rows show it.
  auto twinA = Player(7, 20, "Tom", "Twin"), twinB = Player(7, 21, "Tom", "Twin");
  cases.push_back({"equal names take the first entry",
                   "BOS",
                   "TOR",
                   kTeams,
                   {twinA, twinB},
                   {},
                   {"Twin Tom", "Twin Tom"},
                   3,
                   {{28, 1, "20"}, {28, 2, "20"}},
                   {"20", "20"}});
  // The bio-less entry's empty names join to one blank, and its sizes show the same +54 inch and
  // +150 pound offsets the sized case shows.
  auto nameless = Player(7, 30, "", "");
  nameless.HasBio = false;
  cases.push_back({"an entry without bio is named with one blank",
                   "BOS",
                   "TOR",
                   kTeams,
                   {nameless},
                   {},
                   {" "},
                   2,
                   {{0, 1, " "}, {28, 1, "30"}, {2, 1, "Player"}, {21, 1, "4'6\""}, {22, 1, "150"}},
                   {"30"}});
  cases.push_back(
      {"no match at all", "BOS", "TOR", kTeams, {bruin}, {}, {"Somebody Else"}, 2, {{0, 1, ""}}, {""}});
  // A goalie's values land in columns other than a skater's. POKE 33 + 50 = 83 shows in columns 13
  // and 16, SSL_ 11 and SSH_ 12 give 61 and 62 in columns 11 and 12, and columns 25 to 27 show a
  // dash.
  auto goalie = Player(12, 40, "Gus", "Goalie");
  goalie.Goalie = true;
  goalie.Values = {{"POKE", 33}, {"SREC", 2}, {"SSL_", 11}, {"SSH_", 12}};
  cases.push_back({"goalie columns",
                   "BOS",
                   "TOR",
                   kTeams,
                   {goalie},
                   {},
                   {"Goalie Gus"},
                   2,
                   {{2, 1, "Goalie"},
                    {3, 1, "0"},
                    {13, 1, "83"},
                    {16, 1, "83"},
                    {11, 1, "61"},
                    {12, 1, "62"},
                    {25, 1, "-"},
                    {26, 1, "-"},
                    {27, 1, "-"}},
                   {"40"}});
  // Height 20 + 54 = 74 inches prints as 6'2" and 188 cm, and weight 50 + 150 = 200 lb as 90.7 kg.
  // SACC 1, WACC 2 and SPEE 0 give 51, 52 and 50, AGGR 10 shows as 60, and ODBI -3 stays raw.
  auto sized = Player(7, 50, "Sam", "Size");
  sized.Height = 20;
  sized.Weight = 50;
  sized.Values = {{"PENA", 30}, {"AGGR", 10}, {"ODBI", -3}, {"SACC", 1}, {"WACC", 2}, {"SPEE", 0}};
  cases.push_back({"skater sizes and penalty resistance",
                   "BOS",
                   "TOR",
                   kTeams,
                   {sized},
                   {},
                   {"Size Sam"},
                   2,
                   {{3, 1, "0"},
                    {4, 1, "50"},
                    {11, 1, "51"},
                    {12, 1, "52"},
                    {21, 1, "6'2\""},
                    {22, 1, "200"},
                    {23, 1, "188"},
                    {24, 1, "90.7"},
                    {25, 1, "69"},
                    {26, 1, "60"},
                    {27, 1, "-3"},
                    {28, 1, "50"}},
                   {"50"}});
  // Both files hold id 60. Column 4 shows the exhibition's SPEE 2 + 50 = 52, not the roster's 51.
  auto fromDb = Player(7, 60, "Both", "Files"), fromExh = Player(7, 60, "Both", "Files");
  fromDb.Values = {{"SPEE", 1}};
  fromExh.Values = {{"SPEE", 2}};
  cases.push_back({"the exhibition entry wins",
                   "BOS",
                   "TOR",
                   kTeams,
                   {fromDb},
                   {fromExh},
                   {"Files Both"},
                   2,
                   {{4, 1, "52"}},
                   {"60"}});
  // Both bio records carry id 70, and the later one wins, so only "Copy Second" matches, with SPEE
  // 2 + 50 = 52, while "Copy First" finds nothing.
  auto copyA = Player(7, 70, "First", "Copy"), copyB = Player(7, 70, "Second", "Copy");
  copyA.Values = {{"SPEE", 1}};
  copyB.Values = {{"SPEE", 2}};
  copyB.HasRoster = copyB.HasPlay = false;  // only a second bio and rating record for id 70
  cases.push_back({"the last matching record wins",
                   "BOS",
                   "TOR",
                   kTeams,
                   {copyA, copyB},
                   {},
                   {"Copy First", "Copy Second"},
                   2,
                   {{0, 1, "Copy Second"}, {4, 1, "52"}},
                   {"", "70"}});
  return cases;
}

// Each case gets fresh folders, so no file or grid state carries over between cases.
TEST(Roster, EdgeCases) {
  for (const EdgeCase& c : EdgeCases()) {
    SCOPED_TRACE(c.what);
    RosterRun run;
    run.rt.HomeTeamAbbr = c.home;
    run.rt.AwayTeamAbbr = c.away;
    run.WriteRoster(c.teams, c.roster);
    run.WriteExhibition(c.exhibition);
    run.SetStatNames(c.statNames);
    run.Run();
    EXPECT_EQ(run.Grid().RowCount(), c.gridRows);
    for (const Cell& cell : c.grid) {
      EXPECT_EQ(run.Grid().GetCell(cell.col, cell.row), cell.text)
          << "column " << cell.col << " row " << cell.row;
    }
    for (std::size_t k = 0; k < c.statIds.size(); ++k) {
      EXPECT_EQ(run.window.PlayerStat.GetCell(12, static_cast<std::int32_t>(k + 1)), c.statIds[k])
          << "row " << k + 1;
    }
    // ManualSave is enabled whenever both files open, even when no name matched, as the no-match
    // case shows.
    EXPECT_TRUE(run.window.Enabled(CommandId::ManualSave));
  }
}

// Tens of thousands of records per table (a modded roster) read in time linear in the records:
// visiting every record for every entry took minutes here and blocked the game's end.
TEST(Roster, LargeTablesReadInLinearTime) {
  RosterRun run;
  run.rt.HomeTeamAbbr = "BOS";
  run.rt.AwayTeamAbbr = "TOR";
  std::vector<RosterPlayerRow> many;
  for (std::int64_t id = 1; id <= 30000; ++id)
    many.push_back(Player(id == 1 || id == 29999 ? 7 : 9, id, "P" + std::to_string(id), "Many"));
  run.WriteRoster(kTeams, many);
  run.WriteExhibition({});
  run.SetStatNames({"Many P29999", "Many P1"});
  run.Run();
  ASSERT_EQ(run.Grid().RowCount(), 3);
  // Rows follow PlayerStat order, not record order, so 29999 comes first.
  EXPECT_EQ(run.Grid().GetCell(28, 1), "29999");
  EXPECT_EQ(run.Grid().GetCell(28, 2), "1");
}

TEST(Roster, PreparesTheGridAndRemovesWorkingCopies) {
  RosterRun run;
  run.rt.HomeTeamAbbr = "BOS";
  run.WriteRoster(kTeams, {Player(7, 11, "Bos", "Bruin")});
  run.WriteExhibition({});
  run.SetStatNames({"Bruin Bos"});
  std::vector<GridId> changed;
  run.window.Subscribe([&](const WindowChange& ch) {
    if (const GridId* grid = std::get_if<GridId>(&ch)) changed.push_back(*grid);
  });
  run.Run();
  const TCellTable& g = run.Grid();
  // The grid has 29 columns; column 0 is 100 wide, column 3 has width 0, and the others keep the
  // default width.
  EXPECT_EQ(g.ColCount(), 29);
  EXPECT_EQ(g.ColWidths(0), 100);
  EXPECT_EQ(g.ColWidths(3), 0);
  EXPECT_EQ(g.ColWidths(1), TCellTable::kDefaultWidth);
  EXPECT_EQ(g.GetCell(0, 0), "Player Name");
  EXPECT_EQ(g.GetCell(13, 0), "Cheking\\Recover");
  EXPECT_EQ(g.GetCell(25, 0), "Penalty Resistace");
  EXPECT_EQ(g.GetCell(28, 0), "Player ID");
  // Ratings: stored plus 50, wrist accuracy (WACC) in column 12 and slap accuracy (SACC) in 11.
  EXPECT_EQ(g.GetCell(4, 1), std::to_string((11 + 6) % 64 + 50));  // SPEE is rating field 6
  // For player 11, slap accuracy at field 2 gives (11 + 2) % 64 + 50 = 63, and wrist accuracy at
  // field 3 gives 64.
  EXPECT_EQ(g.GetCell(11, 1), std::to_string((11 + 2) % 64 + 50));
  EXPECT_EQ(g.GetCell(12, 1), std::to_string((11 + 3) % 64 + 50));
  // The working copies in the temp folder are deleted after a complete read.
  EXPECT_FALSE(FileExists(run.rt.TempFolder + kRosterMember));
  EXPECT_FALSE(FileExists(run.rt.TempFolder + kExhibitionFile));
  // A change event must be raised for both the player grid and PlayerStat during the run.
  EXPECT_NE(std::find(changed.begin(), changed.end(), GridId::PlayerGrid), changed.end());
  EXPECT_NE(std::find(changed.begin(), changed.end(), GridId::PlayerStat), changed.end());
}

TEST(Roster, StopsEarlyWhenADatabaseCannotBeOpened) {
  {
    SCOPED_TRACE("no archive, no exhibition save");
    RosterRun run;
    run.SetStatNames({"Bruin Bos"});
    run.Run();
    // With neither file present the grid is still prepared, with its title row and one blank row
    // for the single name.
    EXPECT_EQ(run.Grid().RowCount(), 2);
    EXPECT_EQ(run.Grid().GetCell(0, 0), "Player Name");
    EXPECT_EQ(run.Grid().GetCell(0, 1), "");
    EXPECT_FALSE(run.window.Enabled(CommandId::ManualSave));
  }
  {
    SCOPED_TRACE("exhibition save missing: the roster copy stays");
    RosterRun run;
    run.rt.HomeTeamAbbr = "BOS";
    run.WriteRoster(kTeams, {Player(7, 11, "Bos", "Bruin")});
    run.SetStatNames({"Bruin Bos"});
    run.Run();
    EXPECT_EQ(run.Grid().RowCount(), 2);
    EXPECT_EQ(run.window.PlayerStat.GetCell(12, 1), "");
    EXPECT_FALSE(run.window.Enabled(CommandId::ManualSave));
    // When the exhibition save is missing, the unpacked roster copy stays in the temp folder.
    EXPECT_TRUE(FileExists(run.rt.TempFolder + kRosterMember));
  }
  {
    SCOPED_TRACE("damaged exhibition save");
    RosterRun run;
    run.WriteRoster(kTeams, {});
    ASSERT_TRUE(
        WriteFileAtomic(run.documents + "\\NHL07\\exhibition.exh", AsBytes("DB\x00\x08 broken")).ok());
    run.Run();
    EXPECT_FALSE(run.window.Enabled(CommandId::ManualSave));
  }
}

TEST(Roster, ReadsTheSimulatorsFixture) {
  RosterRun run;
  sim::RosterFixtureInput in;
  in.GameFolder = run.dir.str() + "\\game\\";
  in.DocumentsFolder = run.documents;
  const char* abbrs[] = {"DET", "CHI"};
  for (int t = 0; t < 2; ++t) {
    sim::FixtureTeam team;
    team.Abbr = abbrs[t];
    team.Name = t == 0 ? "Detroit Red Wings and a 32 char." : "Chicago";
    for (int j = 0; j < 20; ++j) {
      team.Players[static_cast<std::size_t>(j)] = {"F" + std::to_string(j),
                                                   team.Abbr + "last" + std::to_string(j)};
    }
    in.Teams.push_back(team);
  }
  // ApplySourceMix decides per player which file supplies the ratings, which FixtureRating later
  // reproduces.
  sim::ApplySourceMix(in);
  auto written = sim::WriteRosterFixture(in);
  ASSERT_TRUE(written.ok()) << written.error().Describe();
  EXPECT_EQ(written->RosterArchivePath, run.rt.RosterArchivePath);

  run.rt.HomeTeamAbbr = "DET";
  run.rt.AwayTeamAbbr = "CHI";
  std::vector<std::string> names;
  for (const auto& team : in.Teams) {
    for (const auto& p : team.Players) names.push_back(p.LastName + " " + p.FirstName);
  }
  run.SetStatNames(names);
  run.Run();

  EXPECT_EQ(run.Grid().RowCount(), 40);  // 39 players found, one nowhere
  EXPECT_EQ(run.window.PlayerStat.GetCell(12, 21 + 7), "");
  EXPECT_TRUE(run.window.Enabled(CommandId::ManualSave));
  // Row w of the grid for PlayerStat row K: rows after the missing one shift up by one.
  const auto rowOf = [](int team, int slot) {
    // Away slot 7 matches nothing, so the later away slots move up one row: team 1 slot 19 maps to
    // 1 + 20 + 19 - 1 = 39.
    return 1 + 20 * team + slot - (team == 1 && slot > 7 ? 1 : 0);
  };
  const struct {
    int team, slot;
    bool exhibition;
  } checks[] = {{0, 0, false}, {0, 2, true}, {0, 5, true}, {1, 3, true}, {1, 19, false}};
  for (const auto& c : checks) {
    SCOPED_TRACE(std::to_string(c.team) + "/" + std::to_string(c.slot));
    const std::int64_t id = sim::FixturePlayerId(c.team, c.slot);
    const int row = rowOf(c.team, c.slot);
    EXPECT_EQ(run.Grid().GetCell(28, row), std::to_string(id));
    EXPECT_EQ(run.Grid().GetCell(1, row), abbrs[c.team]);
    // Slots 18 and 19 are goalies, whose SPEE sits at rating field 3 instead of 6.
    const bool goalie = c.slot >= 18;
    EXPECT_EQ(run.Grid().GetCell(2, row), goalie ? "Goalie" : "Player");
    const int speeField = goalie ? 3 : 6;
    EXPECT_EQ(run.Grid().GetCell(4, row),
              std::to_string(sim::FixtureRating(id, speeField, c.exhibition) + 50));
    // Heights are stored as inches less 54, so the grid shows the stored value plus 54 in feet and
    // inches.
    EXPECT_EQ(run.Grid().GetCell(21, row), inttoftinc(sim::FixtureHeight(id) + 54));
  }
}

// The whole run: the statistics reader fills PlayerStat from game memory, then the rosters are read.
TEST(Roster, CheckRosterReadsStatisticsFirst) {
  RosterRun run;
  sim::RosterFixtureInput in;
  in.GameFolder = run.dir.str() + "\\game\\";
  in.DocumentsFolder = run.documents;
  in.Teams.resize(2);
  in.Teams[0].Abbr = "NYR";
  in.Teams[1].Abbr = "PIT";
  for (int t = 0; t < 2; ++t) {
    for (int j = 0; j < 20; ++j) {
      in.Teams[static_cast<std::size_t>(t)].Players[static_cast<std::size_t>(j)] = {
          "First" + std::to_string(j), "Team" + std::to_string(t) + "Last" + std::to_string(j)};
    }
  }
  sim::ApplySourceMix(in);
  ASSERT_TRUE(sim::WriteRosterFixture(in).ok());

  // Two zeroed memory regions hold the team blocks, 1916 bytes per team, and the player
  // statistics.
  constexpr std::uint32_t kTeamBlock = 0x00D00000, kPlayerStats = 0x00E00000;
  MemoryGameLink link;
  ASSERT_TRUE(link.MapRegion(kTeamBlock, Bytes(2 * 1916, 0)));
  ASSERT_TRUE(link.MapRegion(kPlayerStats, Bytes(800, 0)));
  for (int t = 0; t < 2; ++t) {
    for (int j = 0; j < 20; ++j) {
      const auto& p = in.Teams[static_cast<std::size_t>(t)].Players[static_cast<std::size_t>(j)];
      // Team t's player j has its name slot 196 + 84*j bytes into the team's block, with the first
      // name at 0 and the last at 16; e.g. team 1 slot 7 is 1916 + 196 + 588 = 2700 bytes past
      // kTeamBlock.
      const std::uint32_t slot =
          kTeamBlock + 1916u * static_cast<std::uint32_t>(t) + 196u + 84u * static_cast<std::uint32_t>(j);
      ASSERT_EQ(link.Write(slot, AsBytes(p.FirstName)), p.FirstName.size());
      ASSERT_EQ(link.Write(slot + 16, AsBytes(p.LastName)), p.LastName.size());
    }
  }
  DataAddresses addresses;
  addresses.TeamBlockAddress = kTeamBlock;
  addresses.PlayerStatsAddress = kPlayerStats;
  run.rt.HomeTeamAbbr = "NYR";
  run.rt.AwayTeamAbbr = "PIT";
  CheckRoster(link, run.window, addresses, run.rt, run.registry, run.locale);

  // The statistics reader writes each name as last name, a space, then first name.
  EXPECT_EQ(run.window.PlayerStat.GetCell(0, 1), "Team0Last0 First0");
  EXPECT_EQ(run.window.PlayerStat.GetCell(12, 1), std::to_string(sim::FixturePlayerId(0, 0)));
  EXPECT_EQ(run.window.PlayerStat.GetCell(12, 28), "");  // away slot 7 is in neither file
  // Row 40 is away slot 19, the last of 20 + 20 names after the title row.
  EXPECT_EQ(run.window.PlayerStat.GetCell(12, 40), std::to_string(sim::FixturePlayerId(1, 19)));
  EXPECT_EQ(run.Grid().RowCount(), 40);
  // Grid row 39 is that same goalie, one row higher because away slot 7 left no row.
  EXPECT_EQ(run.Grid().GetCell(1, 39), "PIT");
  EXPECT_EQ(run.Grid().GetCell(2, 39), "Goalie");
  EXPECT_TRUE(run.window.Enabled(CommandId::ManualSave));
}

// A deleted slot keeps a live player's key and name: only the free list tells it apart, and it
// must neither add a row nor lend its values to the live player's.
TEST(Roster, DeletedSlotsNeitherFillRowsNorWinKeys) {
  RosterRun run;
  run.rt.HomeTeamAbbr = "BOS";
  run.rt.AwayTeamAbbr = "TOR";
  auto live = Player(7, 11, "Bos", "Bruin");
  // The deleted copies before and after the live record share its id and name but have rating base
  // 30, so any value lent from them would change the grid.
  auto before = live, after = live;
  before.RatingBase = after.RatingBase = 30;
  before.Deleted = after.Deleted = true;
  auto gone = Player(12, 20, "Gone", "Leaf");
  gone.Deleted = true;
  run.WriteRoster(kTeams, {before, live, after, gone});
  run.WriteExhibition({});
  run.SetStatNames({"Bruin Bos", "Leaf Gone"});
  run.Run();
  ASSERT_EQ(run.Grid().RowCount(), 2);
  EXPECT_EQ(run.Grid().GetCell(0, 1), "Bruin Bos");
  EXPECT_EQ(run.Grid().GetCell(4, 1), std::to_string((11 + 6) % 64 + 50));  // the live row's SPEE
  // The deleted Leaf gets no row and no id in PlayerStat.
  EXPECT_EQ(run.window.PlayerStat.GetCell(12, 2), "");
}

// A crafted db.viv of 65,535 tables whose roster tables hold 65,535 one-byte records without
// fields: every field read searched all tables and every record became a player, holding the
// game end for minutes. It now costs well under a second.
TEST(Roster, HostileDatabaseCostsTheGameEndUnderASecond) {
  RosterRun run;
  run.rt.HomeTeamAbbr = "BOS";
  run.rt.AwayTeamAbbr = "TOR";
  TdbDatabase db;
  // 0xFFFF tables give the database the largest table count it can hold.
  db.tables.reserve(0xFFFF);
  const char* roster[] = {"ROST", "PLAY", "SPAI", "SGAI", "SPBT", "STEA"};
  for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
    TdbTable t;
    if (i < 6) {
      t.name = roster[i];
      t.recordSize = 1;
      // Each of the six roster tables claims 65,535 one-byte records.
      t.capacity = t.recordCount = 0xFFFF;
    } else {
      // Every other table gets a distinct four-character name made from i in base 26 plus a digit.
      t.name = {static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26),
                static_cast<char>('a' + i / 676 % 26), static_cast<char>('0' + i / 17576)};
    }
    // Record bytes are sized as each table's header expects, so the file still parses as a
    // database.
    t.records.assign(static_cast<std::size_t>(t.ExpectedRecordBytes()), 0);
    db.tables.push_back(std::move(t));
  }
  const Bytes file = *WriteTdb(db);
  // The same database serves both as the archive member and as the exhibition save.
  ASSERT_TRUE(WriteFileAtomic(run.rt.RosterArchivePath, *WriteViv({{kRosterMember, file, false}})).ok());
  ASSERT_TRUE(WriteFileAtomic(run.documents + "\\NHL07\\exhibition.exh", file).ok());
  run.SetStatNames({" "});
  const auto start = std::chrono::steady_clock::now();
  const RosterReadReport report = run.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0) << "input " << file.size() << " bytes";
  std::cout << "hostile roster database: " << file.size() << " bytes, " << db.tables.size()
            << " tables, game-end roster read " << seconds << " s\n";
  // The read still completes but finds no entry, and the grid has only the title row and the row
  // for the single blank name.
  EXPECT_TRUE(report.complete);
  EXPECT_TRUE(report.entries.empty());
  EXPECT_EQ(run.Grid().RowCount(), 2);
}

// Files far larger than any roster database are refused before anything is written, and the
// refusal names the file and the reason.
TEST(Roster, OversizedMemberAndSaveAreRefusedAndSaid) {
  {
    SCOPED_TRACE("a small member unpacking to more than any roster database");
    RosterRun run;
    Bytes packed = {0x90, 0xFB};
    // Chosen so that the stream unpacks to 4 + 1028 * copies bytes, which is more than
    // kMaxRosterFileSize by at most 1028.
    const std::uint32_t copies = static_cast<std::uint32_t>(kMaxRosterFileSize / 1028 + 1);
    const std::uint32_t size = 4 + 1028 * copies;
    // The unpacked size is written over four bytes, most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) packed.push_back(static_cast<std::uint8_t>(size >> shift));
    packed.insert(packed.end(), {0xE0, 'A', 'A', 'A', 'A'});
    for (std::uint32_t i = 0; i < copies; ++i) packed.insert(packed.end(), {0xCC, 0x00, 0x00, 0xFF});
    packed.push_back(0xFC);
    ASSERT_TRUE(RefPackDecompress(packed, 0xFFFFFFFF).ok());  // a valid stream, only too large
    ASSERT_TRUE(WriteFileAtomic(run.rt.RosterArchivePath, *WriteViv({{kRosterMember, packed, false}})).ok());
    run.WriteExhibition({});
    const RosterReadReport report = run.Run();
    ASSERT_EQ(report.refusals.size(), 1u);
    EXPECT_NE(report.refusals[0].find("db.viv"), std::string::npos) << report.refusals[0];
    EXPECT_NE(report.refusals[0].find("too large"), std::string::npos) << report.refusals[0];
    // No working copy of the member is left in the temp folder after the refusal.
    EXPECT_FALSE(FileExists(run.rt.TempFolder + kRosterMember));
    EXPECT_FALSE(run.window.Enabled(CommandId::ManualSave));
  }
  {
    SCOPED_TRACE("a sparse exhibition save of 2 GiB");
    RosterRun run;
    run.WriteRoster(kTeams, {Player(7, 11, "Bos", "Bruin")});
    const std::string save = run.documents + "\\NHL07\\exhibition.exh";
    run.WriteExhibition({});
    std::error_code ec;
    // resize_file extends the save to 2 GiB without writing data, so only its size makes it too
    // large.
    std::filesystem::resize_file(NativePath(save), 2ull << 30, ec);
    ASSERT_FALSE(ec) << ec.message();
    const RosterReadReport report = run.Run();
    // Exactly one refusal is reported, and it names the exhibition save.
    ASSERT_EQ(report.refusals.size(), 1u);
    EXPECT_NE(report.refusals[0].find("exhibition.exh"), std::string::npos) << report.refusals[0];
    EXPECT_FALSE(FileExists(run.rt.TempFolder + kExhibitionFile));
  }
}

}  // namespace
}  // namespace rw
