// The TDB reader and the library calls over it: every table and field the database reports is
// read through the calls, texts never run past the caller's buffer, the calls agree with the
// reader, and what parses writes back to a file that parses to the same tables.
#include <algorithm>
#include <memory>
#include <optional>

#include "fuzz_support.h"
#include "gamedata/tdb.h"
#include "gamedata/tdb_access.h"

namespace {

using namespace rw;

bool SameTable(const TdbTable& a, const TdbTable& b) {
  if (a.name != b.name || a.flags != b.flags || a.recordSize != b.recordSize || a.word10 != b.word10 ||
      a.capacity != b.capacity || a.recordCount != b.recordCount || a.deletedCount != b.deletedCount ||
      a.firstDeleted != b.firstDeleted || a.indexCount != b.indexCount || a.records != b.records ||
      a.tail != b.tail || a.fields.size() != b.fields.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    const TdbField &x = a.fields[i], &y = b.fields[i];
    if (x.name != y.name || x.type != y.type || x.bitOffset != y.bitOffset || x.bitWidth != y.bitWidth)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteSpan file = fuzz::Span(data, size);
  const auto db = ParseTdb(file);
  TdbLibrary lib;
  const std::int32_t h = lib.TDBOpenBytes(file);
  RW_FUZZ_CHECK((h >= 0) == db.ok());
  // The same bytes as a file, the way the roster reader opens its working copies.
  const std::int32_t fromFile = lib.TDBOpen(fuzz::ScratchFile("fuzzed.tdb", file));
  RW_FUZZ_CHECK((fromFile >= 0) == db.ok());
  if (!db) return 0;
  RW_FUZZ_CHECK(lib.TDBDatabaseGetTableCount(fromFile) == static_cast<std::int32_t>(db->tables.size()));
  RW_FUZZ_CHECK(lib.TDBClose(fromFile));

  const std::int32_t tables = lib.TDBDatabaseGetTableCount(h);
  RW_FUZZ_CHECK(tables == static_cast<std::int32_t>(db->tables.size()));
  // Every record read costs a lookup; a budget keeps one input fast whatever its shape.
  std::size_t budget = 200000;
  for (std::int32_t t = 0; t < tables; ++t) {
    TDBTableProperties props;
    RW_FUZZ_CHECK(lib.TDBTableGetProperties(h, t, props));
    const TdbTable& table = db->tables[static_cast<std::size_t>(t)];
    RW_FUZZ_CHECK(props.RecordCount == table.recordCount);
    RW_FUZZ_CHECK(props.FieldCount == static_cast<std::int32_t>(table.fields.size()));
    // A table holds no more records than its bytes.
    RW_FUZZ_CHECK(
        static_cast<std::uint64_t>(props.RecordCount) * std::max<std::uint32_t>(table.recordSize, 1) <= size);
    const TdbTable* named = db->FindTable(props.Name);
    if (!named) continue;  // a name with a NUL inside is reported cut
    for (const TdbField& listed : named->fields) {
      const TdbField& f = *named->FindField(listed.name);  // names may repeat: the first one answers
      for (std::int32_t r = -1; r <= named->recordCount && budget > 0; ++r, --budget) {
        const std::int32_t v = lib.TDBFieldGetValueAsInteger(h, props.Name, f.name, r);
        const auto direct = r >= 0 ? GetInteger(*db, *named, f, static_cast<std::uint32_t>(r)) : std::nullopt;
        RW_FUZZ_CHECK(v == (direct ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*direct)) : 0));
        // Buffers of exactly the size given, so that a write past them is caught.
        const std::size_t sizes[] = {1, 5, 32, 248};
        const std::size_t n = sizes[static_cast<std::size_t>(r + 1) % 4];
        const auto buffer = std::make_unique<char[]>(n);
        const bool got = lib.TDBFieldGetValueAsString(h, props.Name, f.name, r, buffer.get(), n);
        RW_FUZZ_CHECK(std::find(buffer.get(), buffer.get() + n, '\0') != buffer.get() + n);
        // Texts: fixed-width strings and the heap's variable-length ones; a text that cannot be
        // read is empty, never a refusal of the database.
        const auto text =
            r >= 0
                ? std::optional<Result<std::string>>(GetText(*db, *named, f, static_cast<std::uint32_t>(r)))
                : std::nullopt;
        const bool readable = text && text->ok();
        RW_FUZZ_CHECK(got == readable);
        if (readable)
          RW_FUZZ_CHECK(std::string(buffer.get()) ==
                        (*text)->substr(0, (*text)->find('\0')).substr(0, n - 1));
        RW_FUZZ_CHECK(lib.TDBTableRecordDeleted(h, props.Name, r) ==
                      (r >= 0 && named->IsDeleted(static_cast<std::uint32_t>(r))));
      }
    }
  }
  TDBTableProperties untouched;
  RW_FUZZ_CHECK(!lib.TDBTableGetProperties(h, tables, untouched));
  RW_FUZZ_CHECK(lib.TDBClose(h));
  RW_FUZZ_CHECK(!lib.TDBClose(h));

  const auto written = WriteTdb(*db);
  RW_FUZZ_CHECK(written.ok());
  const auto reread = ParseTdb(*written);
  RW_FUZZ_CHECK(reread.ok());
  RW_FUZZ_CHECK(reread->endian == db->endian && reread->tables.size() == db->tables.size());
  for (std::size_t i = 0; i < db->tables.size(); ++i)
    RW_FUZZ_CHECK(SameTable(reread->tables[i], db->tables[i]));
  return 0;
}
