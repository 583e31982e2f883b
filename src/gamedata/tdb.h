#pragma once
// EA's TDB database format (the game's roster database and its exhibition save), read and
// written by ourselves.
//
// Layout: a 24-byte file header ("DB", version 8 big-endian, endian flag at byte 4, file size
// at 8, table count at 0x10, header CRC at 0x14), a directory of 8-byte entries (name,
// offset of the table block counted from the end of the directory), the table blocks (40-byte
// header, 16-byte field definitions, record area, then whatever the table keeps after it) and
// a 4-byte trailer CRC. Multi-byte values are in the file's own byte order; four-character
// names are 32-bit values whose least significant byte is the first character.
//
// The reader follows each table's own field definitions (type, bit offset, width) and ignores
// every checksum; the writer computes all of them (CRC-32/MPEG-2).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/result.h"

namespace rw {

enum class TdbEndian { Little, Big };

// Field type codes of a field definition.
enum TdbType : std::uint32_t {
  kTdbString = 0,    // byte-aligned text, NUL-padded, may fill its width without a NUL
  kTdbBinary = 1,    // byte-aligned raw bytes
  kTdbSigned = 2,    // bit field, two's complement over its width
  kTdbUnsigned = 3,  // bit field, widths 1..32
  kTdbFloat = 4,     // 32-bit IEEE single
  // Variable-length texts kept in the table's string heap; the record holds a 32-bit heap
  // offset (FFFFFFFF: no text) whatever width the definition declares (the text's maximum).
  kTdbVarText8 = 13,   // the text's length in one byte
  kTdbVarText16 = 14,  // the text's length in two bytes
};

inline bool IsVarText(std::uint32_t type) {
  return type == kTdbVarText8 || type == kTdbVarText16;
}
// Bits a field takes in its record: a variable-length text's slot is 32 bits, whatever its
// declared width.
inline std::uint32_t RecordBits(std::uint32_t type, std::uint32_t declaredBits) {
  return IsVarText(type) ? 32 : declaredBits;
}

// Table flag bits (header +04). 0x10: the record area holds only the current records.
inline constexpr std::uint32_t kTdbFlagNonAllocated = 0x10;
// 0x20: a string heap of plain texts follows the records; 0x40: a Huffman-coded one.
inline constexpr std::uint32_t kTdbFlagVarText = 0x20;
inline constexpr std::uint32_t kTdbFlagHuffman = 0x40;

// How the heap of a little-endian table stores its two-byte lengths and its tree entries; no
// such file has been seen, so the reader picks the layout under which the texts chain (see
// ParseTdb). Big-endian files store both big-endian ("as written").
struct TdbHeapLayout {
  bool lengthBigEndian = true;  // a type-14 length's byte order
  bool treeSwapped = false;     // each tree entry's two bytes reversed (a 16-bit value in file order)
  friend bool operator==(const TdbHeapLayout&, const TdbHeapLayout&) = default;
};

struct TdbField {
  std::string name;  // four characters
  std::uint32_t type = kTdbUnsigned;
  std::uint32_t bitOffset = 0;  // inside the record
  std::uint32_t bitWidth = 0;   // strings too: bytes x 8
};

struct TdbTable {
  std::string name;  // four characters
  std::uint32_t flags = 2;
  std::uint32_t recordSize = 0;  // bytes
  std::uint32_t word10 = 0;      // header +10: 0 for fixed-width tables, kept as read
  std::uint16_t capacity = 0;
  std::uint16_t recordCount = 0;  // slots in use, deleted ones included
  std::uint16_t deletedCount = 0;
  std::uint16_t firstDeleted = 0xFFFF;
  std::uint8_t indexCount = 0;
  std::vector<TdbField> fields;
  Bytes records;  // the record area: capacity (or, non-allocated, recordCount) x recordSize bytes
  Bytes tail;     // bytes between the record area and the next table (string heap, index area)

  // Filled by ParseTdb from the free list: deleted[r] for the slots below recordCount that the
  // list names (empty when none is deleted or the list is broken), and why a broken list was
  // not followed.
  std::vector<bool> deleted;
  std::string freeListProblem;
  TdbHeapLayout heapLayout;
  // A Huffman heap's tree: the bytes it takes at the heap's start, or why it cannot be used.
  std::uint32_t treeBytes = 0;
  std::string treeProblem;

  const TdbField* FindField(std::string_view fieldName) const;
  // Bytes of record `r`, or nullopt when r is not below recordCount or the area is short.
  std::optional<std::span<const std::uint8_t>> Record(std::uint32_t r) const;
  std::optional<std::span<std::uint8_t>> Record(std::uint32_t r);
  // The size of the record area the header describes.
  std::uint64_t ExpectedRecordBytes() const;
  bool IsDeleted(std::uint32_t r) const { return r < deleted.size() && deleted[r]; }
  std::uint32_t DeletedSlotCount() const;
  bool HasHeap() const { return (flags & (kTdbFlagVarText | kTdbFlagHuffman)) != 0; }
};

struct TdbDatabase {
  TdbEndian endian = TdbEndian::Little;
  std::vector<TdbTable> tables;

  const TdbTable* FindTable(std::string_view tableName) const;
  TdbTable* FindTable(std::string_view tableName);
};

// CRC-32/MPEG-2: polynomial 0x04C11DB7, initial 0xFFFFFFFF, MSB first, no final XOR.
std::uint32_t Crc32Mpeg2(ByteSpan data);

// Parses a whole TDB file. Refuses anything that does not start with "DB" 00 08, has an unknown
// endian flag, declares a size larger than the file, or whose directory, table headers, field
// definitions or record areas do not lie inside the file, or whose fields do not fit their
// records (a variable-length text takes its 32-bit slot), or whose record count exceeds what
// the table's bytes hold (more than its slots, or records of size 0). Bytes beyond the declared
// size are not part of the database (containers append data after it). Checksums are not
// checked. A broken free list or a bad text never refuses the file: it shows in
// TdbTable::freeListProblem and in GetText's error.
Result<TdbDatabase> ParseTdb(ByteSpan file);

// Writes the database with every checksum computed. Refuses names that are not four bytes,
// fields outside their records, record areas whose size disagrees with the header values, and
// more tables or fields than the format can count.
Result<Bytes> WriteTdb(const TdbDatabase& db);

// Bit fields. The little-endian rule counts record bit n as bit n%8 (from the least
// significant) of byte n/8, and the first bit is the value's least significant; the big-endian
// rule counts it as bit 7-n%8 and the first bit is the most significant. Width 1..32; the range
// must lie inside `record`.
std::optional<std::uint32_t> ReadBits(ByteSpan record, TdbEndian endian, std::uint32_t bitOffset,
                                      std::uint32_t width);
// Clears then sets exactly `width` bits; false when the range is outside or the value does not fit.
bool WriteBits(std::span<std::uint8_t> record, TdbEndian endian, std::uint32_t bitOffset, std::uint32_t width,
               std::uint32_t value);

// Field values. An integer of a type-2 field is sign-extended from its width; a float field
// gives its value truncated toward zero (clamped to 32 bits); string and binary fields, or a
// record or field that does not exist, give nullopt.
std::optional<std::int64_t> GetInteger(const TdbDatabase& db, const TdbTable& table, const TdbField& field,
                                       std::uint32_t record);
// The text of a string field up to its first NUL or its full width; nullopt for other types.
std::optional<std::string> GetString(const TdbTable& table, const TdbField& field, std::uint32_t record);

// The text of a string field (type 0) or of a variable-length text (13, 14) from the table's
// heap, as raw bytes: a slot of FFFFFFFF reads as "". The error says why a text cannot be read
// (offset before the tree or outside the heap, length or codes past the heap, a tree node
// outside the heap, a table without a heap, a record that does not exist, another type).
Result<std::string> GetText(const TdbDatabase& db, const TdbTable& table, const TdbField& field,
                            std::uint32_t record);

// Writing texts into a heap, for fixtures: WriteTdb stores `tail` as it is, so a table's heap
// is built here and assigned to it (with word10 = the bytes in use).
struct TdbHuffmanEntry {
  bool leaf = true;
  std::uint8_t value = 0;  // leaf: the character; else the node number
};
struct TdbHeapWriter {
  bool huffman = false;
  TdbEndian endian = TdbEndian::Big;
  TdbHeapLayout layout;
  // Huffman: node k's children at [2k] (bit 0) and [2k+1] (bit 1); written at the heap's start.
  std::vector<TdbHuffmanEntry> tree;
  Bytes heap;

  // Appends a text entry and returns its heap offset; an error when the length does not fit
  // the type or a character has no leaf in the tree.
  Result<std::uint32_t> Add(std::uint32_t type, std::string_view text);
  // The heap so far, the tree first (call before the first Add).
  void Start();
};
// Deletes slot `record` the way EA's tools do: the old head of the free list goes into the
// slot's first 16 bits, the slot becomes the head and the deleted count grows; the rest of the
// slot keeps its values. False for a slot that does not exist or is already deleted.
bool MarkDeleted(const TdbDatabase& db, TdbTable& table, std::uint32_t record);

// Puts a heap offset (or FFFFFFFF) into a text field's slot.
bool SetTextSlot(const TdbDatabase& db, TdbTable& table, std::string_view field, std::uint32_t record,
                 std::uint32_t offset);

// Setters for writing fixtures; false (and nothing changed) for a missing record, a wrong type
// or a value that does not fit the field (a text longer than the width, an integer out of range).
bool SetInteger(const TdbDatabase& db, TdbTable& table, std::string_view field, std::uint32_t record,
                std::int64_t value);
bool SetString(TdbTable& table, std::string_view field, std::uint32_t record, std::string_view text);

// Describes a field for NewTable: its name, type and width in bits (strings: bytes x 8; texts
// 13 and 14: the declared maximum, bytes x 8, while the record keeps a 32-bit slot).
struct TdbFieldSpec {
  std::string name;
  std::uint32_t type = kTdbUnsigned;
  std::uint32_t bitWidth = 0;
};

// A new allocated table (flags 2) with zeroed record slots: string fields laid out first,
// byte-aligned, then the bit fields packed one after another (so they straddle bytes), the
// record size rounded up to a multiple of 4 bytes, and the field definitions sorted by their
// 32-bit name value as the game's own files keep them. Refuses more than 255 fields, names that
// are not four bytes, and integer widths outside 1..32.
Result<TdbTable> NewTable(std::string name, const std::vector<TdbFieldSpec>& fields, std::uint16_t capacity,
                          std::uint16_t recordCount);

}  // namespace rw
