/*
 * Runs the built-in simulated games and reads the bytes they leave in the simulated game memory:
 * team and player statistics, the eight-byte event records, the period and in-game values, and
 * what the game access functions report while the game window comes and goes. SimulatedGame wraps
 * one simulator together with the addresses its layout expects, and every check reads through it.
 * The later tests parse game descriptions from JSON, checking that mistakes name their place in
 * the text and that names are turned into the chosen code page's bytes.
 */
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include "gamelink/game_access.h"

namespace rw::sim {
namespace {

class SimulatedGame {
 public:
  // The layout's expected addresses are taken once here, so every read below goes to the places
  // the simulator's layout reports.
  explicit SimulatedGame(std::string_view name) {
    auto s = MakeBuiltInSimulator(name);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().Describe());
    sim = std::move(*s);
    at = sim->Layout().Expected();
  }
  std::uint32_t U8(std::uint32_t address) const { return Read(address, 1); }
  std::uint32_t U16(std::uint32_t address) const { return Read(address, 2); }
  // A team field is read at the width kTeamStatSizes lists for it, which is why the away shot
  // count of 279 reads back as 23 in the table below.
  std::uint32_t Team(int team, TeamStatField f) const {
    const auto i = static_cast<std::size_t>(f);
    return Read(at.Field(team, f), static_cast<std::size_t>(kTeamStatSizes[i]));
  }
  // Team blocks lie kPlayerStatsTeamStride apart and slots kPlayerStatsRecordSize apart within
  // them; the tests read slot 18 as the starting goalie, 19 as the backup and 0 to 17 as skaters.
  std::uint32_t PlayerAt(int team, int slot) const {
    return at.PlayerStatsAddress + kPlayerStatsTeamStride * static_cast<std::uint32_t>(team) +
           kPlayerStatsRecordSize * static_cast<std::uint32_t>(slot);
  }
  // Record k is the eight bytes at EventListAddress + 8k; r starts zeroed, so bytes a read does
  // not fill stay 0.
  std::array<std::uint8_t, 8> Record(std::size_t k) const {
    std::array<std::uint8_t, 8> r{};
    sim->Memory().ReadMemory(at.EventListAddress + 8 * static_cast<std::uint32_t>(k), r);
    return r;
  }
  std::vector<std::array<std::uint8_t, 8>> Records() const {
    std::vector<std::array<std::uint8_t, 8>> out;
    // The list ends at the first record whose byte 3, the kind, is zero, or after kMaxEventRecords
    // records, whichever comes first.
    for (std::size_t k = 0; k < kMaxEventRecords && Record(k)[3] != 0; ++k) out.push_back(Record(k));
    return out;
  }

  std::unique_ptr<GameSimulator> sim;
  DataAddresses at;

 private:
  // Bytes are assembled least significant first and the count read must equal n, which may be at
  // most 4, the buffer's size; bytes 0x10 0x0E read as U16 give 0x0E10 = 3600.
  std::uint32_t Read(std::uint32_t address, std::size_t n) const {
    std::array<std::uint8_t, 4> b{};
    EXPECT_EQ(sim->Memory().ReadMemory(address, std::span(b.data(), n)), n);
    std::uint32_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
    return v;
  }
};

// A polling loop reads the in-game byte through the game access functions between steps.
TEST(SimulatorTest, DefaultGamePlaysToItsEnd) {
  SimulatedGame g("default");
  bool running = false;
  const GameStatusSink status = [&running](bool r) { running = r; };
  std::vector<int> inGame;
  std::string buffer;
  // One byte at the in-game flag is read per poll; the status sink keeps whether the last read saw
  // the game running.
  auto poll = [&] {
    ReadNHLMem(g.sim->Link(), status, g.at.InGameFlagAddress, 1, buffer);
    inGame.push_back(static_cast<unsigned char>(buffer[0]));
  };
  // One poll before the first step and one after each step that returns true.
  poll();
  while (g.sim->Step()) poll();
  ASSERT_TRUE(g.sim->Finished());
  const std::size_t steps = g.sim->Game().script.size();
  // A script of N events gives N + 1 samples: 0 before the start, 1 while playing, and 0 once the
  // last step has ended the game.
  std::vector<int> expected(steps + 1, 1);
  expected.front() = 0;
  expected.back() = 0;
  EXPECT_EQ(inGame, expected);
  // The sink's last report is still true although the in-game byte read 0 by then.
  EXPECT_TRUE(running);
  EXPECT_FALSE(g.sim->Step());

  // Team statistics: home won 5:3 in regulation.
  using F = TeamStatField;
  // Rows of the expected home and away values for each team field, read at the field's own width.
  const struct {
    F field;
    std::uint32_t home, away;
  } teams[] = {
      {F::Goal, 5, 3},          {F::GP1, 2, 1},       {F::GP2, 1, 1},
      {F::GP3, 2, 1},           {F::GOT, 0, 0},       {F::SHGoal, 1, 0},
      {F::ENGoal, 1, 0},        {F::PPFirst, 1, 1},   {F::PPSecond, 2, 3},
      {F::Penalties, 3, 3},     {F::Breakaway, 0, 1}, {F::Onetimers, 5, 1},
      {F::OnetimerGoal, 0, 1},  {F::Hits, 4, 4},      {F::Faceoff, 24, 20},
      {F::Shot, 27, 279 % 256},  // the game's shot counter is a single byte
  };
  for (const auto& t : teams) {
    SCOPED_TRACE(static_cast<int>(t.field));
    EXPECT_EQ(g.Team(0, t.field), t.home);
    EXPECT_EQ(g.Team(1, t.field), t.away);
  }

  // Goalies: the home starter faced more than 255 shots (16-bit), the backup never played.
  EXPECT_EQ(g.U16(g.PlayerAt(0, 18) + 2), 279u);
  EXPECT_EQ(g.U8(g.PlayerAt(0, 18) + 6), 3u);  // goals against
  EXPECT_EQ(g.U16(g.PlayerAt(1, 18) + 2), 26u);
  EXPECT_EQ(g.U8(g.PlayerAt(1, 18) + 6), 4u);  // the empty-net goal is not his
  EXPECT_EQ(g.U8(g.PlayerAt(0, 18) + 5), 1u);  // assisted the empty-net goal
  // 3600 seconds at offset 0 is the whole 60 minutes of regulation.
  EXPECT_EQ(g.U16(g.PlayerAt(0, 18)), 3600u);
  EXPECT_EQ(g.U16(g.PlayerAt(0, 19)), 0u);
  // Skaters: five on the ice for the whole 60 minutes, shared by line changes.
  std::uint32_t skaterSeconds = 0;
  // Slots 0 to 17 are the skaters; the sum of their 16-bit times must be five skaters times 3600
  // seconds, 18000.
  for (int j = 0; j < 18; ++j) skaterSeconds += g.U16(g.PlayerAt(1, j));
  EXPECT_EQ(skaterSeconds, 5u * 3600u);
  // The byte at offset 4 reads 15 and 4, which match 5 + 10 minutes for a major with game
  // misconduct and 2 + 2 for a double minor.
  EXPECT_EQ(g.U8(g.PlayerAt(1, 16) + 4), 15u);  // major and game misconduct
  EXPECT_EQ(g.U8(g.PlayerAt(0, 9) + 4), 4u);    // double minor
  EXPECT_EQ(g.U8(g.PlayerAt(0, 4) + 6), 1u);    // power-play goal
  EXPECT_EQ(g.U8(g.PlayerAt(0, 7) + 7), 1u);    // short-handed goal
  EXPECT_EQ(g.U8(g.PlayerAt(1, 5) + 12), 90u);  // shots
  EXPECT_EQ(g.U8(g.PlayerAt(0, 12) + 13), 3u);  // hits
  EXPECT_EQ(g.U8(g.PlayerAt(1, 13) + 3), 1u);   // assists

  // Every goal kind, every penalty severity, a skipped record and an unknown kind.
  const auto records = g.Records();
  ASSERT_EQ(records.size(), 16u);
  // Bytes 0 and 1 hold the minutes and seconds left in the period, so 14:48 left of 20:00 is 5:12
  // played; byte 2 is the period counted from 0, byte 3 the kind, byte 4 the team, byte 5 the
  // scorer and bytes 6 and 7 the assists, 255 meaning none.
  EXPECT_EQ(records[0], (std::array<std::uint8_t, 8>{14, 48, 0, 0x20, 0, 2, 0, 12}));  // 05:12, two assists
  EXPECT_EQ(records[2], (std::array<std::uint8_t, 8>{11, 5, 0, 0x21, 0, 4, 3, 255}));  // one assist
  EXPECT_EQ(records[9], (std::array<std::uint8_t, 8>{13, 40, 1, 0x20, 1, 3, 255, 255}));  // unassisted
  std::vector<int> kinds, codes;
  for (const auto& r : records) {
    kinds.push_back(r[3]);
    // A penalty record, kind 0x80, keeps its code in byte 6.
    if (r[3] == 0x80) codes.push_back(r[6]);
  }
  EXPECT_EQ(kinds, (std::vector<int>{0x20, 0x80, 0x21, 0x40, 0x80, 0x25, 0x80, 0x80, 0x80, 0x20, 0x80, 0x22,
                                     0x23, 0x20, 0x20, 0x24}));
  // The generator tests read 64 + 10 as a fighting major and codes 33 to 55 as double minors, so
  // the codes add a severity offset to an infraction number.
  EXPECT_EQ(codes, (std::vector<int>{15, 32 + 20, 64 + 10, 64 + 10, 128, 23}));
}

TEST(SimulatorTest, StatisticsMoveStepByStep) {
  SimulatedGame g("default");
  EXPECT_EQ(g.Records().size(), 0u);
  // The team block holds the names before any step, so a reader sees them at once.
  EXPECT_EQ(g.U8(g.at.TeamBlockAddress + 32), 'H');  // names are there before the game starts
  while (g.Records().empty()) g.sim->Step();
  // The first goal, 5:12 into the game: home line 3 (slots 6-8) and pair 1 were on the ice,
  // scorer and assistants get their point too; the power-play goal that follows counts nothing.
  EXPECT_EQ(g.Team(0, TeamStatField::Goal), 1u);
  // The byte at offset 5 moves by one for each player on the ice at a goal: 1 for the scoring
  // side, 0xFF, that is minus one in a byte, for the side scored on.
  for (int j : {0, 2, 6, 7, 8, 12, 13}) EXPECT_EQ(g.U8(g.PlayerAt(0, j) + 5), 1u) << j;
  for (int j : {6, 7, 8, 12, 13}) EXPECT_EQ(g.U8(g.PlayerAt(1, j) + 5), 0xFFu) << j;
  // Away slot 3 was not on the ice and keeps 0.
  EXPECT_EQ(g.U8(g.PlayerAt(1, 3) + 5), 0u);
  // The home goalie's time is 312 seconds, the 5:12 of the first goal, so time is counted up to
  // the step just taken.
  EXPECT_EQ(g.U16(g.PlayerAt(0, 18)), 312u);
  EXPECT_EQ(g.U16(g.at.PeriodAddress), 0u);
}

TEST(SimulatorTest, OvertimeAndShootoutGames) {
  {
    SimulatedGame g("overtime");
    g.sim->PlayToEnd();
    // Period 3 is the first overtime, periods being counted from 0.
    EXPECT_EQ(g.U16(g.at.PeriodAddress), 3u);
    EXPECT_EQ(g.Team(0, TeamStatField::Goal), 2u);
    EXPECT_EQ(g.Team(1, TeamStatField::Goal), 3u);
    EXPECT_EQ(g.Team(1, TeamStatField::GOT), 1u);
    const auto last = g.Records().back();
    // 2:50 left of the five-minute overtime is 2:10 played.
    EXPECT_EQ(last, (std::array<std::uint8_t, 8>{2, 50, 3, 0x20, 1, 1, 7, 255}));  // 02:10 of 1OT
    // 3600 seconds of regulation plus the 130 of overtime played.
    EXPECT_EQ(g.U16(g.PlayerAt(1, 18)), 3600u + 130u);
  }
  {
    SimulatedGame g("shootout");
    g.sim->PlayToEnd();
    // 255 marks the shootout, both in the period value and in byte 2 of the shootout's records.
    EXPECT_EQ(g.U16(g.at.PeriodAddress), 255u);
    EXPECT_EQ(g.U8(g.at.InGameFlagAddress), 0u);
    const auto records = g.Records();
    ASSERT_EQ(records.size(), 6u);
    for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(records[k][2], 255) << k;
    EXPECT_EQ(g.Team(0, TeamStatField::Goal), 2u);  // one goal for winning the shootout
    EXPECT_EQ(g.Team(1, TeamStatField::Goal), 1u);
    // 3900 is 3600 plus 300, so the whole five-minute overtime is counted before the shootout.
    EXPECT_EQ(g.U16(g.PlayerAt(0, 18)), 3900u);
  }
}

TEST(SimulatorTest, WindowComesAndGoes) {
  SimulatedGame g("default");
  std::string buffer;
  g.sim->SetWindowPresent(false);
  // Without the window no byte is read and no game path is reported.
  EXPECT_EQ(ReadNHLMem(g.sim->Link(), nullptr, g.at.PeriodAddress, 1, buffer), 0);
  EXPECT_EQ(GetNHLPath(g.sim->Link()), "");
  g.sim->SetWindowPresent(true);
  EXPECT_EQ(ReadNHLMem(g.sim->Link(), nullptr, g.at.PeriodAddress, 1, buffer), 1);
  EXPECT_EQ(GetNHLPath(g.sim->Link()), "C:\\Games\\NHL07\\");

  // The gameFolder option replaces the default game path that GetNHLPath reports.
  SimOptions options;
  options.gameFolder = "D:\\Fixture\\";
  auto moved = MakeBuiltInSimulator("overtime", options);
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(GetNHLPath((*moved)->Link()), "D:\\Fixture\\");
}

TEST(GameDescriptionTest, BuiltInGamesParse) {
  EXPECT_EQ(BuiltInGameNames(), (std::vector<std::string>{"default", "overtime", "shootout"}));
  for (const auto& name : BuiltInGameNames()) {
    SCOPED_TRACE(name);
    auto g = BuiltInGame(name);
    ASSERT_TRUE(g.ok()) << g.error().Describe();
    // The last of the home team's slots, 19, has a first name in every built-in game.
    EXPECT_EQ(g->teams[0].players[19].first.empty(), false);
  }
  EXPECT_FALSE(BuiltInGame("nope").ok());
}

TEST(GameDescriptionTest, MistakesAreReportedWithTheirPlace) {
  const std::string team =
      R"({"name": "A", "abbreviation": "AAA", "players": [{"first": "X", "last": "Y"}]})";
  // Builds a whole description from a script, with the same team twice unless another home team is
  // given.
  auto game = [&](const std::string& script, const std::string& home = "") {
    return "{\"home\": " + (home.empty() ? team : home) + ", \"away\": " + team + ", \"script\": " + script +
           "}";
  };
  const struct {
    const char* name;
    std::string json;
    const char* message;
  } cases[] = {
      {"not json", "{", "not valid JSON"},
      {"no end", game(R"([{"event": "start"}])"), "never ends"},
      {"before start", game(R"([{"event": "goal", "team": "home", "scorer": 1}])"),
       "script[0]: the game has not started"},
      {"after end", game(R"([{"event": "start"}, {"event": "end"}, {"event": "hit"}])"),
       "script[2]: nothing may follow"},
      {"slot 20",
       game(R"([{"event": "start"}, {"event": "goal", "team": "home", "scorer": 20}, {"event": "end"}])"),
       "script[1].scorer: 20 is outside 0..19"},
      {"bad team",
       game(R"([{"event": "start"}, {"event": "hit", "team": "x", "player": 1}, {"event": "end"}])"),
       "team must be"},
      {"time backwards",
       game(R"([{"event": "start"}, {"event": "hit", "time": "05:00", "team": 0, "player": 1},
                {"event": "hit", "time": "04:00", "team": 0, "player": 1}, {"event": "end"}])"),
       "script[2]: time goes backwards"},
      {"time past period", game(R"([{"event": "start", "time": "20:01"}, {"event": "end"}])"),
       "beyond the end"},
      {"bad clock", game(R"([{"event": "start", "time": "5:75"}, {"event": "end"}])"),
       "more than 59 seconds"},
      {"fourth period",
       game(
           R"([{"event": "start"}, {"event": "period"}, {"event": "period"}, {"event": "period"}, {"event": "end"}])"),
       "after the third period"},
      {"early overtime", game(R"([{"event": "start"}, {"event": "overtime"}, {"event": "end"}])"),
       "overtime follows"},
      {"unknown kind",
       game(
           R"([{"event": "start"}, {"event": "goal", "team": 0, "scorer": 1, "kind": "own"}, {"event": "end"}])"),
       "unknown goal kind"},
      {"infraction 24",
       game(
           R"([{"event": "start"}, {"event": "penalty", "team": 0, "player": 1, "infraction": 24}, {"event": "end"}])"),
       "24 is outside 1..23"},
      {"record kind 0", game(R"([{"event": "start"}, {"event": "record", "kind": 0}, {"event": "end"}])"),
       "kind 0"},
      // A key of the wrong type is named, not thrown out of the JSON library.
      {"kind as number",
       game(
           R"([{"event": "start"}, {"event": "goal", "team": 0, "scorer": 1, "kind": 1}, {"event": "end"}])"),
       "script[1].kind: a text is needed"},
      {"style as flag",
       game(
           R"([{"event": "start"}, {"event": "goal", "team": 0, "scorer": 1, "style": true}, {"event": "end"}])"),
       "script[1].style: a text is needed"},
      {"severity as number",
       game(
           R"([{"event": "start"}, {"event": "penalty", "team": 0, "player": 1, "severity": 2}, {"event": "end"}])"),
       "script[1].severity: a text is needed"},
      {"onetimer as number",
       game(
           R"([{"event": "start"}, {"event": "shot", "team": 0, "player": 1, "onetimer": 1}, {"event": "end"}])"),
       "script[1].onetimer: true or false is needed"},
      {"long abbreviation", game("[]", R"({"name": "A", "abbreviation": "ABCD", "players": []})"),
       "home.abbreviation: longer than 3 bytes"},
      {"long name",
       game("[]", R"({"name": "A", "abbreviation": "A", "players": [{"last": "ABCDEFGHIJKLMNOPQ"}]})"),
       "home.players[0].last: longer than 16 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ParseGameDescription(c.json);
    ASSERT_FALSE(r.ok());
    // Only a part of each message is matched, so the rest of its wording may change.
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
  }
  auto ok = ParseGameDescription(game(R"([{"event": "start"}, {"event": "end"}])"));
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(ok->teams[0].players[0].last, "Y");
  // The one listed player fills slot 0; slot 1 still exists and reads as an empty name.
  EXPECT_TRUE(ok->teams[0].players[1].last.empty());

  // Names are UTF-8 in the file and the code page's bytes in the game: a Cyrillic name of ten
  // letters (20 bytes of UTF-8) fits the 16-byte field as 10 bytes of code page 1251, and a code
  // page without those letters refuses it by name.
  const std::string cyrillic = game(
      R"([{"event": "start"}, {"event": "end"}])",
      "{\"name\": \"\xD0\xA1\xD0\xBF\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xD0\xBA\", \"abbreviation\": \"SPA\", "
      "\"players\": [{\"first\": \"X\", \"last\": "
      "\"\xD0\x92\xD0\xB0\xD1\x81\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xB5\xD0\xB2\xD1\x8B\xD1\x85\"}]}");
  // The second argument is the code page names are written in; each of the ten letters takes one
  // byte in 1251.
  auto in1251 = ParseGameDescription(cyrillic, 1251);
  ASSERT_TRUE(in1251.ok()) << in1251.error().message;
  EXPECT_EQ(in1251->teams[0].players[0].last, "\xC2\xE0\xF1\xE8\xEB\xFC\xE5\xE2\xFB\xF5");
  EXPECT_EQ(in1251->teams[0].name, "\xD1\xEF\xE0\xF0\xF2\xE0\xEA");
  // The same text under 1252 fails as a whole and the message names that code page.
  auto in1252 = ParseGameDescription(cyrillic, 1252);
  ASSERT_FALSE(in1252.ok());
  EXPECT_NE(in1252.error().message.find("cannot be written in code page 1252"), std::string::npos)
      << in1252.error().message;
}

}  // namespace
}  // namespace rw::sim
