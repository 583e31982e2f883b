#pragma once
// TCellTable: a rectangle of single-byte text cells addressed by (column, row), with one
// display width per column, and its line-oriented cell stream format.
//
// Cells are stored sparsely: an empty cell costs nothing, so a crafted size line cannot make a
// table allocate per cell. The texts of all cells live in one byte arena per table, indexed by
// (row, column) in stream order, so loading a table costs a few allocations, not one per cell.
// Row 0 holds the column titles by convention; the type does not care.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace rw {

// A byte stream with a read position, as LoadCells consumes it. Several tables can be loaded
// one after another from the same stream.
struct CellStream {
  std::string data;
  std::size_t pos = 0;

  bool exhausted() const { return pos >= data.size(); }
};

class TCellTable {
 public:
  static constexpr std::int32_t kDefaultWidth = 64;
  // Bounds a size line may ask for; beyond them LoadCells fails with a conversion error
  // before anything changes.
  static constexpr std::int64_t kMaxCount = 65535;
  static constexpr std::int64_t kMaxCells = 1'000'000;

  TCellTable() = default;
  TCellTable(std::int32_t cols, std::int32_t rows) {
    ColCount(cols);
    RowCount(rows);
  }

  std::int32_t ColCount() const { return cols_; }
  std::int32_t RowCount() const { return rows_; }
  void ColCount(std::int32_t n);  // below 1 sets 1; cells outside the new rectangle are dropped
  void RowCount(std::int32_t n);

  std::string GetCell(std::int32_t col, std::int32_t row) const;
  // The cell's text without a copy; empty for an empty cell. Valid until the table next changes.
  std::string_view CellView(std::int32_t col, std::int32_t row) const;
  void SetCell(std::int32_t col, std::int32_t row, std::string text);  // outside: ignored
  void ClearCells();  // empties every cell; counts and widths stay

  std::int32_t ColWidths(std::int32_t col) const;          // 0 for a column outside the table
  Status ColWidths(std::int32_t col, std::int32_t width);  // index error outside 0..ColCount-1

  // Appends the table in the cell stream format.
  void SaveCells(std::string& out) const;
  std::string SaveCells() const {
    std::string s;
    SaveCells(s);
    return s;
  }
  // Reads a cell stream from stream.pos on. A line that is neither a width nor a cell line
  // ends the load without error, leaving stream.pos at that line's start. A conversion or
  // index error ends it with that error (its offset: where the failing line starts in the
  // stream); what was set before the failing line stays.
  // Step 1 sets ColCount before it converts the row count, so a size line whose row count is
  // not a number leaves the new ColCount; a size beyond the bounds above refuses before either.
  Status LoadCells(CellStream& stream);

  bool operator==(const TCellTable& other) const;

  // Visits every non-empty cell in stream order (row by row, column by column): f(col, row, text).
  template <typename F>
  void ForEachCell(F&& f) const {
    Normalize();
    for (const Entry& e : index_) f(e.col, e.row, TextOf(e));
  }

  // Number of non-empty cells.
  std::size_t StoredCells() const {
    Normalize();
    return index_.size();
  }

 private:
  // One stored text: its place in the arena. Entries are ordered by (row, col), the stream's
  // order, unless `unsorted_` says that a write came out of order; reads sort them first.
  struct Entry {
    std::int32_t row, col;
    std::uint32_t offset, length;  // length 0: the cell was emptied (only while unsorted)
  };
  static bool Before(const Entry& a, std::int32_t row, std::int32_t col) {
    return a.row < row || (a.row == row && a.col < col);
  }
  void Normalize() const;  // sorts, keeps the last write per cell, drops emptied cells
  const Entry* Find(std::int32_t col, std::int32_t row) const;
  void Store(std::int32_t col, std::int32_t row, std::string_view text);
  std::string_view TextOf(const Entry& e) const {
    return std::string_view(arena_).substr(e.offset, e.length);
  }
  void Trim();
  // The lines of a cell stream (LoadCells): the size line, a "cw" width line, and a cell line,
  // which sets `ended` when the line is none (the load ends there without error).
  Status LoadSizeLine(std::string_view line);
  Status LoadWidthLine(std::string_view line);
  Status LoadCellLine(std::string_view line, bool& ended);

  std::int32_t cols_ = 1;
  std::int32_t rows_ = 1;
  std::vector<std::int32_t> widths_ = std::vector<std::int32_t>(1, kDefaultWidth);
  // Writes in stream order (what LoadCells and the readers do) append; anything else marks the
  // index unsorted, and the next read puts it in order in O(n log n). Tables are used from one
  // thread only, so the lazy ordering behind the const reads needs no lock.
  mutable std::vector<Entry> index_;
  mutable std::string arena_;
  mutable bool unsorted_ = false;
};

// Strict decimal conversion of the stream format: optional "-", digits, within int32.
Result<std::int32_t> StrToInt(std::string_view text);

}  // namespace rw
