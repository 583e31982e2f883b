/*
 * Checks the text stream a cell table saves and loads: a size line "cols,rows", one "cw col,width"
 * line per column, then "col,row,text" lines for the non-empty cells in row order, each ending in
 * CR LF. Each test builds a table with SetCell and ColWidths and either saves it or feeds a
 * literal through a CellStream, whose pos the load moves forward. It then compares counts, cells
 * and positions. A load stops without error at a line that is not a cell line, and a failed load
 * keeps whatever the earlier lines set. Size lines are bounded before the table changes, and
 * numbers go through the strict StrToInt.
 */
#include "model/cell_table.h"

#include <gtest/gtest.h>

#include <string>

namespace rw {
namespace {

// Six lines: size, two widths, three cells; cell (1,1) is empty and so has no line.
constexpr const char* kSixLines =
    "2,2\r\ncw 0,64\r\ncw 1,100\r\n0,0,Skill Level\r\n1,0,Injury\r\n0,1,Medium\r\n";

CellStream StreamOf(std::string data) {
  // Position 0, so a load reads from the first byte.
  return CellStream{std::move(data), 0};
}

TEST(CellTable, SixLineStreamExample) {
  TCellTable t(2, 2);
  ASSERT_TRUE(t.ColWidths(1, 100));
  t.SetCell(0, 0, "Skill Level");
  t.SetCell(1, 0, "Injury");
  t.SetCell(0, 1, "Medium");
  EXPECT_EQ(t.SaveCells(), kSixLines);

  TCellTable back;
  CellStream s = StreamOf(kSixLines);
  ASSERT_TRUE(back.LoadCells(s));
  EXPECT_EQ(back, t);
  // The load read every line, so pos has reached the end of the stream.
  EXPECT_TRUE(s.exhausted());
}

TEST(CellTable, SaveAppendsAndStoresEmptyTableAsSizeAndWidths) {
  TCellTable t(2, 3);
  std::string out = "prefix";
  // SaveCells(out) appends to out and does not replace it; untouched columns take the default
  // width 64.
  t.SaveCells(out);
  EXPECT_EQ(out, "prefix2,3\r\ncw 0,64\r\ncw 1,64\r\n");
}

TEST(CellTable, CountsWidthsAndResizing) {
  TCellTable t(3, 3);
  t.SetCell(2, 2, "corner");
  t.SetCell(0, 0, "kept");
  // A width of -1 is accepted here; shrinking to 2 columns drops it, so regrowing shows 64 again.
  ASSERT_TRUE(t.ColWidths(2, -1));
  t.ColCount(2);
  // A row count of 0 becomes 1, as the "0,0" size line below does.
  t.RowCount(0);
  EXPECT_EQ(t.ColCount(), 2);
  EXPECT_EQ(t.RowCount(), 1);
  t.ColCount(3);
  t.RowCount(3);
  EXPECT_EQ(t.GetCell(2, 2), "");
  EXPECT_EQ(t.GetCell(0, 0), "kept");
  EXPECT_EQ(t.ColWidths(2), 64);

  // Column 3 is past the last index 2, so the call fails with an Index error; -1 also fails.
  const Status st = t.ColWidths(3, 10);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, ErrorCode::Index);
  EXPECT_FALSE(t.ColWidths(-1, 10));

  t.SetCell(0, 0, "");
  // Setting an empty text removes the cell from the store instead of keeping an empty entry.
  EXPECT_EQ(t.StoredCells(), 0u);
  t.SetCell(1, 1, "x");
  ASSERT_TRUE(t.ColWidths(1, 7));
  // ClearCells removes only texts: counts and widths, such as 7 here, stay.
  t.ClearCells();
  EXPECT_EQ(t.GetCell(1, 1), "");
  EXPECT_EQ(t.ColCount(), 3);
  EXPECT_EQ(t.ColWidths(1), 7);
}

// How single texts are stored and what comes back from the stored line.
TEST(CellTable, TextEncodingInCellLines) {
  struct Case {
    const char* name;
    std::string text, storedLine, loaded;
  };
  const Case cases[] = {
      {"comma inside", "a,b", "0,1,a,b\r\n", "a,b"},
      {"CR LF becomes TAB BS and loads as first line", "x\r\ny", "0,1,x\t\by\r\n", "x"},
      {"LF without CR stays", "x\ny", "0,1,x\ny\r\n", "x\ny"},
      {"lone CR", "x\ry", "0,1,x\ty\r\n", "x\ty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCellTable t(1, 2);
    t.SetCell(0, 1, c.text);
    const std::string saved = t.SaveCells();
    EXPECT_EQ(saved, "1,2\r\ncw 0,64\r\n" + c.storedLine);
    TCellTable back;
    CellStream s = StreamOf(saved);
    ASSERT_TRUE(back.LoadCells(s));
    EXPECT_EQ(back.GetCell(0, 1), c.loaded);
  }
}

TEST(CellTable, LineEndingsWhenLoading) {
  struct Case {
    const char* name;
    std::string stream;
  };
  const Case cases[] = {
      {"CR LF", "2,1\r\n0,0,a\r\n1,0,b\r\n"},
      {"missing final LF", "2,1\r\n0,0,a\r\n1,0,b\r"},
      {"missing final CR LF", "2,1\r\n0,0,a\r\n1,0,b"},
      {"any byte after CR is swallowed", "2,1\rZ0,0,a\r\n1,0,b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCellTable t;
    CellStream s = StreamOf(c.stream);
    ASSERT_TRUE(t.LoadCells(s));
    EXPECT_EQ(t.ColCount(), 2);
    EXPECT_EQ(t.GetCell(0, 0), "a");
    EXPECT_EQ(t.GetCell(1, 0), "b");
    EXPECT_TRUE(s.exhausted());
  }
  // An LF without CR belongs to the line: the text keeps it.
  TCellTable t;
  // One cell line whose text holds a bare LF: only CR ends a line.
  CellStream s = StreamOf("1,1\r\n0,0,a\nb\r\n");
  ASSERT_TRUE(t.LoadCells(s));
  EXPECT_EQ(t.GetCell(0, 0), "a\nb");
}

TEST(CellTable, SizeLine) {
  TCellTable t(1, 2);
  CellStream s = StreamOf("3,4\r\n");
  ASSERT_TRUE(t.LoadCells(s));
  EXPECT_EQ(t.ColCount(), 3);
  EXPECT_EQ(t.RowCount(), 4);

  CellStream zero = StreamOf("0,0\r\n");
  ASSERT_TRUE(t.LoadCells(zero));
  EXPECT_EQ(t.ColCount(), 1);
  EXPECT_EQ(t.RowCount(), 1);

  // An empty first line keeps the counts.
  TCellTable u(2, 2);
  // An empty first line is not a size line, so the counts stay 2x2 and the cell lines still load.
  // The same empty line after cells stops the load.
  CellStream empty = StreamOf("\r\n1,1,z\r\n");
  ASSERT_TRUE(u.LoadCells(empty));
  EXPECT_EQ(u.ColCount(), 2);
  EXPECT_EQ(u.GetCell(1, 1), "z");
}

TEST(CellTable, RoundTripRestoresCountsWidthsAndTexts) {
  TCellTable t(4, 5);
  // Widths -1, 36, 73 and 110: negative values must also survive the round trip.
  for (std::int32_t c = 0; c < 4; ++c) ASSERT_TRUE(t.ColWidths(c, c * 37 - 1));
  t.SetCell(0, 0, "Name");
  t.SetCell(3, 0, "-12");
  t.SetCell(1, 2, "with, commas, inside");
  t.SetCell(3, 4, "last\nline");
  // Control, DEL and high bytes must come back unchanged.
  t.SetCell(2, 3, std::string("\x01\x7F\xFF", 3));
  const std::string saved = t.SaveCells();

  TCellTable back = t;
  back.ClearCells();
  // The copy keeps t's widths, so shrinking to one column makes the load restore the counts and
  // widths of columns 1 to 3 itself.
  back.ColCount(1);
  CellStream s = StreamOf(saved);
  ASSERT_TRUE(back.LoadCells(s));
  EXPECT_EQ(back, t);
  EXPECT_EQ(back.SaveCells(), saved);
}

// The log stores several tables back to back: each load stops at the next table's size line
// (one comma only) and leaves the position at its start.
TEST(CellTable, ConsecutiveLoadsShareOneStream) {
  TCellTable a(2, 2), b(1, 3);
  a.SetCell(1, 1, "first");
  b.SetCell(0, 2, "second");
  // A width of 0 is stored and read back like any other width.
  ASSERT_TRUE(b.ColWidths(0, 0));
  CellStream s = StreamOf(a.SaveCells() + b.SaveCells());

  TCellTable ra, rb;
  ASSERT_TRUE(ra.LoadCells(s));
  EXPECT_EQ(ra, a);
  EXPECT_EQ(s.pos, a.SaveCells().size());
  ASSERT_TRUE(rb.LoadCells(s));
  EXPECT_EQ(rb, b);
  EXPECT_TRUE(s.exhausted());
}

TEST(CellTable, NonCellLineStopsSilentlyAtItsStart) {
  const std::string head = "2,2\r\n0,0,a\r\n";
  // In order: no leading number, an empty column field, an empty row field, an empty line and a
  // line with no comma. Each one ends the load before "1,1,after".
  for (const std::string stop : {"END\r\n", ",1,x\r\n", "1,,x\r\n", "\r\n", "7\r\n"}) {
    SCOPED_TRACE(stop);
    TCellTable t;
    CellStream s = StreamOf(head + stop + "1,1,after\r\n");
    ASSERT_TRUE(t.LoadCells(s));
    EXPECT_EQ(t.GetCell(0, 0), "a");
    EXPECT_EQ(t.GetCell(1, 1), "");
    EXPECT_EQ(s.pos, head.size());
  }
}

TEST(CellTable, FailuresKeepWhatWasSetBefore) {
  struct Case {
    const char* name;
    std::string badLine;
    ErrorCode code;
    std::string message;
  };
  const Case cases[] = {
      {"column not a number", "x,1,b\r\n", ErrorCode::Conversion, "'x' is not a valid integer value"},
      {"row not a number", "1,1y,b\r\n", ErrorCode::Conversion, "'1y' is not a valid integer value"},
      {"width not a number", "cw 1,wide\r\n", ErrorCode::Conversion, "'wide' is not a valid integer value"},
      {"width column not a number", "cw q,5\r\n", ErrorCode::Conversion, "'q' is not a valid integer value"},
      {"width outside the table", "cw 2,5\r\n", ErrorCode::Index, ""},
      {"negative width column", "cw -1,5\r\n", ErrorCode::Index, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCellTable t;
    // The load fails at the bad line, so "1,1,c" after it is never read. Cell (0,0) and width 10
    // were set earlier and stay.
    CellStream s = StreamOf("2,2\r\ncw 0,10\r\n0,0,a\r\n" + c.badLine + "1,1,c\r\n");
    const Status st = t.LoadCells(s);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(st.error().message, c.message);
    }
    EXPECT_EQ(t.ColCount(), 2);
    EXPECT_EQ(t.ColWidths(0), 10);
    EXPECT_EQ(t.GetCell(0, 0), "a");
    EXPECT_EQ(t.GetCell(1, 1), "");
  }
  TCellTable t(3, 3);
  // A size line with a non-numeric column count fails before the counts change.
  CellStream s = StreamOf("two,2\r\n");
  EXPECT_FALSE(t.LoadCells(s));
  EXPECT_EQ(t.ColCount(), 3);
}

// The size line sets the column count before it converts the row count: a bad row count fails
// with the new column count in place (a damaged log's tables load as the peers' copies do).
TEST(CellTable, SizeLineSetsColumnsBeforeConvertingRows) {
  TCellTable t(1, 2);
  CellStream s = StreamOf("cw 0,9\r\n17,x\r\n0,1,never\r\n");
  // The load starts past the width line, at offset 8, and that is the offset the error reports.
  s.pos = std::string("cw 0,9\r\n").size();
  const Status st = t.LoadCells(s);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "'x' is not a valid integer value");
  EXPECT_EQ(st.error().offset, 8);  // where the failing line starts in the stream
  EXPECT_EQ(t.ColCount(), 17);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.StoredCells(), 0u);

  // The bounds still refuse before anything is set, whatever the row count says.
  TCellTable u(1, 2);
  // 65536 columns is out of bounds, so the load fails before the invalid row count "x" matters.
  CellStream big = StreamOf("65536,x\r\n");
  EXPECT_FALSE(u.LoadCells(big));
  EXPECT_EQ(u.ColCount(), 1);
}

// Writes in any order, overwrites and emptying cells give what the last write says, and the
// stream comes out in row order.
TEST(CellTable, WritesOutOfOrderAndOverwrites) {
  TCellTable t(3, 3);
  t.SetCell(2, 2, "last");
  t.SetCell(0, 0, "first");
  t.SetCell(1, 1, "a");
  t.SetCell(1, 1, "b");
  t.SetCell(2, 2, "");
  t.SetCell(0, 2, "low");
  EXPECT_EQ(t.GetCell(1, 1), "b");
  EXPECT_EQ(t.CellView(2, 2), "");
  EXPECT_EQ(t.StoredCells(), 3u);
  EXPECT_EQ(t.SaveCells(), "3,3\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\n0,0,first\r\n1,1,b\r\n0,2,low\r\n");
  // 9999 % 26 = 15, so the last write is 100 copies of 'p'. Comparing with u, which is written
  // once, shows that overwriting leaves nothing extra behind.
  for (int i = 0; i < 10000; ++i) t.SetCell(1, 1, std::string(100, static_cast<char>('a' + i % 26)));
  EXPECT_EQ(t.GetCell(1, 1), std::string(100, static_cast<char>('a' + 9999 % 26)));
  TCellTable u(3, 3);
  u.SetCell(0, 0, "first");
  u.SetCell(1, 1, std::string(100, static_cast<char>('a' + 9999 % 26)));
  u.SetCell(0, 2, "low");
  EXPECT_EQ(t, u);
}

TEST(CellTable, CellsOutsideTheSizeLineAreSkipped) {
  TCellTable t(9, 9);
  // With a 2x2 size line, column 5, row 7 and column -1 are all out of range and are skipped
  // without error. Only "near" is stored.
  CellStream s = StreamOf("2,2\r\n5,0,far\r\n0,7,low\r\n-1,0,neg\r\n1,1,near\r\n");
  ASSERT_TRUE(t.LoadCells(s));
  EXPECT_EQ(t.StoredCells(), 1u);
  EXPECT_EQ(t.GetCell(1, 1), "near");
  EXPECT_TRUE(s.exhausted());
}

// A crafted size line must not make a table allocate: it fails like a bad number, before the
// table changes.
TEST(CellTable, OversizedSizeLineFailsBeforeAllocating) {
  for (const std::string line :
       {"65536,1", "1,65536", "1001,1000", "2147483647,2147483647", "99999999999,1"}) {
    SCOPED_TRACE(line);
    TCellTable t(2, 2);
    t.SetCell(1, 1, "kept");
    CellStream s = StreamOf(line + "\r\n0,0,x\r\n");
    const Status st = t.LoadCells(s);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().code, ErrorCode::Conversion);
    EXPECT_EQ(t.ColCount(), 2);
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.GetCell(1, 1), "kept");
    EXPECT_EQ(t.GetCell(0, 0), "");
  }
  for (const std::string line : {"65535,15", "15,65535", "1000,1000"}) {
    SCOPED_TRACE(line);
    TCellTable t;
    CellStream s = StreamOf(line + "\r\n");
    EXPECT_TRUE(t.LoadCells(s));
    EXPECT_EQ(std::to_string(t.ColCount()) + "," + std::to_string(t.RowCount()), line);
  }
}

TEST(CellTable, StrToIntIsStrictDecimal) {
  EXPECT_EQ(*StrToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(*StrToInt("2147483647"), INT32_MAX);
  EXPECT_EQ(*StrToInt("0"), 0);
  // Only plain decimal text in the int32 range is accepted: no sign but '-', no spaces, no hex and
  // no exponent.
  for (const char* bad : {"", "-", "2147483648", "-2147483649", " 1", "1 ", "+1", "0x10", "1e3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(StrToInt(bad));
  }
}

}  // namespace
}  // namespace rw
