#pragma once
// The database calls the roster reader makes, in the shape of EA's access library: integer
// handles, tables by number or four-character name, record numbers from 0, texts copied into a
// caller's fixed-size buffer. Each TdbLibrary keeps its own open databases, so nothing is global.
//
// Reads never fail loudly: an unknown handle, table or field, or a record number beyond the
// table's record count, reads as 0 or as an empty text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamedata/tdb.h"

namespace rw {

struct TDBTableProperties {
  std::string Name;  // the four characters, cut at a NUL
  std::int32_t FieldCount = 0;
  std::int32_t Capacity = 0;
  std::int32_t RecordCount = 0;  // slots in use, deleted ones included
  // The deleted slots the free list names and its first slot (0xFFFF: none); a broken list
  // counts none (see TdbTable::freeListProblem).
  std::int32_t DeletedCount = 0;
  std::int32_t NextDeletedRecord = 0xFFFF;
  // Bits 0x01..0x40 of the table's flags.
  bool Flag0 = false, Flag1 = false, Flag2 = false, Flag3 = false;
  bool NonAllocated = false, HasVarchar = false, HasCompressedVarchar = false;
};

class TdbLibrary {
 public:
  // At most this many databases are open at once; a further TDBOpen fails.
  static constexpr std::size_t kMaxOpen = 64;

  // Opens and parses the TDB file at `systemPath`: a handle 0, 1, ... or -1 when the file is
  // missing, unreadable or not a valid TDB database.
  std::int32_t TDBOpen(const std::string& systemPath);
  // Opens a database held in memory (for the fixtures' checks); -1 when the bytes are refused.
  std::int32_t TDBOpenBytes(ByteSpan file);
  bool TDBClose(std::int32_t handle);
  std::int32_t TDBDatabaseGetTableCount(std::int32_t handle) const;
  // Fills `props` for table `tableIndex` (0 .. count-1); false, `props` untouched, otherwise.
  bool TDBTableGetProperties(std::int32_t handle, std::int32_t tableIndex, TDBTableProperties& props) const;
  // The value of an integer field (signed fields sign-extended; wider unsigned values wrap to
  // int32 as the 32-bit interface delivers them); 0 for anything that does not exist.
  std::int32_t TDBFieldGetValueAsInteger(std::int32_t handle, std::string_view table, std::string_view field,
                                         std::int32_t record) const;
  // Copies the text of a string field or a variable-length text, NUL-terminated, into
  // buffer[0 .. bufferSize-1]. A text longer than bufferSize-1 is cut: the buffer is never
  // written past. Anything that does not exist, and a text that cannot be read, gives the empty
  // text (false). Nothing is written when bufferSize is 0.
  bool TDBFieldGetValueAsString(std::int32_t handle, std::string_view table, std::string_view field,
                                std::int32_t record, char* buffer, std::size_t bufferSize) const;
  // Whether the slot is deleted (named by the table's free list); false for anything that
  // does not exist.
  bool TDBTableRecordDeleted(std::int32_t handle, std::string_view table, std::int32_t record) const;

  std::size_t OpenCount() const;
  // Why the last TDBOpen or TDBOpenBytes returned -1 (empty after a success).
  const std::string& LastOpenError() const { return lastOpenError_; }
  // The parsed database behind a handle (for inspection tools); nullptr for a bad handle.
  const TdbDatabase* Database(std::int32_t handle) const { return Db(handle); }

 private:
  // An open database with its tables and fields indexed by name (the first of equal names),
  // so that a by-name call costs the same in a file of 65,535 tables as in one of six.
  struct Open {
    TdbDatabase db;
    std::unordered_map<std::uint32_t, std::uint32_t> tables;
    std::vector<std::unordered_map<std::uint32_t, std::uint32_t>> fields;
  };
  const TdbDatabase* Db(std::int32_t handle) const;
  const Open* Get(std::int32_t handle) const;
  // The table and field named, or nullptrs.
  std::pair<const TdbTable*, const TdbField*> Lookup(const Open& o, std::string_view table,
                                                     std::string_view field) const;
  std::vector<std::optional<Open>> open_;
  std::string lastOpenError_;
};

}  // namespace rw
