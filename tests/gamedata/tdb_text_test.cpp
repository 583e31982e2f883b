// Variable-length texts (types 13, 14 in heap tables) and deleted records (the free list).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "gamedata/tdb.h"
#include "gamedata/tdb_access.h"

namespace rw {
namespace {

// Writes the database to bytes and parses them back, so each check sees what a reader gets from a
// file rather than the in-memory tables; a failed write or parse is reported as a test failure,
// and the parsed result is still taken.
TdbDatabase ParseWritten(const TdbDatabase& db) {
  auto bytes = WriteTdb(db);
  EXPECT_TRUE(bytes.ok()) << bytes.error().Describe();
  auto parsed = ParseTdb(*bytes);
  EXPECT_TRUE(parsed.ok()) << parsed.error().Describe();
  return std::move(*parsed);
}

// Reads one text cell by table and field name; an error is turned into a marked string, so a
// comparison failure shows the reason.
std::string Text(const TdbDatabase& db, const char* table, const char* field, std::uint32_t r) {
  const TdbTable* t = db.FindTable(table);
  auto s = GetText(db, *t, *t->FindField(field), r);
  // An absent text (slot FFFFFFFF) reads as the empty string, not as an error, so only real
  // failures get the marker.
  return s ? *s : "<error: " + s.error().message + ">";
}

// A plain heap of one-byte lengths: three text fields declared far wider than their 32-bit
// slots and a 10-bit number after them, record 1 without two of its texts.
TdbDatabase PlainHeapTable(TdbEndian e) {
  TdbDatabase db;
  db.endian = e;
  auto t = NewTable("EARE",
                    {{"AGDE", kTdbVarText8, 1024},
                     {"ENDN", kTdbVarText8, 512},
                     {"ENSN", kTdbVarText8, 128},
                     {"ENUV", kTdbUnsigned, 10}},
                    4, 4);
  EXPECT_TRUE(t.ok());
  // 0x22 is the flag value these plain-heap tables carry; the Huffman tables below use 0x42.
  t->flags = 0x22;
  db.tables.push_back(std::move(*t));
  TdbTable& tt = db.tables[0];
  TdbHeapWriter w;
  w.endian = e;
  w.Start();
  // The lengths are one byte, so offsets advance by 1 + length: "Agree" at 0, "Bench" at 6,
  // "BenchTheStarter" at 12, "Zone" at 28.
  const char* endn[] = {"Agree", "Bench", "BenchTheStarter", "Zone"};
  for (std::uint32_t r = 0; r < 4; ++r) {
    // FFFFFFFF in a slot means the record has no text for that field.
    EXPECT_TRUE(SetTextSlot(db, tt, "AGDE", r, 0xFFFFFFFF));
    EXPECT_TRUE(SetTextSlot(db, tt, "ENDN", r, *w.Add(kTdbVarText8, endn[r])));
    EXPECT_TRUE(SetTextSlot(db, tt, "ENSN", r, 0xFFFFFFFF));
    EXPECT_TRUE(SetInteger(db, tt, "ENUV", r, 17 + r));
  }
  // word10 gets the unpadded heap size: 6 + 6 + 16 + 5 = 33 bytes.
  tt.word10 = static_cast<std::uint32_t>(w.heap.size());
  tt.tail = w.heap;
  // The tail is padded with zeros to a multiple of 8, so 33 bytes become 40, the size checked
  // after parsing in DeclaredSizeBoundsTheDatabase.
  tt.tail.resize((tt.tail.size() + 7) / 8 * 8, 0);
  return db;
}

TEST(TdbText, PlainHeapTableOpensAndReadsItsTexts) {
  const TdbDatabase src = PlainHeapTable(TdbEndian::Big);
  const TdbTable& st = src.tables[0];
  EXPECT_EQ(st.recordSize, 16u);  // three 32-bit slots and 10 bits: the declared widths take no room
  const Bytes record1(st.records.begin() + 16, st.records.begin() + 32);
  // Record 1 holds the AGDE slot FFFFFFFF, the ENDN offset 6 ("Bench"), the ENSN slot FFFFFFFF,
  // then ENUV = 18 in the top 10 bits of 0x0480 (0000010010 = 18).
  EXPECT_EQ(record1, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x80, 0, 0}));
  // Each text is its length byte followed by its characters; 0x0F is the 15 characters of
  // "BenchTheStarter".
  EXPECT_EQ(Bytes(st.tail.begin(), st.tail.begin() + 16),
            (Bytes{0x05, 'A', 'g', 'r', 'e', 'e', 0x05, 'B', 'e', 'n', 'c', 'h', 0x0F, 'B', 'e', 'n'}));

  for (TdbEndian e : {TdbEndian::Big, TdbEndian::Little}) {
    const TdbDatabase db = ParseWritten(PlainHeapTable(e));
    EXPECT_EQ(Text(db, "EARE", "ENDN", 1), "Bench");
    EXPECT_EQ(Text(db, "EARE", "ENDN", 2), "BenchTheStarter");
    EXPECT_EQ(Text(db, "EARE", "ENDN", 3), "Zone");
    EXPECT_EQ(Text(db, "EARE", "AGDE", 1), "");  // FFFFFFFF: no text
    EXPECT_EQ(*GetInteger(db, db.tables[0], *db.tables[0].FindField("ENUV"), 1), 18);

    // Through the library: cut to the caller's buffer like any text.
    TdbLibrary lib;
    const int h = lib.TDBOpenBytes(*WriteTdb(db));
    ASSERT_GE(h, 0);
    char buf[6];
    // The six-byte buffer takes five characters and the terminator, so "BenchTheStarter" comes
    // back as "Bench".
    EXPECT_TRUE(lib.TDBFieldGetValueAsString(h, "EARE", "ENDN", 2, buf, sizeof buf));
    EXPECT_STREQ(buf, "Bench");
    TDBTableProperties props;
    ASSERT_TRUE(lib.TDBTableGetProperties(h, 0, props));
    EXPECT_TRUE(props.HasVarchar);
    EXPECT_FALSE(props.HasCompressedVarchar);
  }
}

// The tree of a Huffman heap: the nodes on the paths of "N", "o", "R" and "M" numbered as in
// the game's files, every other node a pair of leaves.
std::vector<TdbHuffmanEntry> SampleTree() {
  // 43 nodes of two entries each, node k at entries 2k (bit 0) and 2k + 1 (bit 1); nodes not set
  // below stay leaves of '?'.
  std::vector<TdbHuffmanEntry> tree(2 * 43, TdbHuffmanEntry{true, '?'});
  const auto node = [&](int k, TdbHuffmanEntry zero, TdbHuffmanEntry one) {
    tree[2 * static_cast<std::size_t>(k)] = zero;
    tree[2 * static_cast<std::size_t>(k) + 1] = one;
  };
  const auto I = [](int n) { return TdbHuffmanEntry{false, static_cast<std::uint8_t>(n)}; };
  const auto L = [](char c) { return TdbHuffmanEntry{true, static_cast<std::uint8_t>(c)}; };
  node(0, I(2), I(1));
  node(1, I(4), I(3));
  node(2, L(' '), L('e'));
  node(3, L('a'), L('s'));
  node(4, I(9), I(8));
  node(8, I(16), I(15));
  node(9, L('o'), L('t'));
  node(15, I(23), I(22));
  node(16, L('b'), I(24));
  node(22, I(31), I(30));
  node(23, L('c'), L('d'));
  node(24, I(33), L('f'));
  node(30, I(42), I(41));
  node(31, L('g'), L('h'));
  node(33, L('i'), I(35));
  node(35, L('j'), L('M'));
  node(41, L('k'), L('l'));
  node(42, L('N'), L('R'));
  return tree;
}

struct HuffmanFixture {
  TdbDatabase db;
  std::vector<std::uint32_t> offsets;  // of the LCSS texts
};

// LCSS: one-byte lengths, "No" and "RM" (whose codes end on a byte boundary); LCLS: a two-byte
// length of 300 characters.
HuffmanFixture HuffmanTables(TdbEndian e, TdbHeapLayout layout) {
  HuffmanFixture f;
  f.db.endian = e;
  // The empty text at record 2 checks that a zero-length Huffman text still reads back as "".
  const char* lcss[] = {"No", "RM", "", "Reset the date"};
  auto t = NewTable("LCSS", {{"LCST", kTdbVarText8, 1616}, {"LCID", kTdbString, 64}}, 4, 4);
  t->flags = 0x42;
  f.db.tables.push_back(std::move(*t));
  // LCLT uses two-byte lengths because its text is 300 characters, more than one byte can count.
  auto l = NewTable("LCLS", {{"LCLT", kTdbVarText16, 6800}}, 1, 1);
  l->flags = 0x42;
  f.db.tables.push_back(std::move(*l));
  for (int k = 0; k < 2; ++k) {
    TdbTable& tt = f.db.tables[static_cast<std::size_t>(k)];
    TdbHeapWriter w;
    w.huffman = true;
    w.endian = e;
    w.layout = layout;
    // Each table gets its own heap, and so its own copy of the tree at the heap's start.
    w.tree = SampleTree();
    w.Start();
    if (k == 0) {
      for (std::uint32_t r = 0; r < 4; ++r) {
        const auto at = w.Add(kTdbVarText8, lcss[r]);
        EXPECT_TRUE(at.ok()) << lcss[r];
        f.offsets.push_back(*at);
        EXPECT_TRUE(SetTextSlot(f.db, tt, "LCST", r, *at));
        EXPECT_TRUE(SetString(tt, "LCID", r, "OSDK_" + std::to_string(r)));
      }
    } else {
      std::string longText;
      for (int i = 0; i < 30; ++i) longText += "beach cat ";
      EXPECT_TRUE(SetTextSlot(f.db, tt, "LCLT", 0, *w.Add(kTdbVarText16, longText)));
    }
    tt.word10 = static_cast<std::uint32_t>(w.heap.size());
    tt.tail = w.heap;
    tt.tail.resize((tt.tail.size() + 7) / 8 * 8, 0);
  }
  return f;
}

TEST(TdbText, HuffmanHeapDecodesInEveryLayout) {
  {  // The entries as the game writes them.
    const HuffmanFixture f = HuffmanTables(TdbEndian::Big, {});
    const Bytes& heap = f.db.tables[0].tail;
    // Each node takes four bytes, two entries of two bytes, so node 0 is at 0, node 9 ('o', 't')
    // at 36 and node 42 ('N', 'R') at 168.
    EXPECT_EQ(Bytes(heap.begin(), heap.begin() + 4), (Bytes{0x02, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Bytes(heap.begin() + 36, heap.begin() + 40), (Bytes{0x00, 0x6F, 0x00, 0x74}));
    EXPECT_EQ(Bytes(heap.begin() + 168, heap.begin() + 172), (Bytes{0x00, 0x4E, 0x00, 0x52}));
    EXPECT_EQ(f.offsets[0], 172u);  // right after the tree of 43 nodes
    // "No" takes its length byte and two bytes of code, so "RM" starts at 175.
    EXPECT_EQ(Bytes(heap.begin() + 172, heap.begin() + 175), (Bytes{0x02, 0xBC, 0x80}));
    EXPECT_EQ(Bytes(heap.begin() + 175, heap.begin() + 179), (Bytes{0x02, 0xBD, 0xAB, 0x00}));
  }
  const std::string longText = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "beach cat ";
    return s;
  }();
  // Little-endian files: the two-byte lengths and tree entries may be in either order; the
  // reader finds the order under which the texts chain.
  const struct {
    TdbEndian e;
    TdbHeapLayout layout;
  } cases[] = {{TdbEndian::Big, {true, false}},
               {TdbEndian::Little, {false, true}},
               {TdbEndian::Little, {true, false}},
               {TdbEndian::Little, {false, false}},
               {TdbEndian::Little, {true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.e == TdbEndian::Big ? "BE" : "LE") << " length BE "
                                    << c.layout.lengthBigEndian << " tree swapped " << c.layout.treeSwapped);
    const TdbDatabase db = ParseWritten(HuffmanTables(c.e, c.layout).db);
    // The layout is checked on the table that can show it: LCSS has only one-byte lengths, so only
    // its tree order is compared, while LCLS with its two-byte length shows the length order.
    EXPECT_EQ(db.tables[0].heapLayout.treeSwapped, c.layout.treeSwapped);
    EXPECT_EQ(db.tables[1].heapLayout.lengthBigEndian, c.layout.lengthBigEndian);
    EXPECT_EQ(Text(db, "LCSS", "LCST", 0), "No");
    EXPECT_EQ(Text(db, "LCSS", "LCST", 1), "RM");
    EXPECT_EQ(Text(db, "LCSS", "LCST", 2), "");
    EXPECT_EQ(Text(db, "LCSS", "LCST", 3), "Reset the date");
    EXPECT_EQ(Text(db, "LCSS", "LCID", 3), "OSDK_3");
    EXPECT_EQ(Text(db, "LCLS", "LCLT", 0), longText);
  }
}

// A bad slot, length or code spoils its own text only.
TEST(TdbText, BadTextsReadEmptyWithAReasonAndSpoilNothingElse) {
  const auto patchSlot = [](TdbDatabase& db, std::uint32_t r, std::uint32_t v) {
    ASSERT_TRUE(SetTextSlot(db, db.tables[0], "LCST", r, v));
  };
  const struct {
    const char* what;
    std::function<void(HuffmanFixture&)> spoil;
    const char* reason;
  } cases[] = {
      {"offset past the heap", [&](HuffmanFixture& f) { patchSlot(f.db, 1, 0x7FFFFFF0); },
       "outside the heap"},
      {"offset inside the tree", [&](HuffmanFixture& f) { patchSlot(f.db, 1, 8); },
       "inside the Huffman tree"},
      {"length past the heap", [&](HuffmanFixture& f) { f.db.tables[0].tail[f.offsets[1]] = 0xFF; },
       "run past the heap"},
      {"tree node outside the heap",
       [&](HuffmanFixture& f) {
         f.db.tables[0].tail[4 * 42] = 0xF0;  // node 42's bit-0 child becomes node 240
       },
       "outside the heap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HuffmanFixture f = HuffmanTables(TdbEndian::Big, {});
    c.spoil(f);
    auto bytes = WriteTdb(f.db);
    ASSERT_TRUE(bytes.ok());
    auto db = ParseTdb(*bytes);
    // A spoiled text must not stop the database from opening; the error appears only when that
    // cell is read.
    ASSERT_TRUE(db.ok()) << "the database stays open: " << db.error().Describe();
    const TdbTable& t = db->tables[0];
    auto bad = GetText(*db, t, *t.FindField("LCST"), 1);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find(c.reason), std::string::npos) << bad.error().message;
    // The code of 'N' passes through node 42, so spoiling that node spoils record 0's "No" as well
    // and it is not checked here.
    if (std::string(c.what) != "tree node outside the heap") {
      EXPECT_EQ(Text(*db, "LCSS", "LCST", 0), "No");
    }
    // LCID is a plain string field outside the heap, so it reads unchanged in every case.
    EXPECT_EQ(Text(*db, "LCSS", "LCID", 1), "OSDK_1");

    TdbLibrary lib;
    const int h = lib.TDBOpenBytes(*bytes);
    ASSERT_GE(h, 0);
    // The buffer starts with "junk" to show that a failed read leaves it empty rather than
    // untouched.
    char buf[8] = "junk";
    EXPECT_FALSE(lib.TDBFieldGetValueAsString(h, "LCSS", "LCST", 1, buf, sizeof buf));
    EXPECT_STREQ(buf, "");
  }
}

// The free list: deleted slots come from the chain through their first 16 bits; a broken
// chain is reported and read as no deletion at all.
TEST(TdbFreeList, MarksTheListedSlotsAndSurvivesBrokenLists) {
  const auto table = [](TdbEndian e, std::initializer_list<std::uint32_t> deleteOrder) {
    TdbDatabase db;
    db.endian = e;
    auto t = NewTable("PSKI",
                      {{"splN", kTdbSigned, 8}, {"skea", kTdbUnsigned, 8}, {"PGID", kTdbUnsigned, 16}}, 8, 6);
    db.tables.push_back(std::move(*t));
    for (std::uint32_t r = 0; r < 6; ++r) EXPECT_TRUE(SetInteger(db, db.tables[0], "PGID", r, 653));
    // Each deletion puts its slot at the head of the list: deleting 5, 1, 3 gives the chain 3 → 1
    // → 5.
    for (std::uint32_t r : deleteOrder) EXPECT_TRUE(MarkDeleted(db, db.tables[0], r));
    return db;
  };
  const auto setLink = [](TdbDatabase& db, std::uint32_t slot, std::uint32_t next) {
    // Overwrites the 16-bit link of one slot, to break the chain after MarkDeleted has built it.
    ASSERT_TRUE(WriteBits(*db.tables[0].Record(slot), db.endian, 0, 16, next));
  };
  const struct {
    const char* what;
    std::initializer_list<std::uint32_t> deleteOrder;
    std::function<void(TdbDatabase&)> spoil;
    std::vector<std::uint32_t> deleted;  // expected
    const char* problem;                 // expected in freeListProblem, "" for none
  } cases[] = {
      {"none", {}, nullptr, {}, ""},
      {"one slot", {4}, nullptr, {4}, ""},
      {"several slots", {5, 1, 3}, nullptr, {1, 3, 5}, ""},
      {"a loop", {5, 1, 3}, [&](TdbDatabase& db) { setLink(db, 5, 3); }, {}, "loop"},
      {"a slot past the count",
       {5, 1},
       [&](TdbDatabase& db) { setLink(db, 5, 7); },
       {},
       "past the record count"},
      {"a list longer than its count",
       {5, 1},
       [](TdbDatabase& db) { db.tables[0].deletedCount = 1; },
       {},
       "runs past"},
      {"a list shorter than its count",
       {5, 1},
       [](TdbDatabase& db) { db.tables[0].deletedCount = 3; },
       {1, 5},
       "holds 2 slots"},
  };
  for (TdbEndian e : {TdbEndian::Little, TdbEndian::Big}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (e == TdbEndian::Big ? " BE" : " LE"));
      TdbDatabase src = table(e, c.deleteOrder);
      if (c.spoil) c.spoil(src);
      const Bytes bytes = *WriteTdb(src);
      const TdbDatabase db = *ParseTdb(bytes);
      const TdbTable& t = db.tables[0];
      std::vector<std::uint32_t> got;
      for (std::uint32_t r = 0; r < t.recordCount; ++r) {
        if (t.IsDeleted(r)) got.push_back(r);
      }
      EXPECT_EQ(got, c.deleted);
      if (*c.problem) {
        EXPECT_NE(t.freeListProblem.find(c.problem), std::string::npos) << t.freeListProblem;
      } else {
        EXPECT_EQ(t.freeListProblem, "");
      }
      // The rest of a deleted slot keeps its values: only the list tells it from a live one.
      EXPECT_EQ(*GetInteger(db, t, *t.FindField("PGID"), 5), 653);

      TdbLibrary lib;
      const int h = lib.TDBOpenBytes(bytes);
      TDBTableProperties props;
      ASSERT_TRUE(lib.TDBTableGetProperties(h, 0, props));
      // DeletedCount is the number of slots actually marked, not the stored count: 2 in the
      // shorter-list case, 0 for every broken list.
      EXPECT_EQ(props.DeletedCount, static_cast<std::int32_t>(c.deleted.size()));
      // NextDeletedRecord is the head of the chain, the last slot deleted, or 0xFFFF when nothing
      // is marked, broken lists included.
      EXPECT_EQ(props.NextDeletedRecord,
                c.deleted.empty() ? 0xFFFF : static_cast<std::int32_t>(c.deleteOrder.end()[-1]));
      // The loop runs past the six written records, so slots without a record must read as not
      // deleted.
      for (std::uint32_t r = 0; r < 8; ++r) {
        const bool expected = std::find(c.deleted.begin(), c.deleted.end(), r) != c.deleted.end();
        EXPECT_EQ(lib.TDBTableRecordDeleted(h, "PSKI", static_cast<std::int32_t>(r)), expected) << r;
      }
      EXPECT_FALSE(lib.TDBTableRecordDeleted(h, "NONE", 1));
    }
  }
}

// Containers append bytes after the database; a size larger than the file means it was cut.
TEST(TdbText, DeclaredSizeBoundsTheDatabase) {
  Bytes b = *WriteTdb(PlainHeapTable(TdbEndian::Little));
  const std::size_t size = b.size();
  Bytes longer = b;
  // These twelve bytes stand for a container's trailer after the database.
  longer.insert(longer.end(), {'F', 'B', 'C', 'H', 1, 2, 3, 4, 5, 6, 7, 8});
  auto db = ParseTdb(longer);
  ASSERT_TRUE(db.ok()) << db.error().Describe();
  EXPECT_EQ(db->tables[0].tail.size(), 40u);  // the heap ends at the trailer, not at the file's end
  EXPECT_EQ(Text(*db, "EARE", "ENDN", 3), "Zone");

  Bytes claimsMore = b;
  const std::uint32_t more = static_cast<std::uint32_t>(size + 1);
  // The declared size is the four bytes at offset 8; the copy is in host order and is set to one
  // byte more than the file holds.
  std::memcpy(&claimsMore[8], &more, 4);
  auto cut = ParseTdb(claimsMore);
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error().message.find("cut short"), std::string::npos) << cut.error().message;
}

}  // namespace
}  // namespace rw
