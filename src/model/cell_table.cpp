/*
 * Implements TCellTable's sparse store and its text stream format. Every write goes through Store,
 * which appends the text to one arena and a (row, col, offset, length) entry to index_. A write
 * out of (row, col) order only sets unsorted_. Every read path (Find, SaveCells, operator==, Trim,
 * ForEachCell) first calls Normalize, which sorts, keeps the last write per cell and drops emptied
 * ones. LoadCells reads the stream one CR-ended line at a time: an optional size line, then width
 * and cell lines until a line that is neither. SaveCells writes the same format back in index
 * order.
 */
#include "model/cell_table.h"

#include <algorithm>
#include <limits>

#include "common/terminal_text.h"

namespace rw {
namespace {

// A stream line ends with a CR plus one following byte; inside cell texts, CR and LF are saved as
// Tab and BS (see SaveCells and LoadCellLine).
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kTab = '\t';
constexpr char kBS = '\b';

Error ConversionError(std::string_view text) {
  return MakeError(ErrorCode::Conversion, "'" + EchoedInput(text) + "' is not a valid integer value");
}

// One line: bytes up to a CR (not included); the byte after the CR is taken too, whatever it is.
std::string_view ReadLine(CellStream& s) {
  const std::size_t start = s.pos;
  const std::size_t cr = s.data.find(kCR, start);
  if (cr == std::string::npos) {
    s.pos = s.data.size();
    return std::string_view(s.data).substr(start);
  }
  // For example, with data "3,2\r\n1,1,a" and start 0, cr is 3, so the line is "3,2" and pos
  // becomes 5; a CR as the very last byte clamps pos to the size, so exhausted() turns true.
  s.pos = std::min(cr + 2, s.data.size());
  return std::string_view(s.data).substr(start, cr - start);
}

}  // namespace

// Rejects an empty text, a lone "-", a "+", spaces and any other non-digit; "-2147483648" passes,
// "2147483648" fails.
Result<std::int32_t> StrToInt(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == text.size()) return ConversionError(text);
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return ConversionError(text);
    // value is int64 and the check below keeps it at most INT32_MAX + 1, so however many digits
    // follow it cannot overflow; "99999999999" fails at its tenth digit.
    value = value * 10 + (c - '0');
    // The bound allows one past INT32_MAX so that "-2147483648" can be read; the positive
    // 2147483648 is refused after the sign is applied.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1)
      return ConversionError(text);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
    return ConversionError(text);
  }
  return static_cast<std::int32_t>(value);
}

void TCellTable::ColCount(std::int32_t n) {
  const std::int32_t old = cols_;
  // New columns get kDefaultWidth; when shrinking, resize drops the extra widths and Trim erases
  // cells at col >= cols_.
  cols_ = std::max<std::int32_t>(n, 1);
  widths_.resize(static_cast<std::size_t>(cols_), kDefaultWidth);
  if (cols_ < old) Trim();
}

void TCellTable::RowCount(std::int32_t n) {
  const std::int32_t old = rows_;
  rows_ = std::max<std::int32_t>(n, 1);
  // Only shrinking has work to do; growing needs none, since empty cells are never stored.
  if (rows_ < old) Trim();
}

void TCellTable::Normalize() const {
  if (!unsorted_) return;
  unsorted_ = false;
  // Stable: of several writes to one cell the last one stays.
  std::stable_sort(index_.begin(), index_.end(),
                   [](const Entry& a, const Entry& b) { return Before(a, b.row, b.col); });
  std::size_t live = 0, liveBytes = 0;
  // An entry is kept only if it is the last of its run of equal (row, col) and its length is not
  // 0; entries (0,1,"a"), (0,1,""), (0,2,"b") leave just (0,2,"b").
  for (std::size_t i = 0; i < index_.size(); ++i) {
    if (i + 1 < index_.size() && index_[i + 1].row == index_[i].row && index_[i + 1].col == index_[i].col)
      continue;
    if (index_[i].length == 0) continue;
    liveBytes += index_[i].length;
    index_[live++] = index_[i];
  }
  index_.resize(live);
  // Overwritten texts stay behind in the arena; rebuild it once they outweigh the live ones.
  if (arena_.size() > 2 * liveBytes + 4096) {
    // For example, 1000 live bytes in a 7000-byte arena (more than 2*1000+4096 = 6096) trigger a
    // repack; the offsets are rewritten in index order.
    std::string packed;
    packed.reserve(liveBytes);
    for (Entry& e : index_) {
      const std::size_t at = packed.size();
      packed.append(arena_, e.offset, e.length);
      e.offset = static_cast<std::uint32_t>(at);
    }
    arena_ = std::move(packed);
  }
}

const TCellTable::Entry* TCellTable::Find(std::int32_t col, std::int32_t row) const {
  Normalize();
  // A binary search, valid only because Normalize has put index_ in (row, col) order; the key pair
  // holds row first, matching Before.
  const auto it = std::lower_bound(index_.begin(), index_.end(), std::pair{row, col},
                                   [](const Entry& e, const std::pair<std::int32_t, std::int32_t>& k) {
                                     return Before(e, k.first, k.second);
                                   });
  if (it == index_.end() || it->row != row || it->col != col) return nullptr;
  return &*it;
}

void TCellTable::Trim() {
  // Normalizing first removes emptied and overwritten entries, and erase_if keeps the order of
  // what remains, so index_ stays sorted; the arena bytes of erased cells stay until a later
  // repack.
  Normalize();
  std::erase_if(index_, [this](const Entry& e) { return e.row >= rows_ || e.col >= cols_; });
}

std::string TCellTable::GetCell(std::int32_t col, std::int32_t row) const {
  return std::string(CellView(col, row));
}

std::string_view TCellTable::CellView(std::int32_t col, std::int32_t row) const {
  const Entry* e = Find(col, row);
  // A cell that was never written, was emptied, or lies outside the table yields an empty view.
  return e ? TextOf(*e) : std::string_view();
}

void TCellTable::SetCell(std::int32_t col, std::int32_t row, std::string text) {
  // Store copies the text into the arena, so the string is not kept.
  Store(col, row, text);
}

void TCellTable::Store(std::int32_t col, std::int32_t row, std::string_view text) {
  // Writes outside the rectangle, negative indices included, are dropped without notice.
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  // A write is in order only if its key comes strictly after the last entry; a second write to the
  // last cell, or to any earlier cell, is out of order.
  const bool inOrder = !unsorted_ && (index_.empty() || Before(index_.back(), row, col));
  if (inOrder && text.empty()) return;  // nothing stored there yet
  // Texts come from a stream bounded by a file's size; a table beyond 4 GiB of text is refused
  // cell by cell rather than wrapping an offset.
  if (arena_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) return;
  const auto offset = static_cast<std::uint32_t>(arena_.size());
  arena_ += text;
  // An empty text written out of order still gets an entry, with length 0; that entry hides the
  // cell's earlier text until Normalize drops both.
  index_.push_back(Entry{row, col, offset, static_cast<std::uint32_t>(text.size())});
  if (!inOrder) unsorted_ = true;
}

void TCellTable::ClearCells() {
  index_.clear();
  arena_.clear();
  unsorted_ = false;
}

bool TCellTable::operator==(const TCellTable& other) const {
  // Sizes and widths must match exactly; cells are compared by key and text after both sides are
  // normalized, so arena layouts and write histories may differ.
  if (cols_ != other.cols_ || rows_ != other.rows_ || widths_ != other.widths_) return false;
  Normalize();
  other.Normalize();
  if (index_.size() != other.index_.size()) return false;
  for (std::size_t i = 0; i < index_.size(); ++i) {
    const Entry& a = index_[i];
    const Entry& b = other.index_[i];
    if (a.row != b.row || a.col != b.col || TextOf(a) != other.TextOf(b)) return false;
  }
  return true;
}

std::int32_t TCellTable::ColWidths(std::int32_t col) const {
  if (col < 0 || col >= cols_) return 0;
  return widths_[static_cast<std::size_t>(col)];
}

Status TCellTable::ColWidths(std::int32_t col, std::int32_t width) {
  if (col < 0 || col >= cols_) {
    return MakeError(ErrorCode::Index, "Column index " + std::to_string(col) + " out of bounds");
  }
  widths_[static_cast<std::size_t>(col)] = width;
  return Status::Ok();
}

void TCellTable::SaveCells(std::string& out) const {
  // The output is "cols,rows", then one "cw col,width" line per column, then one "col,row,text"
  // line per stored cell in (row, col) order, each line ended by CRLF.
  out += std::to_string(cols_);
  out += ',';
  out += std::to_string(rows_);
  out += "\r\n";
  for (std::int32_t c = 0; c < cols_; ++c) {
    out += "cw ";
    out += std::to_string(c);
    out += ',';
    out += std::to_string(widths_[static_cast<std::size_t>(c)]);
    out += "\r\n";
  }
  Normalize();
  for (const Entry& e : index_) {
    const std::string_view text = TextOf(e);
    out += std::to_string(e.col);
    out += ',';
    out += std::to_string(e.row);
    out += ',';
    // Only a text holding a CR is rewritten: each CR becomes Tab and each LF becomes BS, so no
    // line end appears inside a cell line; "a\r\nb" is saved as "a\t\bb".
    if (text.find(kCR) != std::string_view::npos) {
      for (char ch : text) out += ch == kCR ? kTab : ch == kLF ? kBS : ch;
    } else {
      out += text;
    }
    out += "\r\n";
  }
}

Status TCellTable::LoadSizeLine(std::string_view line) {
  // Without a comma the row text is empty, and its conversion fails after the column count has
  // been set.
  const auto comma = line.find(',');
  const std::string_view colText = line.substr(0, comma);
  const std::string_view rowText =
      comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  auto cols = StrToInt(colText);
  if (!cols) return cols.error();
  const Error tooLarge =
      MakeError(ErrorCode::Conversion, "'" + EchoedInput(line) + "' is not a valid table size");
  // Counts below 1 are checked as 1, as ColCount and RowCount will set them; "1000,1001" asks for
  // 1,001,000 cells, above kMaxCells, and is refused with nothing changed.
  const std::int64_t c = std::max<std::int64_t>(*cols, 1);
  if (c > kMaxCount) return tooLarge;
  // The column count is set before the row count is converted: a bad row count leaves it.
  auto rows = StrToInt(rowText);
  if (rows) {
    const std::int64_t r = std::max<std::int64_t>(*rows, 1);
    if (r > kMaxCount || c * r > kMaxCells) return tooLarge;
  }
  ColCount(*cols);
  if (!rows) return rows.error();
  RowCount(*rows);
  return Status::Ok();
}

Status TCellTable::LoadWidthLine(std::string_view line) {
  // The first three bytes are skipped unchecked as "cw "; "cw 2,80" sets column 2 to width 80, and
  // a column outside the table returns ColWidths' index error.
  const std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view();
  const auto comma = rest.find(',');
  auto col = StrToInt(rest.substr(0, comma));
  if (!col) return col.error();
  auto width = StrToInt(comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1));
  if (!width) return width.error();
  return ColWidths(*col, *width);
}

Status TCellTable::LoadCellLine(std::string_view line, bool& ended) {
  const auto c1 = line.find(',');
  const std::string_view colText = c1 == std::string_view::npos ? std::string_view() : line.substr(0, c1);
  // A line without a first comma, or with an empty column, is not a cell line; ended tells
  // LoadCells to stop here.
  if (colText.empty()) {
    ended = true;
    return Status::Ok();
  }
  auto col = StrToInt(colText);
  if (!col) return col.error();
  const std::string_view afterCol = line.substr(c1 + 1);
  const auto c2 = afterCol.find(',');
  const std::string_view rowText = c2 == std::string_view::npos ? std::string_view() : afterCol.substr(0, c2);
  // Likewise a missing second comma or an empty row ends the load; "3,4" alone ends it, while
  // "3,4," stores an empty text, which clears that cell.
  if (rowText.empty()) {
    ended = true;
    return Status::Ok();
  }
  auto row = StrToInt(rowText);
  if (!row) return row.error();
  std::string_view text = afterCol.substr(c2 + 1);
  std::string restored;  // only for the rare text with a BS in it
  // Undoes SaveCells' encoding only when a BS is present: every Tab becomes CR and every BS
  // becomes LF.
  if (text.find(kBS) != std::string_view::npos) {
    restored.assign(text);
    for (char& ch : restored) {
      if (ch == kTab)
        ch = kCR;
      else if (ch == kBS)
        ch = kLF;
    }
    text = restored;
  }
  // Only the text before the first CR is stored, so a restored multi-line text keeps just its
  // first line.
  if (const auto cr = text.find(kCR); cr != std::string_view::npos) text = text.substr(0, cr);
  Store(*col, *row, text);  // a cell outside the rectangle is skipped
  return Status::Ok();
}

Status TCellTable::LoadCells(CellStream& stream) {
  // Errors carry the offset of the failing line within the stream.
  auto at = [](Error e, std::size_t lineStart) -> Status {
    e.offset = static_cast<std::int64_t>(lineStart);
    return e;
  };
  // The first line, if it is not empty, must be a size line; an empty first line leaves the size
  // as it was.
  if (!stream.exhausted()) {
    const std::size_t lineStart = stream.pos;
    const std::string_view line = ReadLine(stream);
    if (!line.empty()) {
      if (Status st = LoadSizeLine(line); !st) return at(st.error(), lineStart);
    }
  }
  while (!stream.exhausted()) {
    const std::size_t lineStart = stream.pos;
    const std::string_view line = ReadLine(stream);
    bool ended = false;
    // Any line starting with "cw" is read as a width line; every other line goes to LoadCellLine.
    Status st = line.substr(0, 2) == "cw" ? LoadWidthLine(line) : LoadCellLine(line, ended);
    if (!st) return at(st.error(), lineStart);
    if (ended) {
      // Rewinds to the unconsumed line so the next reader of the stream, such as another table's
      // LoadCells, starts on it.
      stream.pos = lineStart;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

}  // namespace rw
