/*
 * Implements TdbLibrary's handle-based reads over databases parsed by ParseTdb. Opening parses the
 * bytes, stores the result in the first free slot of open_ (reusing closed handles, growing up to
 * kMaxOpen) and builds maps from each table's and field's name key to its index. Every read turns
 * a handle into its Open through Get, resolves names through those maps in Lookup, then hands off
 * to GetInteger or GetText; any failure falls back to 0, false or an empty text.
 */
#include "gamedata/tdb_access.h"

#include <cstring>

#include "common/files.h"

namespace rw {
namespace {

// A four-character name as one number; anything else cannot name a table or field.
std::optional<std::uint32_t> NameKey(std::string_view n) {
  // Names of any other length give nullopt and so never match; the first character lands in the
  // low byte, so "ABCD" becomes 'A' | 'B'<<8 | 'C'<<16 | 'D'<<24.
  if (n.size() != 4) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(n[i])) << (8 * i);
  return v;
}

}  // namespace

std::int32_t TdbLibrary::TDBOpen(const std::string& systemPath) {
  auto file = ReadWholeFile(systemPath);
  if (!file) {
    lastOpenError_ = file.error().Describe();
    return -1;
  }
  return TDBOpenBytes(*file);
}

std::int32_t TdbLibrary::TDBOpenBytes(ByteSpan file) {
  auto db = ParseTdb(file);
  if (!db) {
    lastOpenError_ = db.error().Describe();
    return -1;
  }
  // The first empty slot is taken, so a closed handle's number is handed out again; the vector
  // grows only when none is free.
  std::size_t slot = 0;
  while (slot < open_.size() && open_[slot]) ++slot;
  if (slot == open_.size()) {
    if (open_.size() >= kMaxOpen) {
      lastOpenError_ = "too many databases open";
      return -1;
    }
    open_.emplace_back();
  }
  lastOpenError_.clear();
  Open o;
  o.db = std::move(*db);
  o.tables.reserve(o.db.tables.size());
  o.fields.resize(o.db.tables.size());
  for (std::uint32_t t = 0; t < o.db.tables.size(); ++t) {
    const TdbTable& table = o.db.tables[t];
    // emplace keeps an existing key, so among equal names the lowest index wins; names that are
    // not four bytes stay out of the map and cannot be looked up.
    if (const auto k = NameKey(table.name)) o.tables.emplace(*k, t);
    for (std::uint32_t f = 0; f < table.fields.size(); ++f) {
      if (const auto k = NameKey(table.fields[f].name)) o.fields[t].emplace(*k, f);
    }
  }
  open_[slot] = std::move(o);
  return static_cast<std::int32_t>(slot);
}

bool TdbLibrary::TDBClose(std::int32_t handle) {
  if (!Db(handle)) return false;
  // Reset rather than erase, so every other handle keeps its index.
  open_[static_cast<std::size_t>(handle)].reset();
  return true;
}

std::size_t TdbLibrary::OpenCount() const {
  std::size_t n = 0;
  for (const auto& d : open_) n += d ? 1 : 0;
  return n;
}

const TdbLibrary::Open* TdbLibrary::Get(std::int32_t handle) const {
  // The sign test comes before the cast, which would turn -1 into a huge index.
  if (handle < 0 || static_cast<std::size_t>(handle) >= open_.size()) return nullptr;
  const auto& d = open_[static_cast<std::size_t>(handle)];
  return d ? &*d : nullptr;
}

const TdbDatabase* TdbLibrary::Db(std::int32_t handle) const {
  const Open* o = Get(handle);
  return o ? &o->db : nullptr;
}

std::pair<const TdbTable*, const TdbField*> TdbLibrary::Lookup(const Open& o, std::string_view table,
                                                               std::string_view field) const {
  const auto tk = NameKey(table);
  const auto t = tk ? o.tables.find(*tk) : o.tables.end();
  if (t == o.tables.end()) return {nullptr, nullptr};
  const TdbTable* tp = &o.db.tables[t->second];
  const auto fk = NameKey(field);
  const auto& fields = o.fields[t->second];
  const auto f = fk ? fields.find(*fk) : fields.end();
  // A found table with an unknown field still returns the table; callers test only the field,
  // since a non-null field implies a non-null table.
  return {tp, f == fields.end() ? nullptr : &tp->fields[f->second]};
}

std::int32_t TdbLibrary::TDBDatabaseGetTableCount(std::int32_t handle) const {
  const TdbDatabase* db = Db(handle);
  return db ? static_cast<std::int32_t>(db->tables.size()) : 0;
}

bool TdbLibrary::TDBTableGetProperties(std::int32_t handle, std::int32_t tableIndex,
                                       TDBTableProperties& props) const {
  const TdbDatabase* db = Db(handle);
  if (!db || tableIndex < 0 || static_cast<std::size_t>(tableIndex) >= db->tables.size()) return false;
  const TdbTable& t = db->tables[static_cast<std::size_t>(tableIndex)];
  props.Name = t.name.substr(0, t.name.find('\0'));
  props.FieldCount = static_cast<std::int32_t>(t.fields.size());
  props.Capacity = t.capacity;
  props.RecordCount = t.recordCount;
  props.DeletedCount = static_cast<std::int32_t>(t.DeletedSlotCount());
  // With a broken or empty free list the count is 0, so the head is reported as 0xFFFF.
  props.NextDeletedRecord = props.DeletedCount > 0 ? t.firstDeleted : 0xFFFF;
  props.Flag0 = (t.flags & 0x01) != 0;
  props.Flag1 = (t.flags & 0x02) != 0;
  props.Flag2 = (t.flags & 0x04) != 0;
  props.Flag3 = (t.flags & 0x08) != 0;
  props.NonAllocated = (t.flags & 0x10) != 0;
  props.HasVarchar = (t.flags & 0x20) != 0;
  props.HasCompressedVarchar = (t.flags & 0x40) != 0;
  return true;
}

std::int32_t TdbLibrary::TDBFieldGetValueAsInteger(std::int32_t handle, std::string_view table,
                                                   std::string_view field, std::int32_t record) const {
  const Open* o = Get(handle);
  if (!o || record < 0) return 0;
  const auto [t, f] = Lookup(*o, table, field);
  if (!f) return 0;
  const auto v = GetInteger(o->db, *t, *f, static_cast<std::uint32_t>(record));
  if (!v) return 0;
  // Going through uint64 then uint32 takes the value modulo 2^32: an unsigned 0xFFFFFFFF reads as
  // -1, and a signed -5 stays -5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v)));
}

bool TdbLibrary::TDBFieldGetValueAsString(std::int32_t handle, std::string_view table, std::string_view field,
                                          std::int32_t record, char* buffer, std::size_t bufferSize) const {
  if (!buffer || bufferSize == 0) return false;
  // Emptied first, so every later false return leaves an empty text.
  buffer[0] = '\0';
  const Open* o = Get(handle);
  if (!o || record < 0) return false;
  const auto [t, f] = Lookup(*o, table, field);
  if (!f) return false;
  const auto text = GetText(o->db, *t, *f, static_cast<std::uint32_t>(record));
  if (!text) return false;
  // One byte is kept for the terminator: with bufferSize 4 and text "ABCDEF", n is 3 and the
  // buffer holds "ABC".
  const std::size_t n = std::min(text->size(), bufferSize - 1);
  std::memcpy(buffer, text->data(), n);
  buffer[n] = '\0';
  return true;
}

bool TdbLibrary::TDBTableRecordDeleted(std::int32_t handle, std::string_view table,
                                       std::int32_t record) const {
  const Open* o = Get(handle);
  if (!o || record < 0) return false;
  const auto tk = NameKey(table);
  const auto t = tk ? o->tables.find(*tk) : o->tables.end();
  if (t == o->tables.end()) return false;
  return o->db.tables[t->second].IsDeleted(static_cast<std::uint32_t>(record));
}

}  // namespace rw
