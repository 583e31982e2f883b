/*
 * Reads, checks, edits and writes TDB database files held as bytes. ParseTdb checks the file
 * header, reads the directory through FeReader and cuts the file into table blocks at the sorted
 * block starts; ReadTable copies each block's records and tail into a TdbTable, then rebuilds its
 * free list and picks the byte order of its text heap. The Get and Set functions read and change
 * record fields bit by bit through ReadBits and WriteBits. TdbHeapWriter builds a new text heap
 * whose offsets SetTextSlot stores in records. WriteTdb lays the tables back to back in vector
 * order and computes every CRC afresh from the bytes it writes.
 */
#include "gamedata/tdb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace rw {
namespace {

// Fixed sizes in bytes: the file header, one directory entry, one table header, one field
// definition and the CRC trailer after the last table.
constexpr std::uint64_t kFileHeaderSize = 24;
constexpr std::uint64_t kDirEntrySize = 8;
constexpr std::uint64_t kTableHeaderSize = 40;
constexpr std::uint64_t kFieldDefSize = 16;
constexpr std::uint64_t kTrailerSize = 4;

// Where each value lies, for reading and writing alike. The file header: the magic "DB" 00 08,
// the endian flag, the declared size, the table count and the CRC of the bytes before it.
namespace file_at {
constexpr std::size_t kEndian = 0x04, kSize = 0x08, kTableCount = 0x10, kCrc = 0x14;
}
// A directory entry: the table's name and its block's offset behind the directory.
namespace dir_at {
constexpr std::size_t kName = 0x00, kOffset = 0x04;
}
// A table's header: the CRC chain, then the header's values, then the CRC of those values.
namespace table_at {
constexpr std::size_t kChainCrc = 0x00, kFlags = 0x04, kRecordSize = 0x08, kRecordBits = 0x0C, kWord10 = 0x10,
                      kCapacity = 0x14, kRecordCount = 0x16, kDeletedCount = 0x18, kFirstDeleted = 0x1A,
                      kFieldCount = 0x1C, kIndexCount = 0x1D, kHeaderCrc = 0x24;
// The header CRC covers 0x04..0x23, 32 bytes, so neither the chain CRC at 0x00 nor the header CRC
// itself is part of it.
constexpr std::size_t kCrcFrom = kFlags, kCrcLength = kHeaderCrc - kFlags;
}  // namespace table_at
// A field definition.
namespace field_at {
constexpr std::size_t kType = 0x00, kBitOffset = 0x04, kName = 0x08, kBitWidth = 0x0C;
}

// Table for a CRC that runs most significant bit first: each entry is one byte shifted through
// eight steps of polynomial division by 0x04C11DB7.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
    t[i] = c;
  }
  return t;
}

// Reads values in the file's byte order.
class FeReader {
 public:
  // Every getter returns nothing when the value does not lie wholly inside the data, so callers
  // either check the result or check the range beforehand.
  FeReader(ByteSpan data, TdbEndian e) : r_(data), e_(e) {}
  std::optional<std::uint32_t> U32(std::uint64_t o) const {
    return e_ == TdbEndian::Little ? r_.U32LeAt(o) : r_.U32BeAt(o);
  }
  std::optional<std::uint16_t> U16(std::uint64_t o) const {
    return e_ == TdbEndian::Little ? r_.U16LeAt(o) : r_.U16BeAt(o);
  }
  std::optional<std::uint8_t> U8(std::uint64_t o) const { return r_.U8At(o); }
  // A four-character name: the value's least significant byte is the first character.
  std::optional<std::string> Name(std::uint64_t o) const {
    auto s = r_.SpanAt(o, 4);
    if (!s) return std::nullopt;
    std::string n = ToString(*s);
    if (e_ == TdbEndian::Big) std::reverse(n.begin(), n.end());
    return n;
  }
  std::optional<ByteSpan> Span(std::uint64_t o, std::uint64_t n) const { return r_.SpanAt(o, n); }

 private:
  ByteReader r_;
  TdbEndian e_;
};

// Writes without a bounds check: the caller must have sized `b` to hold o+4 bytes, as WriteTdb
// does with WrittenSize.
void PutU32(Bytes& b, std::size_t o, std::uint32_t v, TdbEndian e) {
  for (int i = 0; i < 4; ++i) {
    const int shift = e == TdbEndian::Little ? 8 * i : 8 * (3 - i);
    b[o + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> shift);
  }
}
// Same byte order rule as PutU32, for two bytes; the caller guarantees that o+1 is inside `b`.
void PutU16(Bytes& b, std::size_t o, std::uint16_t v, TdbEndian e) {
  const auto lo = static_cast<std::uint8_t>(v & 0xFF), hi = static_cast<std::uint8_t>(v >> 8);
  b[o] = e == TdbEndian::Little ? lo : hi;
  b[o + 1] = e == TdbEndian::Little ? hi : lo;
}
// Inverse of FeReader::Name: the first character goes to the least significant byte. Needs at
// least four characters, which WrittenSize checks before any write.
void PutName(Bytes& b, std::size_t o, const std::string& name, TdbEndian e) {
  for (std::size_t i = 0; i < 4; ++i)
    b[o + (e == TdbEndian::Little ? i : 3 - i)] = static_cast<std::uint8_t>(name[i]);
}

// The 32-bit value of a name, by which field definitions are sorted.
std::uint32_t NameValue(const std::string& n) {
  // The first character is the least significant byte, so the fourth character weighs most in the
  // sort; a name shorter than four leaves the high bytes zero.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < n.size(); ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(n[i])) << (8 * i);
  return v;
}

// True when the field's bits, counted by RecordBits for its type and width, end within the record.
// Offsets and sizes are widened to 64 bits first, so large values cannot wrap.
bool FieldFits(const TdbField& f, std::uint32_t recordSize) {
  return static_cast<std::uint64_t>(f.bitOffset) + RecordBits(f.type, f.bitWidth) <=
         static_cast<std::uint64_t>(recordSize) * 8;
}

// Text slot value meaning "no text": readers return an empty string and do not look in the heap.
constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

std::string Num(std::uint64_t v) {
  return std::to_string(v);
}

// Marks the deleted slots from the table's free list: a chain from header +1A through each
// deleted slot's first 16 bits to FFFF. A list that leaves the records, repeats a slot or runs
// longer than the count at +18 is broken: it is reported and no slot is taken as deleted, so a
// damaged list can neither loop nor hide live records.
void ReadFreeList(TdbTable& t, TdbEndian e) {
  // Both the head and the count say the list is empty: `deleted` stays empty and IsDeleted has
  // nothing to mark.
  if (t.firstDeleted == 0xFFFF && t.deletedCount == 0) return;
  std::vector<bool> marks(t.recordCount, false);
  std::uint32_t cur = t.firstDeleted, steps = 0;
  std::string problem;
  // Each step is checked before it is taken, in this order: a slot past recordCount, a slot
  // already visited, more steps than the header counts. So the walk ends after at most
  // deletedCount steps.
  while (cur != 0xFFFF) {
    if (cur >= t.recordCount) {
      problem = "its free list names slot " + Num(cur) + ", past the record count " + Num(t.recordCount);
    } else if (marks[cur]) {
      problem = "its free list comes back to slot " + Num(cur) + " (a loop)";
    } else if (steps >= t.deletedCount) {
      problem = "its free list runs past the " + Num(t.deletedCount) + " deleted slots its header counts";
    }
    if (!problem.empty()) break;
    marks[cur] = true;
    ++steps;
    const auto rec = t.Record(cur);
    // The link is the slot's first 16 bits in the file's bit order; 0xFFFF ends the chain.
    const auto link = rec ? ReadBits(*rec, e, 0, 16) : std::nullopt;
    if (!link) {
      problem = "its deleted slot " + Num(cur) + " is too short to hold the free list's link";
      break;
    }
    cur = *link;
  }
  if (!problem.empty()) {
    t.freeListProblem = problem + "; every record is read as live";
    return;
  }
  // A list that ends early still names slots that were deleted: keep them, and say so.
  if (steps != t.deletedCount) {
    t.freeListProblem =
        "its free list holds " + Num(steps) + " slots, its header counts " + Num(t.deletedCount);
  }
  // With steps 0, for example a head of 0xFFFF with a count of 3, nothing is marked and only the
  // mismatch note is kept.
  if (steps > 0) t.deleted = std::move(marks);
}

// One tree entry: internal node (its number) or leaf (its character).
struct TreeChild {
  bool leaf;
  std::uint8_t value;
};

// Node n's two entries sit at 4n (bit 0) and 4n+2 (bit 1), two bytes each. A zero first byte marks
// a leaf whose character is the second byte; otherwise the first byte is the child node's number.
// For example, node 3 with bit 1 reads bytes 14 and 15. `swapped` reverses the two bytes.
std::optional<TreeChild> ChildAt(ByteSpan heap, std::uint32_t node, std::uint32_t bit, bool swapped) {
  const std::uint64_t at64 = 4ull * node + 2ull * bit;
  if (at64 + 2 > heap.size()) return std::nullopt;
  const auto at = static_cast<std::size_t>(at64);
  const std::uint8_t first = swapped ? heap[at + 1] : heap[at];
  const std::uint8_t second = swapped ? heap[at] : heap[at + 1];
  if (first == 0) return TreeChild{true, second};
  return TreeChild{false, first};
}

// The bytes the Huffman tree takes at the heap's start: 4 x (highest node reached + 1). Every
// reachable node's pair must lie inside the heap.
Result<std::uint32_t> TreeBytes(ByteSpan heap, bool swapped) {
  // Depth-first walk from node 0. Node numbers are bytes, so `seen` bounds the walk to 256 nodes
  // and a tree that points back to a node cannot loop.
  std::array<bool, 256> seen{};
  std::vector<std::uint8_t> todo = {0};
  seen[0] = true;
  std::uint32_t highest = 0;
  while (!todo.empty()) {
    const std::uint8_t node = todo.back();
    todo.pop_back();
    highest = std::max<std::uint32_t>(highest, node);
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
      const auto c = ChildAt(heap, node, bit, swapped);
      if (!c) {
        return MakeError(ErrorCode::Invalid, "Huffman tree node " + Num(node) + " lies outside the heap of " +
                                                 Num(heap.size()) + " bytes");
      }
      if (!c->leaf && !seen[c->value]) {
        seen[c->value] = true;
        todo.push_back(c->value);
      }
    }
  }
  // If the highest node reached is 5, the tree takes 4 x 6 = 24 bytes, and texts may start only at
  // offset 24 or later.
  return 4 * (highest + 1);
}

struct DecodedText {
  std::string text;
  std::uint64_t end = 0;  // heap offset after the entry
};

// Decodes the text whose length prefix sits at `offset` in the heap. Returns the text and the
// offset just past its bytes, which LayoutScore compares with the next text's start.
Result<DecodedText> DecodeHeapText(ByteSpan heap, bool huffman, const TdbHeapLayout& layout,
                                   std::uint32_t treeBytes, std::uint32_t type, std::uint32_t offset) {
  const auto bad = [&](const std::string& what) { return MakeError(ErrorCode::Invalid, what, offset); };
  // Offsets below treeBytes would read tree entries as text.
  if (offset < treeBytes) {
    return bad("text offset " + Num(offset) + " lies inside the Huffman tree (" + Num(treeBytes) + " bytes)");
  }
  const std::uint32_t lenSize = type == kTdbVarText8 ? 1 : 2;
  if (static_cast<std::uint64_t>(offset) + lenSize > heap.size()) {
    return bad("text offset " + Num(offset) + " lies outside the heap of " + Num(heap.size()) + " bytes");
  }
  // The length is one byte for kTdbVarText8 and two bytes otherwise, in the order `layout` gives.
  // With Huffman codes it counts characters, not bytes.
  std::uint32_t n = heap[offset];
  if (lenSize == 2) {
    n = layout.lengthBigEndian ? (n << 8 | heap[offset + 1]) : (n | std::uint32_t{heap[offset + 1]} << 8);
  }
  const std::uint64_t body = std::uint64_t{offset} + lenSize;
  DecodedText d;
  // Plain text: exactly n bytes follow the prefix.
  if (!huffman) {
    if (body + n > heap.size()) {
      return bad("text at " + Num(offset) + " of " + Num(n) + " bytes runs past the heap of " +
                 Num(heap.size()) + " bytes");
    }
    d.text.assign(reinterpret_cast<const char*>(heap.data() + body), n);
    d.end = body + n;
    return d;
  }
  d.text.reserve(n);
  // Codes are read most significant bit first within each byte, starting at the byte after the
  // length prefix.
  std::uint64_t bit = body * 8;
  const std::uint64_t limit = heap.size() * 8ull;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t node = 0;
    while (true) {  // each step takes one bit, so the codes' end bounds the walk
      if (bit >= limit) {
        return bad("codes of the text at " + Num(offset) + " run past the heap of " + Num(heap.size()) +
                   " bytes");
      }
      const std::uint32_t b = (heap[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8)) & 1u;
      ++bit;
      const auto c = ChildAt(heap, node, b, layout.treeSwapped);
      if (!c) return bad("Huffman tree node " + Num(node) + " lies outside the heap");
      if (c->leaf) {
        d.text.push_back(static_cast<char>(c->value));
        break;
      }
      node = c->value;
    }
  }
  // The codes take floor(bits / 8) + 1 bytes: a text ending on a byte boundary has a zero byte after it.
  d.end = body + (bit - body * 8) / 8 + 1;
  return d;
}

// How well a heap layout explains a table's texts: the texts of the live records, in heap
// order, must start at the tree's end, each end where the next begins and the last at the
// bytes in use (+10). Returns the number of those links that hold and whether all do.
std::pair<std::uint64_t, bool> LayoutScore(const TdbTable& t, ByteSpan heap, const TdbHeapLayout& layout,
                                           TdbEndian e) {
  const bool huffman = (t.flags & kTdbFlagHuffman) != 0;
  std::uint32_t treeBytes = 0;
  if (huffman) {
    const auto tb = TreeBytes(heap, layout.treeSwapped);
    if (!tb) return {0, false};
    treeBytes = *tb;
  }
  // Each entry is (start, end) of one decoded text. Texts that fail to decode only clear allRead.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  bool allRead = true;
  for (std::uint32_t r = 0; r < t.recordCount; ++r) {
    if (t.IsDeleted(r)) continue;
    const auto rec = t.Record(r);
    // A live record lying outside the stored record bytes ends the scan; the records before it
    // still count.
    if (!rec) break;
    for (const TdbField& f : t.fields) {
      if (!IsVarText(f.type)) continue;
      const auto slot = ReadBits(*rec, e, f.bitOffset, 32);
      if (!slot || *slot == kNoText) continue;
      const auto d = DecodeHeapText(heap, huffman, layout, treeBytes, f.type, *slot);
      if (!d) {
        allRead = false;
        continue;
      }
      spans.emplace_back(*slot, d->end);
    }
  }
  if (spans.empty()) return {0, allRead};
  std::sort(spans.begin(), spans.end());
  // Up to spans.size() + 1 links can hold. For 3 texts that is 4: the first start equal to
  // treeBytes, two neighbour links, and the last end equal to word10.
  std::uint64_t good = spans.front().first == treeBytes ? 1 : 0;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) good += spans[i].second == spans[i + 1].first;
  good += spans.back().second == t.word10;
  return {good, allRead && good == spans.size() + 1};
}

// Big-endian files keep lengths and tree entries big-endian. For a little-endian heap the
// order of the two-byte length and of the tree entries is unknown: the file's own order is
// tried first, then the big-endian one and the two mixes; the first layout under which the
// texts chain wins, else the one that explains most of them.
TdbHeapLayout ChooseHeapLayout(const TdbTable& t, TdbEndian e) {
  // For a table without a heap, or in a big-endian file, the default layout is used without trying
  // any.
  if (e == TdbEndian::Big || !t.HasHeap()) return TdbHeapLayout{};
  const bool huffman = (t.flags & kTdbFlagHuffman) != 0;
  const bool twoByteLengths = std::any_of(t.fields.begin(), t.fields.end(),
                                          [](const TdbField& f) { return f.type == kTdbVarText16; });
  // With no tree and only one-byte lengths, no choice changes how any text reads.
  if (!huffman && !twoByteLengths) return TdbHeapLayout{false, false};
  const TdbHeapLayout candidates[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  TdbHeapLayout best = candidates[0];
  std::uint64_t bestScore = 0;
  // The candidates are tried in the listed order. Because a score must be strictly higher to
  // replace the best, ties go to the earlier candidate, and if every score is 0 the first
  // candidate is kept.
  for (const TdbHeapLayout& c : candidates) {
    const auto [score, whole] = LayoutScore(t, t.tail, c, e);
    if (whole) return c;
    if (score > bestScore) {
      best = c;
      bestScore = score;
    }
  }
  return best;
}

// Error for a parse failure: the message gets the "TDB file: " prefix, and `at` is the file offset
// it points to.
Error Bad(ErrorCode code, const std::string& what, std::uint64_t at) {
  return MakeError(code, "TDB file: " + what, static_cast<std::int64_t>(at));
}

}  // namespace

// Starts from all ones and applies no final inversion, so empty input yields 0xFFFFFFFF. The table
// is built on the first call.
std::uint32_t Crc32Mpeg2(ByteSpan data) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : data) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
  return crc;
}

// Linear search that returns the first field with that name, or null.
const TdbField* TdbTable::FindField(std::string_view fieldName) const {
  for (const TdbField& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

// Counts the marks that ReadFreeList or MarkDeleted set. This can differ from deletedCount when
// the free list is broken or short.
std::uint32_t TdbTable::DeletedSlotCount() const {
  return static_cast<std::uint32_t>(std::count(deleted.begin(), deleted.end(), true));
}

std::uint64_t TdbTable::ExpectedRecordBytes() const {
  // With capacity 100, 40 records and 12-byte records, this is 1200 bytes, or 480 when the
  // non-allocated flag is set.
  const std::uint64_t slots = (flags & kTdbFlagNonAllocated) ? recordCount : capacity;
  return slots * recordSize;
}

// Nothing is returned for r at or past recordCount, or when RangeOk rejects the slice of the
// stored record bytes. The start is computed in 64 bits.
std::optional<std::span<const std::uint8_t>> TdbTable::Record(std::uint32_t r) const {
  if (r >= recordCount) return std::nullopt;
  const std::uint64_t start = static_cast<std::uint64_t>(r) * recordSize;
  if (!RangeOk(records.size(), start, recordSize)) return std::nullopt;
  return std::span<const std::uint8_t>(records).subspan(static_cast<std::size_t>(start), recordSize);
}

// Writable twin of the const Record, with the same checks. The span points into `records` and is
// valid only until `records` is resized.
std::optional<std::span<std::uint8_t>> TdbTable::Record(std::uint32_t r) {
  if (r >= recordCount) return std::nullopt;
  const std::uint64_t start = static_cast<std::uint64_t>(r) * recordSize;
  if (!RangeOk(records.size(), start, recordSize)) return std::nullopt;
  return std::span<std::uint8_t>(records).subspan(static_cast<std::size_t>(start), recordSize);
}

// Returns the first table with that name. Parsing does not reject repeated names, so a later table
// with the same name is never found here.
const TdbTable* TdbDatabase::FindTable(std::string_view tableName) const {
  for (const TdbTable& t : tables) {
    if (t.name == tableName) return &t;
  }
  return nullptr;
}

TdbTable* TdbDatabase::FindTable(std::string_view tableName) {
  for (TdbTable& t : tables) {
    if (t.name == tableName) return &t;
  }
  return nullptr;
}

namespace {

// A directory entry: the table's name and where its block starts in the file.
struct DirEntry {
  std::string name;
  std::uint64_t start;
};

// The directory of `count` tables, each block's header inside the file (before `limit`) and no
// two blocks at the same offset; `starts` receives the blocks' starts, sorted.
Result<std::vector<DirEntry>> ReadDirectory(const FeReader& in, std::uint64_t count, std::uint64_t dirEnd,
                                            std::uint64_t limit, std::vector<std::uint64_t>& starts) {
  std::vector<DirEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));  // bounded by the file's size (checked before)
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = kFileHeaderSize + kDirEntrySize * i;
    // Directory offsets count from the end of the directory. With 3 tables, dirEnd is 24 + 24 =
    // 48, so offset 0 means a block at 48. The U32 reads are in range because ParseTdb checked
    // that the directory fits.
    const std::uint64_t start = dirEnd + *in.U32(at + dir_at::kOffset);
    // Each block needs its whole 40-byte header before the limit, so ReadTable can read its header
    // values without checking each one.
    if (start + kTableHeaderSize > limit) return Bad(ErrorCode::Truncated, "table block beyond the file", at);
    entries.push_back({*in.Name(at + dir_at::kName), start});
  }
  // Blocks run back to back; a block ends where the next one (by position) starts. Two tables
  // cannot share a block, which also keeps the total copied bytes within the file's size.
  starts.reserve(entries.size());
  for (const DirEntry& e : entries) starts.push_back(e.start);
  std::sort(starts.begin(), starts.end());
  if (std::adjacent_find(starts.begin(), starts.end()) != starts.end()) {
    return Bad(ErrorCode::Invalid, "two tables at the same offset", kFileHeaderSize);
  }
  return entries;
}

// The table whose block runs from `h` to `blockEnd`: header, field definitions, records and
// the tail (free list, text heap).
Result<TdbTable> ReadTable(const FeReader& in, TdbEndian endian, const DirEntry& e, std::uint64_t blockEnd) {
  // `blockEnd` is the next block's start or the limit, so the tail takes every byte up to it.
  const std::uint64_t h = e.start;
  TdbTable t;
  t.name = e.name;
  t.flags = *in.U32(h + table_at::kFlags);
  t.recordSize = *in.U32(h + table_at::kRecordSize);
  t.word10 = *in.U32(h + table_at::kWord10);
  t.capacity = *in.U16(h + table_at::kCapacity);
  t.recordCount = *in.U16(h + table_at::kRecordCount);
  t.deletedCount = *in.U16(h + table_at::kDeletedCount);
  t.firstDeleted = *in.U16(h + table_at::kFirstDeleted);
  // A table holds no more records than its bytes: an allocated table's records sit in its
  // slots, and a record takes at least one byte. Readers loop over the count they are given.
  if (!(t.flags & kTdbFlagNonAllocated) && t.recordCount > t.capacity)
    return Bad(ErrorCode::Invalid, "more records in " + t.name + " than its slots",
               h + table_at::kRecordCount);
  // A nonzero count with zero-byte records would give no room to bound the count.
  if (t.recordSize == 0 && t.recordCount > 0)
    return Bad(ErrorCode::Invalid, "records of " + t.name + " have no bytes", h + table_at::kRecordSize);
  const std::uint64_t fieldCount = *in.U8(h + table_at::kFieldCount);
  t.indexCount = *in.U8(h + table_at::kIndexCount);
  const std::uint64_t fieldsAt = h + kTableHeaderSize;
  // The field count is one byte, so the definitions take at most 255 x 16 bytes.
  const std::uint64_t recordsAt = fieldsAt + kFieldDefSize * fieldCount;
  // This also catches a next block that starts inside this header. It keeps recordsAt <= blockEnd,
  // so the subtraction below cannot wrap.
  if (recordsAt > blockEnd) return Bad(ErrorCode::Truncated, "field definitions of " + t.name + " cut", h);
  for (std::uint64_t f = 0; f < fieldCount; ++f) {
    const std::uint64_t at = fieldsAt + kFieldDefSize * f;
    TdbField fd;
    fd.type = *in.U32(at + field_at::kType);
    fd.bitOffset = *in.U32(at + field_at::kBitOffset);
    fd.name = *in.Name(at + field_at::kName);
    fd.bitWidth = *in.U32(at + field_at::kBitWidth);
    // A field reaching past its record would make every read of it fail; the whole file is
    // rejected instead.
    if (!FieldFits(fd, t.recordSize)) {
      return Bad(ErrorCode::Invalid, "field " + fd.name + " of " + t.name + " outside its record", at);
    }
    t.fields.push_back(std::move(fd));
  }
  const std::uint64_t recordBytes = t.ExpectedRecordBytes();
  if (recordBytes > blockEnd - recordsAt) {
    return Bad(ErrorCode::Truncated, "record area of " + t.name + " cut", recordsAt);
  }
  const ByteSpan area = *in.Span(recordsAt, recordBytes);
  t.records.assign(area.begin(), area.end());
  // The tail is whatever the block holds after the record area, including the text heap; it can be
  // empty.
  const ByteSpan tail = *in.Span(recordsAt + recordBytes, blockEnd - recordsAt - recordBytes);
  t.tail.assign(tail.begin(), tail.end());
  // The free list must come first: LayoutScore skips deleted records, whose first bits hold links
  // rather than text slots.
  ReadFreeList(t, endian);
  t.heapLayout = ChooseHeapLayout(t, endian);
  // A tree that reaches outside the tail does not fail the parse. The problem is kept, and GetText
  // reports it for each Huffman text read.
  if (t.flags & kTdbFlagHuffman) {
    if (auto tb = TreeBytes(t.tail, t.heapLayout.treeSwapped)) {
      t.treeBytes = *tb;
    } else {
      t.treeProblem = tb.error().message;
    }
  }
  return t;
}

}  // namespace

Result<TdbDatabase> ParseTdb(ByteSpan file) {
  // The offset given in this error is the file's length.
  if (file.size() < kFileHeaderSize) return Bad(ErrorCode::Truncated, "shorter than its header", file.size());
  if (file[0] != 0x44 || file[1] != 0x42 || file[2] != 0x00 || file[3] != 0x08) {
    return Bad(ErrorCode::Invalid, "does not start with DB 00 08", 0);
  }
  TdbDatabase db;
  // Only 0 and 1 are accepted; FeReader and every later read and write follow this flag.
  if (file[file_at::kEndian] == 0) {
    db.endian = TdbEndian::Little;
  } else if (file[file_at::kEndian] == 1) {
    db.endian = TdbEndian::Big;
  } else {
    return Bad(ErrorCode::Invalid, "unknown endian flag", file_at::kEndian);
  }
  const FeReader in(file, db.endian);
  // The size field normally equals the file's length. Containers and extraction with padding
  // append bytes after the database, so a smaller plausible size wins; a size larger than the
  // file means the file was cut. A value too small to hold even the header says nothing.
  std::uint64_t end = file.size();
  // For a 5000-byte file, a declared size of 4096 sets end to 4096, 6000 is an error, and 10
  // leaves end at 5000.
  if (const std::uint64_t declared = *in.U32(file_at::kSize); declared > end) {
    return Bad(ErrorCode::Truncated,
               "declares " + Num(declared) + " bytes but the file holds " + Num(end) + " (cut short)",
               file_at::kSize);
  } else if (declared >= kFileHeaderSize) {
    end = declared;
  }

  const std::uint64_t count = *in.U32(file_at::kTableCount);
  // The count is 32-bit, so dirEnd stays far below 2^64.
  const std::uint64_t dirEnd = kFileHeaderSize + kDirEntrySize * count;
  if (count > 0 && dirEnd + kTrailerSize > end)
    return Bad(ErrorCode::Truncated, "directory beyond the file", file_at::kTableCount);
  // The last 4 bytes before end are the trailer and belong to no table. A file too small for the
  // directory and trailer (possible only with 0 tables) keeps end.
  const std::uint64_t limit = end >= dirEnd + kTrailerSize ? end - kTrailerSize : end;  // trailer excluded

  std::vector<std::uint64_t> starts;
  auto entries = ReadDirectory(in, count, dirEnd, limit, starts);
  if (!entries) return entries.error();
  db.tables.reserve(entries->size());
  for (const DirEntry& e : *entries) {
    // The first start above this block's start; starts are distinct, so this is the next block by
    // position.
    const auto next = std::upper_bound(starts.begin(), starts.end(), e.start);
    auto table = ReadTable(in, db.endian, e, next == starts.end() ? limit : *next);
    if (!table) return table.error();
    db.tables.push_back(std::move(*table));
  }
  return db;
}

namespace {

// The size of the file `db` makes, after checking that every name, field and record area fits
// the format.
Result<std::uint64_t> WrittenSize(const TdbDatabase& db) {
  // Checks and size in one pass, so WriteTdb can allocate once and write without bounds checks.
  // The table count is capped so that count x 8 fits in 32 bits.
  const std::uint64_t count = db.tables.size();
  if (count > 0xFFFFFFFFull / kDirEntrySize) return MakeError(ErrorCode::TooLarge, "TDB: too many tables");
  // One table with 3 fields, 120 record bytes and 10 tail bytes gives 24 + 8 + 4 + 40 + 48 + 120 +
  // 10 = 254.
  std::uint64_t total = kFileHeaderSize + kDirEntrySize * count + kTrailerSize;
  for (const TdbTable& t : db.tables) {
    if (t.name.size() != 4)
      return MakeError(ErrorCode::Usage, "TDB: table name \"" + t.name + "\" is not 4 bytes");
    if (t.fields.size() > 255)
      return MakeError(ErrorCode::TooLarge, "TDB: table " + t.name + " has too many fields");
    for (const TdbField& f : t.fields) {
      if (f.name.size() != 4)
        return MakeError(ErrorCode::Usage, "TDB: field name \"" + f.name + "\" is not 4 bytes");
      if (!FieldFits(f, t.recordSize)) {
        return MakeError(ErrorCode::Usage, "TDB: field " + f.name + " of " + t.name + " outside its record");
      }
    }
    if (t.records.size() != t.ExpectedRecordBytes()) {
      return MakeError(ErrorCode::Usage, "TDB: record area of " + t.name + " does not match its header");
    }
    total += kTableHeaderSize + kFieldDefSize * t.fields.size() + t.records.size() + t.tail.size();
  }
  // The size and every directory offset are stored as 32-bit values.
  if (total > 0xFFFFFFFFull) return MakeError(ErrorCode::TooLarge, "TDB: database larger than 4 GiB");
  return total;
}

// The table's header at `h`, all but the chain CRC, which depends on the bytes before it.
void PutTableHeader(Bytes& out, std::size_t h, const TdbTable& t, TdbEndian e) {
  PutU32(out, h + table_at::kFlags, t.flags, e);
  PutU32(out, h + table_at::kRecordSize, t.recordSize, e);
  // The record's highest bit index: 12-byte records give 95.
  PutU32(out, h + table_at::kRecordBits, t.recordSize == 0 ? 0 : t.recordSize * 8 - 1, e);
  PutU32(out, h + table_at::kWord10, t.word10, e);
  PutU16(out, h + table_at::kCapacity, t.capacity, e);
  PutU16(out, h + table_at::kRecordCount, t.recordCount, e);
  PutU16(out, h + table_at::kDeletedCount, t.deletedCount, e);
  PutU16(out, h + table_at::kFirstDeleted, t.firstDeleted, e);
  // WrittenSize has limited the field count to 255, so this cast keeps every value.
  out[h + table_at::kFieldCount] = static_cast<std::uint8_t>(t.fields.size());
  out[h + table_at::kIndexCount] = t.indexCount;
  // Written last, because the CRC covers the values written above it; bytes not written here stay
  // zero from the buffer's fill.
  PutU32(out, h + table_at::kHeaderCrc,
         Crc32Mpeg2(ByteSpan(out).subspan(h + table_at::kCrcFrom, table_at::kCrcLength)), e);
}

// The table's field definitions, records and tail from `at`; returns where they end.
std::size_t PutTableContent(Bytes& out, std::size_t at, const TdbTable& t, TdbEndian e) {
  // Field definitions go out in vector order, each 16 bytes, followed by the records and the tail
  // copied as they are.
  for (const TdbField& f : t.fields) {
    PutU32(out, at + field_at::kType, f.type, e);
    PutU32(out, at + field_at::kBitOffset, f.bitOffset, e);
    PutName(out, at + field_at::kName, f.name, e);
    PutU32(out, at + field_at::kBitWidth, f.bitWidth, e);
    at += static_cast<std::size_t>(kFieldDefSize);
  }
  std::copy(t.records.begin(), t.records.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  at += t.records.size();
  std::copy(t.tail.begin(), t.tail.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  return at + t.tail.size();
}

}  // namespace

Result<Bytes> WriteTdb(const TdbDatabase& db) {
  const TdbEndian e = db.endian;
  const auto total = WrittenSize(db);
  if (!total) return total.error();
  const std::uint64_t count = db.tables.size();

  // Zero-filled, so header bytes that are not written stay 0.
  Bytes out(static_cast<std::size_t>(*total), 0);
  out[0] = 0x44;
  out[1] = 0x42;
  out[2] = 0x00;
  out[3] = 0x08;
  out[file_at::kEndian] = e == TdbEndian::Little ? 0 : 1;
  PutU32(out, file_at::kSize, static_cast<std::uint32_t>(*total), e);
  PutU32(out, file_at::kTableCount, static_cast<std::uint32_t>(count), e);
  // ParseTdb adds each stored offset to this same directory end.
  const std::size_t dirEnd = static_cast<std::size_t>(kFileHeaderSize + kDirEntrySize * count);

  std::size_t pos = dirEnd;
  std::size_t prevContent = 0, prevContentLen = 0;
  for (std::size_t i = 0; i < db.tables.size(); ++i) {
    const TdbTable& t = db.tables[i];
    const std::size_t dirAt = static_cast<std::size_t>(kFileHeaderSize + kDirEntrySize * i);
    PutName(out, dirAt + dir_at::kName, t.name, e);
    // The offset is measured from the directory's end, as ParseTdb reads it. `pos` stays below 4
    // GiB because WrittenSize capped the total.
    PutU32(out, dirAt + dir_at::kOffset, static_cast<std::uint32_t>(pos - dirEnd), e);

    const std::size_t h = pos;
    PutTableHeader(out, h, t, e);
    const std::size_t at = PutTableContent(out, h + static_cast<std::size_t>(kTableHeaderSize), t, e);

    // Chain: the first table carries the directory's CRC, each later one the previous table's content CRC.
    const std::uint32_t chain =
        i == 0 ? Crc32Mpeg2(ByteSpan(out).subspan(static_cast<std::size_t>(kFileHeaderSize),
                                                  dirEnd - static_cast<std::size_t>(kFileHeaderSize)))
               : Crc32Mpeg2(ByteSpan(out).subspan(prevContent, prevContentLen));
    // The chain CRC at +00 is outside the header CRC's span, so it can be written after the
    // header.
    PutU32(out, h + table_at::kChainCrc, chain, e);
    prevContent = h + static_cast<std::size_t>(kTableHeaderSize);
    prevContentLen = at - prevContent;
    pos = at;
  }
  // `pos` is now total minus 4. The trailer holds the CRC of the last table's content; with no
  // tables the span is empty and the CRC is 0xFFFFFFFF.
  PutU32(out, pos, Crc32Mpeg2(ByteSpan(out).subspan(prevContent, prevContentLen)), e);
  // Covers the magic, endian flag, size and table count, so it must come after they are written.
  PutU32(out, file_at::kCrc, Crc32Mpeg2(ByteSpan(out).subspan(0, file_at::kCrc)), e);
  return out;
}

std::optional<std::uint32_t> ReadBits(ByteSpan record, TdbEndian endian, std::uint32_t bitOffset,
                                      std::uint32_t width) {
  // Widths of 1..32 bits that lie inside the record are accepted; anything else returns nothing.
  if (width < 1 || width > 32) return std::nullopt;
  if (static_cast<std::uint64_t>(bitOffset) + width > static_cast<std::uint64_t>(record.size()) * 8) {
    return std::nullopt;
  }
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < width; ++i) {
    const std::uint32_t n = bitOffset + i;
    const std::uint8_t byte = record[n / 8];
    // Little-endian counts bits from each byte's lowest bit and fills the value from its lowest
    // bit. For bytes AB CD, offset 4 and width 8 give 0xDA. Big-endian counts from each byte's
    // highest bit and fills from the top, so the same bytes give 0xBC.
    if (endian == TdbEndian::Little) {
      v |= static_cast<std::uint32_t>((byte >> (n % 8)) & 1u) << i;
    } else {
      v = (v << 1) | ((byte >> (7 - n % 8)) & 1u);
    }
  }
  return v;
}

bool WriteBits(std::span<std::uint8_t> record, TdbEndian endian, std::uint32_t bitOffset, std::uint32_t width,
               std::uint32_t value) {
  // Any rejection returns false before the record changes.
  if (width < 1 || width > 32) return false;
  if (static_cast<std::uint64_t>(bitOffset) + width > static_cast<std::uint64_t>(record.size()) * 8)
    return false;
  // The value must fit `width`: 5 bits accept 0..31.
  if (width < 32 && (value >> width) != 0) return false;
  for (std::uint32_t i = 0; i < width; ++i) {
    const std::uint32_t n = bitOffset + i;
    // The same bit order as ReadBits, so writing a value and reading it back returns it.
    const std::uint32_t bit =
        endian == TdbEndian::Little ? (value >> i) & 1u : (value >> (width - 1 - i)) & 1u;
    const auto mask =
        static_cast<std::uint8_t>(endian == TdbEndian::Little ? 1u << (n % 8) : 1u << (7 - n % 8));
    if (bit) {
      record[n / 8] = static_cast<std::uint8_t>(record[n / 8] | mask);
    } else {
      record[n / 8] = static_cast<std::uint8_t>(record[n / 8] & ~mask);
    }
  }
  return true;
}

std::optional<std::int64_t> GetInteger(const TdbDatabase& db, const TdbTable& table, const TdbField& field,
                                       std::uint32_t record) {
  const auto rec = table.Record(record);
  if (!rec) return std::nullopt;
  // ReadBits rejects a width of 0 before the sign shift below uses bitWidth - 1.
  if (field.type == kTdbSigned || field.type == kTdbUnsigned) {
    const auto bits = ReadBits(*rec, db.endian, field.bitOffset, field.bitWidth);
    if (!bits) return std::nullopt;
    if (field.type == kTdbUnsigned) return static_cast<std::int64_t>(*bits);
    const std::uint64_t sign = std::uint64_t{1} << (field.bitWidth - 1);
    // Sign extension by subtracting twice the sign bit: 5 bits holding 28 give 28 - 32 = -4.
    return static_cast<std::int64_t>(*bits) - static_cast<std::int64_t>((*bits & sign) << 1);
  }
  // Truncates toward zero and clamps to the 32-bit range: 3.9 gives 3, -2.5 gives -2, 1e12 and
  // infinity give 2147483647, and NaN gives 0. Any other type or width returns nothing.
  if (field.type == kTdbFloat && field.bitWidth == 32) {
    const auto bits = ReadBits(*rec, db.endian, field.bitOffset, 32);
    if (!bits) return std::nullopt;
    float f;
    std::memcpy(&f, &*bits, sizeof f);
    if (std::isnan(f)) return 0;
    const double d = std::trunc(static_cast<double>(f));
    return static_cast<std::int64_t>(std::clamp(d, -2147483648.0, 2147483647.0));
  }
  return std::nullopt;
}

std::optional<std::string> GetString(const TdbTable& table, const TdbField& field, std::uint32_t record) {
  // Only whole-byte fixed text fields are read. The text ends at the first zero byte, so "ABC"
  // followed by zero bytes gives "ABC".
  if (field.type != kTdbString || field.bitOffset % 8 != 0 || field.bitWidth % 8 != 0) return std::nullopt;
  const auto rec = table.Record(record);
  if (!rec) return std::nullopt;
  const auto bytes = ByteReader(*rec).SpanAt(field.bitOffset / 8, field.bitWidth / 8);
  if (!bytes) return std::nullopt;
  std::string text = ToString(*bytes);
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

Result<std::string> GetText(const TdbDatabase& db, const TdbTable& table, const TdbField& field,
                            std::uint32_t record) {
  // Fixed fields are read from the record. Variable text is read through the 32-bit heap offset in
  // its slot, decoded with the layout and tree size chosen at parse time.
  if (field.type == kTdbString) {
    auto s = GetString(table, field, record);
    if (!s) return MakeError(ErrorCode::Invalid, "the text field " + field.name + " is not whole bytes");
    return std::move(*s);
  }
  if (!IsVarText(field.type)) return MakeError(ErrorCode::Usage, "field " + field.name + " holds no text");
  const auto rec = table.Record(record);
  if (!rec) return MakeError(ErrorCode::Index, "no record " + Num(record));
  const auto slot = ReadBits(*rec, db.endian, field.bitOffset, 32);
  if (!slot) return MakeError(ErrorCode::Invalid, "text slot outside its record");
  if (*slot == kNoText) return std::string();
  if (!table.HasHeap()) return MakeError(ErrorCode::Invalid, "the table has no text heap (flags 0x20, 0x40)");
  const bool huffman = (table.flags & kTdbFlagHuffman) != 0;
  // A tree problem blocks only Huffman texts; tables without a tree still decode.
  if (huffman && !table.treeProblem.empty()) return MakeError(ErrorCode::Invalid, table.treeProblem);
  auto d = DecodeHeapText(table.tail, huffman, table.heapLayout, table.treeBytes, field.type, *slot);
  if (!d) return d.error();
  return std::move(d->text);
}

bool MarkDeleted(const TdbDatabase& db, TdbTable& table, std::uint32_t record) {
  // The 0xFFFF check keeps the 16-bit count from wrapping.
  if (table.IsDeleted(record) || table.deletedCount == 0xFFFF) return false;
  auto rec = table.Record(record);
  // Pushes the record onto the head of the free list: its first 16 bits take the old head. The
  // record must exist, so its index is below recordCount and fits 16 bits.
  if (!rec || !WriteBits(*rec, db.endian, 0, 16, table.firstDeleted)) return false;
  table.firstDeleted = static_cast<std::uint16_t>(record);
  ++table.deletedCount;
  // `deleted` is empty for tables parsed without deletions, so it is grown before it is marked.
  if (table.deleted.size() < table.recordCount) table.deleted.resize(table.recordCount, false);
  table.deleted[record] = true;
  return true;
}

bool SetTextSlot(const TdbDatabase& db, TdbTable& table, std::string_view fieldName, std::uint32_t record,
                 std::uint32_t offset) {
  // Stores a heap offset, such as one returned by TdbHeapWriter::Add, without touching the heap;
  // kNoText marks "no text".
  const TdbField* f = table.FindField(fieldName);
  if (!f || !IsVarText(f->type)) return false;
  auto rec = table.Record(record);
  return rec && WriteBits(*rec, db.endian, f->bitOffset, 32, offset);
}

void TdbHeapWriter::Start() {
  // Must run before Add, because Add returns heap.size() as the offset. Tree entry i is written at
  // bytes 2i and 2i+1, so node n's bit b lands at 4n + 2b, where ChildAt reads it.
  heap.clear();
  if (!huffman) return;
  for (const TdbHuffmanEntry& c : tree) {
    // Leaf entries are 0 followed by the character, and internal entries are the node followed by
    // 0, as ChildAt expects.
    std::uint8_t first = c.leaf ? 0 : c.value, second = c.leaf ? c.value : 0;
    if (layout.treeSwapped) std::swap(first, second);
    heap.push_back(first);
    heap.push_back(second);
  }
}

Result<std::uint32_t> TdbHeapWriter::Add(std::uint32_t type, std::string_view text) {
  if (!IsVarText(type)) return MakeError(ErrorCode::Usage, "TDB heap: not a text type");
  const std::size_t maxLen = type == kTdbVarText8 ? 0xFF : 0xFFFF;
  if (text.size() > maxLen) return MakeError(ErrorCode::TooLarge, "TDB heap: text too long for its length");
  // The offset of the length prefix, the value a text slot stores and DecodeHeapText takes.
  const auto offset = static_cast<std::uint32_t>(heap.size());
  const auto n = static_cast<std::uint16_t>(text.size());
  // The two-byte order follows layout.lengthBigEndian, as in DecodeHeapText.
  if (type == kTdbVarText8) {
    heap.push_back(static_cast<std::uint8_t>(n));
  } else if (layout.lengthBigEndian) {
    heap.push_back(static_cast<std::uint8_t>(n >> 8));
    heap.push_back(static_cast<std::uint8_t>(n));
  } else {
    heap.push_back(static_cast<std::uint8_t>(n));
    heap.push_back(static_cast<std::uint8_t>(n >> 8));
  }
  if (!huffman) {
    heap.insert(heap.end(), text.begin(), text.end());
    return offset;
  }
  // Each character's code: the path from node 0 to its first leaf.
  std::array<std::string, 256> codes{};
  std::array<bool, 256> known{}, seen{};
  // Depth-first walk from node 0 that records each character's first leaf path as '0'/'1'
  // characters. `seen` keeps a cyclic tree from looping. The codes are rebuilt on every call.
  std::vector<std::pair<std::uint32_t, std::string>> todo = {{0, ""}};
  seen[0] = true;
  while (!todo.empty()) {
    auto [node, path] = todo.back();
    todo.pop_back();
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
      // Tree entry 2n + b is node n's child for bit b.
      if (2 * node + bit >= tree.size()) return MakeError(ErrorCode::Usage, "TDB heap: tree node missing");
      const TdbHuffmanEntry& c = tree[2 * node + bit];
      const std::string p = path + static_cast<char>('0' + bit);
      if (c.leaf) {
        if (!known[c.value]) codes[c.value] = p;
        known[c.value] = true;
      } else if (!seen[c.value]) {
        seen[c.value] = true;
        todo.emplace_back(c.value, p);
      }
    }
  }
  std::string bits;
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    // A character with no leaf in the tree cannot be encoded; nothing is appended in that case,
    // since the length prefix was already pushed.
    if (!known[u]) return MakeError(ErrorCode::Usage, "TDB heap: no code for a character");
    bits += codes[u];
  }
  // Packed most significant bit first, in bits/8 + 1 bytes, the same count DecodeHeapText skips.
  // For example, 10 bits take 2 bytes and 8 bits take 2, the second byte zero.
  const std::size_t bytes = bits.size() / 8 + 1;
  std::vector<std::uint8_t> packed(bytes, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') packed[i / 8] = static_cast<std::uint8_t>(packed[i / 8] | (0x80 >> (i % 8)));
  }
  heap.insert(heap.end(), packed.begin(), packed.end());
  return offset;
}

bool SetInteger(const TdbDatabase& db, TdbTable& table, std::string_view fieldName, std::uint32_t record,
                std::int64_t value) {
  const TdbField* f = table.FindField(fieldName);
  if (!f) return false;
  auto rec = table.Record(record);
  if (!rec) return false;
  if (f->type != kTdbSigned && f->type != kTdbUnsigned) return false;
  const std::uint32_t w = f->bitWidth;
  if (w < 1 || w > 32) return false;
  std::uint32_t bits = 0;
  if (f->type == kTdbUnsigned) {
    // For an unsigned field of w bits, 0..2^w - 1; the limit is computed in 64 bits, so w = 32
    // allows up to 4294967295.
    if (value < 0 || static_cast<std::uint64_t>(value) > (std::uint64_t{1} << w) - 1) return false;
    bits = static_cast<std::uint32_t>(value);
  } else {
    const std::int64_t lo = -(std::int64_t{1} << (w - 1)), hi = (std::int64_t{1} << (w - 1)) - 1;
    if (value < lo || value > hi) return false;
    // For a signed field of w bits, the range is -2^(w-1)..2^(w-1)-1 and the value is stored as
    // its low w bits. With w = 4, -3 is stored as 0xD, which GetInteger reads back as -3.
    bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << w) - 1));
  }
  return WriteBits(*rec, db.endian, f->bitOffset, w, bits);
}

bool SetString(TdbTable& table, std::string_view fieldName, std::uint32_t record, std::string_view text) {
  // Same field checks as GetString. Text longer than the field is refused, not cut.
  const TdbField* f = table.FindField(fieldName);
  if (!f || f->type != kTdbString || f->bitOffset % 8 != 0 || f->bitWidth % 8 != 0) return false;
  auto rec = table.Record(record);
  if (!rec) return false;
  const std::size_t width = f->bitWidth / 8;
  if (text.size() > width) return false;
  auto dest = rec->subspan(f->bitOffset / 8, width);
  // Zeroing first ends shorter text with zero bytes. Text that fills the field exactly has no
  // terminator, and GetString then returns all of its bytes.
  std::fill(dest.begin(), dest.end(), std::uint8_t{0});
  std::memcpy(dest.data(), text.data(), text.size());
  return true;
}

Result<TdbTable> NewTable(std::string name, const std::vector<TdbFieldSpec>& specs, std::uint16_t capacity,
                          std::uint16_t recordCount) {
  // A table with zeroed records and no tail. The record count must not exceed the capacity, as
  // ReadTable requires for allocated tables.
  if (name.size() != 4) return MakeError(ErrorCode::Usage, "TDB: table name \"" + name + "\" is not 4 bytes");
  if (specs.size() > 255) return MakeError(ErrorCode::TooLarge, "TDB: too many fields");
  if (recordCount > capacity) return MakeError(ErrorCode::Usage, "TDB: more records than capacity");
  TdbTable t;
  t.name = std::move(name);
  t.capacity = capacity;
  t.recordCount = recordCount;
  std::uint64_t bit = 0;
  const auto byteAligned = [](std::uint32_t type) {
    return type == kTdbString || type == kTdbBinary || IsVarText(type);
  };
  // Whole-byte fields (fixed text, binary, variable text) are laid out first from bit 0, in the
  // order given, so each starts on a byte boundary.
  for (const TdbFieldSpec& s : specs) {
    if (!byteAligned(s.type)) continue;
    if (s.bitWidth == 0 || s.bitWidth % 8 != 0)
      return MakeError(ErrorCode::Usage, "TDB: text width not whole bytes");
    t.fields.push_back({s.name, s.type, static_cast<std::uint32_t>(bit), s.bitWidth});
    bit += RecordBits(s.type, s.bitWidth);
  }
  // Integer and float fields are packed after them, bit by bit; a float must be 32 bits wide.
  for (const TdbFieldSpec& s : specs) {
    if (byteAligned(s.type)) continue;
    if (s.bitWidth < 1 || s.bitWidth > 32 || (s.type == kTdbFloat && s.bitWidth != 32)) {
      return MakeError(ErrorCode::Usage, "TDB: field " + s.name + " has a bad width");
    }
    t.fields.push_back({s.name, s.type, static_cast<std::uint32_t>(bit), s.bitWidth});
    bit += s.bitWidth;
  }
  for (const TdbField& f : t.fields) {
    if (f.name.size() != 4)
      return MakeError(ErrorCode::Usage, "TDB: field name \"" + f.name + "\" is not 4 bytes");
  }
  // Whole bytes, then a multiple of 4, at least 4: 81 bits give 11 bytes and then 12, and 20 bits
  // give 3 bytes and then 4.
  std::uint64_t bytes = (bit + 7) / 8;
  bytes = std::max<std::uint64_t>(4, (bytes + 3) / 4 * 4);
  // Capacity x record size is capped at 0x7FFFFFFF bytes, so the record area stays within the 4
  // GiB file limit.
  if (bytes * capacity > 0x7FFFFFFF) return MakeError(ErrorCode::TooLarge, "TDB: table too large");
  t.recordSize = static_cast<std::uint32_t>(bytes);
  // The definitions are ordered by NameValue while their bit offsets stay as laid out. The sort is
  // stable, so fields with the same name keep their layout order.
  std::stable_sort(t.fields.begin(), t.fields.end(), [](const TdbField& a, const TdbField& b) {
    return NameValue(a.name) < NameValue(b.name);
  });
  t.records.assign(static_cast<std::size_t>(t.ExpectedRecordBytes()), 0);
  return t;
}

}  // namespace rw
