// The commands that look inside the game's files: tdb, viv and roster.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/files.h"
#include "gamedata/roster_reader.h"
#include "gamedata/tdb.h"
#include "gamedata/viv.h"
#include "sim/roster_fixture.h"
#include "support/cli_run.h"

namespace rw {
namespace {

using test::RunCli;

// Every kind of field: a string filling its width, binary, a negative signed value, a 32-bit
// unsigned value above the int32 range, a float, a Huffman-coded text and a missing one, a
// deleted slot between live ones; the second table is left out with --table.
Bytes DumpFixture() {
  // Little-endian database whose PLAY table is dumped exactly by the JSON test.
  TdbDatabase db;
  db.endian = TdbEndian::Little;
  // Capacity 4 and count 3, as the expected JSON lists them.
  auto t = NewTable("PLAY",
                    {{"NAME", kTdbString, 32},
                     {"BLOB", kTdbBinary, 16},
                     {"ODBI", kTdbSigned, 4},
                     {"BIG_", kTdbUnsigned, 32},
                     {"LAT_", kTdbFloat, 32},
                     {"DESC", kTdbVarText8, 800}},
                    4, 3);
  t->flags = 0x42;
  db.tables.push_back(std::move(*t));
  TdbTable& p = db.tables[0];
  TdbHeapWriter w;
  w.huffman = true;
  w.endian = db.endian;
  w.layout = {false, true};
  // Node 0: 'a' | node 1; node 1: '\xE9' (e-acute in code page 1252) | '"'.
  w.tree = {{true, 'a'}, {false, 1}, {true, 0xE9}, {true, '"'}};
  w.Start();
  // Names are cut to 4 characters to fit the 32-bit NAME field, so "Sid\"1" is stored as "Sid\""
  // and fills the width; "Gone" sits in slot 1, deleted below.
  const char* names[] = {"Ovi", "Gone", "Sid\"1"};
  for (std::uint32_t r = 0; r < 3; ++r) {
    EXPECT_TRUE(SetString(p, "NAME", r, std::string(names[r]).substr(0, 4)));
    // Rows 0..2 get -3, -2 and -1 in a 4-bit signed field.
    EXPECT_TRUE(SetInteger(db, p, "ODBI", r, -3 + static_cast<int>(r)));
    // Slot 0 gets 4294967295 and slot 2 gets 4294967293, both above the int32 range.
    EXPECT_TRUE(SetInteger(db, p, "BIG_", r, 4294967295LL - r));
  }
  const Bytes blob = {0xAB, 0x01};
  // Written straight into record 0's bytes at bitOffset/8 (32/8 = 4); records left untouched dump
  // as "0000".
  std::copy(blob.begin(), blob.end(), p.Record(0)->begin() + p.FindField("BLOB")->bitOffset / 8);
  // The float's bit pattern is copied to an integer and written as 32 raw bits, only into record
  // 2.
  const float lat = -12.75f;
  std::uint32_t bits;
  std::memcpy(&bits, &lat, 4);
  EXPECT_TRUE(WriteBits(*p.Record(2), db.endian, p.FindField("LAT_")->bitOffset, 32, bits));
  // The text holds 'a', 0xE9 and '"', all leaves of the tree; slot 2 gets 0xFFFFFFFF, the missing
  // text dumped as "".
  EXPECT_TRUE(SetTextSlot(db, p, "DESC", 0, *w.Add(kTdbVarText8, "a\xE9\"a")));
  EXPECT_TRUE(SetTextSlot(db, p, "DESC", 1, *w.Add(kTdbVarText8, "aa")));
  EXPECT_TRUE(SetTextSlot(db, p, "DESC", 2, 0xFFFFFFFF));
  // Set after every Add so the heap size and bytes cover all three texts.
  p.word10 = static_cast<std::uint32_t>(w.heap.size());
  p.tail = w.heap;
  // Slot 1 is then listed under "deleted" and left out of "records".
  EXPECT_TRUE(MarkDeleted(db, p, 1));
  // A second table that --table PLAY leaves out of the JSON but the text dump shows.
  db.tables.push_back(*NewTable("TEAM", {{"INDX", kTdbUnsigned, 8}}, 1, 1));
  return *WriteTdb(db);
}

TEST(CliGameFiles, TdbJsonIsExact) {
  test::TempDir dir;
  const std::string path = dir.str() + "/roster.tdb";
  ASSERT_TRUE(WriteFileAtomic(path, DumpFixture()).ok());
  // Code page 1252 makes byte 0xE9 appear as UTF-8 C3 A9 in the output.
  const auto r = RunCli({"tdb", path, "--format", "json", "--table", "PLAY", "--code-page", "1252"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Fields in the file's order (sorted by name value); the deleted slot 1 is listed, not dumped.
  EXPECT_EQ(r.out,
            "{\"endian\":\"LE\",\"tables\":[{\"name\":\"PLAY\",\"capacity\":4,\"count\":3,\"deleted\":[1],"
            "\"fields\":[{\"name\":\"BLOB\",\"type\":1,\"offset\":32,\"bits\":16},"
            "{\"name\":\"DESC\",\"type\":13,\"offset\":48,\"bits\":800},"
            "{\"name\":\"NAME\",\"type\":0,\"offset\":0,\"bits\":32},"
            "{\"name\":\"ODBI\",\"type\":2,\"offset\":80,\"bits\":4},"
            "{\"name\":\"BIG_\",\"type\":3,\"offset\":84,\"bits\":32},"
            "{\"name\":\"LAT_\",\"type\":4,\"offset\":116,\"bits\":32}],"
            "\"records\":[{\"slot\":0,\"values\":[\"ab01\",\"a\xC3\xA9\\\"a\",\"Ovi\",-3,-1,0]},"
            "{\"slot\":2,\"values\":[\"0000\",\"\",\"Sid\\\"\",-1,-3,-12]}]}]}\n");
}

TEST(CliGameFiles, TdbTextAndRefusals) {
  test::TempDir dir;
  const std::string path = dir.str() + "/roster.tdb";
  ASSERT_TRUE(WriteFileAtomic(path, DumpFixture()).ok());
  const auto text = RunCli({"tdb", path, "--width", "60"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("PLAY: capacity 4, count 3, deleted 1 (slots 1)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("TEAM: capacity 1, count 1"), std::string::npos) << text.out;
  for (const auto& line : {std::string("slot"), std::string("Ovi")})
    EXPECT_NE(text.out.find(line), std::string::npos) << text.out;

  // Dropping the last 10 bytes makes the reader report the file as cut short.
  Bytes cut = DumpFixture();
  cut.resize(cut.size() - 10);
  ASSERT_TRUE(WriteFileAtomic(dir.str() + "/cut.tdb", cut).ok());
  // Each failure must exit 1 with nothing written to stdout and a message on stderr.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"tdb", dir.str() + "/missing.tdb"}, "missing.tdb"},
      {{"tdb", dir.str() + "/cut.tdb", "--format", "json"}, "cut short"},
      {{"tdb", path, "--table", "NONE"}, "has no table NONE"},
      {{"viv", path}, "not an archive"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_EQ(r.out, "") << "nothing partial on the output";
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(CliGameFiles, VivListsAndExtracts) {
  test::TempDir dir;
  const std::string archive = dir.str() + "/db.viv";
  const Bytes db = DumpFixture();
  ASSERT_TRUE(WriteFileAtomic(
                  archive, *WriteViv({{"nhl2007PC.tdb", db, true}, {"..\\x.txt", Bytes{0x68, 0x69}, false}}))
                  .ok());
  const auto list = RunCli({"viv", archive});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("nhl2007PC.tdb"), std::string::npos);
  const std::string line = list.out.substr(list.out.find("nhl2007PC.tdb"));
  EXPECT_NE(line.substr(0, line.find('\n')).find("yes      " + std::to_string(db.size())), std::string::npos)
      << list.out;
  // Asked in different letter case, the entry is still found and written under its stored name.
  const auto ex = RunCli({"viv", archive, "--extract", "NHL2007pc.tdb", "--out", dir.str()});
  ASSERT_EQ(ex.code, 0) << ex.err;
  EXPECT_EQ(*ReadWholeFile(dir.str() + "/nhl2007PC.tdb"), db);
  // The stored name starts with a parent-folder step.
  ASSERT_EQ(RunCli({"viv", archive, "--extract", "..\\x.txt", "--out", dir.str()}).code, 0);
  EXPECT_TRUE(FileExists(dir.str() + "/x.txt"));  // written inside the folder asked for
}

TEST(CliGameFiles, RosterShowsItsTableOrWhyItIsEmpty) {
  test::TempDir dir;
  const std::string game = dir.str() + "/game/", docs = dir.str() + "/docs";
  sim::RosterFixtureInput in;
  in.GameFolder = game;
  in.DocumentsFolder = docs;
  // Two teams of 20 players named F0..F19; the fixture writer produces the archive under `game`
  // and the exhibition save under `docs`.
  in.Teams.resize(2);
  in.Teams[0].Abbr = "DET";
  in.Teams[1].Abbr = "CHI";
  for (int t = 0; t < 2; ++t)
    for (int j = 0; j < 20; ++j)
      in.Teams[static_cast<std::size_t>(t)].Players[static_cast<std::size_t>(j)] = {
          "F" + std::to_string(j), in.Teams[static_cast<std::size_t>(t)].Abbr, sim::RosterSource::Roster};
  auto written = sim::WriteRosterFixture(in);
  ASSERT_TRUE(written.ok()) << written.error().Describe();
  const std::string save = docs + "/NHL07/exhibition.exh";

  // Both ends of the table are checked: DET's first player and CHI's last.
  const auto ok = RunCli({"roster", "--game-folder", game, "--save", save, "--teams", "DET:CHI"});
  ASSERT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ok.out.find("DET F0"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("CHI F19"), std::string::npos) << ok.out;

  // Each failure exits 1 with empty stdout, gives its reason and says the roster is empty.
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {"no archive", {"roster", "--game-folder", dir.str() + "/nowhere", "--save", save}, "no game archive"},
      {"no exhibition save",
       {"roster", "--game-folder", game, "--save", dir.str() + "/none.exh"},
       "no exhibition save"},
      {"a refused database", {"roster", "--archive", save, "--save", save}, "unknown magic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("empty roster"), std::string::npos) << r.err;
  }
  // An unknown team does not fail the command; it is reported on stdout.
  const auto noTeam = RunCli({"roster", "--game-folder", game, "--save", save, "--teams", "XXX:CHI"});
  EXPECT_EQ(noTeam.code, 0);
  EXPECT_NE(noTeam.out.find("no team \"XXX\""), std::string::npos) << noTeam.out;
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// The image written at a simulated game end, before its readers run, replays that game end:
// the same five tables from the image and the game's files.
TEST(CliGameFiles, CapturedImageReplaysTheGameEnd) {
  test::TempDir dir;
  test::IsolatedHome home(dir);
  const std::string program = dir.str() + "/P/", image = dir.str() + "/end.rwimg";
  // With --tick-ms 0 the simulated game is played to its end at once, and the image is written
  // when it ends.
  const auto live = RunCli({"watch", "--simulate", "--tick-ms", "0", "--capture-image", image, "--log-folder",
                            dir.str() + "/L1", "--program-folder", program});
  ASSERT_EQ(live.code, 0) << live.err;
  EXPECT_NE(live.out.find("Memory image: "), std::string::npos) << live.out << live.err;
  // The replay reads the image instead of a game and writes its log to a separate folder, using
  // the same program folder as the live run.
  const auto replay =
      RunCli({"watch", "--image", image, "--end", "--tick-ms", "0", "--log-folder", dir.str() + "/L2",
              "--program-folder", program, "--documents-folder", program + "sim/Documents"});
  ASSERT_EQ(replay.code, 0) << replay.err;
  // Returns the JSON from "tables" on, so only the tables are compared and what precedes them may
  // differ between the runs.
  const auto tables = [&](const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      if (e.path().extension() == ".log") {
        const auto shown = RunCli({"show", e.path().string(), "--format", "json"});
        EXPECT_EQ(shown.code, 0) << shown.err;
        return shown.out.substr(shown.out.find("\"tables\""));
      }
    }
    ADD_FAILURE() << "no log in " << folder;
    return std::string();
  };
  const std::string first = tables(dir.str() + "/L1");
  EXPECT_NE(first.find("\"1000\""), std::string::npos) << "the roster was read";
  EXPECT_EQ(tables(dir.str() + "/L2"), first);
  // Only what the readers read: far smaller than the simulated game's memory.
  EXPECT_LT(std::filesystem::file_size(image), 1u << 20);
}

}  // namespace
}  // namespace rw
