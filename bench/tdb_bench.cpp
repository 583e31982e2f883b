// A 10 MB database of 185 tables and 1.2 million values (five of the tables keep their texts
// in a string heap): the whole `tdb --format json` dump against reading the same file and
// nothing else, and the by-name integer call on a table late in the file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <ostream>
#include <random>

#include "cli/commands.h"
#include "common/files.h"
#include "gamedata/tdb.h"
#include "gamedata/tdb_access.h"

namespace {

namespace fs = std::filesystem;

// 185 tables of 650 records each, with ten fields per record, make 120,250 records and 1,202,500
// values; the first kHeapTables tables store their two text fields in a heap instead of fixed
// 256-byte strings.
constexpr int kTables = 185;
constexpr int kHeapTables = 5;
constexpr std::uint16_t kRecords = 650;

// The database is built and written to a uniquely named temp file only on the first call; later
// calls return the same path.
const std::string& DatabasePath() {
  static const std::string path = [] {
    rw::TdbDatabase db;
    db.endian = rw::TdbEndian::Little;
    std::mt19937 rng(2007);
    for (int t = 0; t < kTables; ++t) {
      const bool heap = t < kHeapTables;
      std::vector<rw::TdbFieldSpec> specs;
      specs.push_back({"FNME", heap ? rw::kTdbVarText8 : rw::kTdbString, 256});
      specs.push_back({"LNME", heap ? rw::kTdbVarText8 : rw::kTdbString, 256});
      // Eight integer fields, VA__ to VH__, with widths 4, 7, 10, and so on up to 25 bits; the
      // odd-numbered ones are signed.
      for (int f = 0; f < 8; ++f) {
        specs.push_back({std::string("V") + static_cast<char>('A' + f) + "__",
                         f % 2 ? rw::kTdbSigned : rw::kTdbUnsigned, static_cast<std::uint32_t>(4 + f * 3)});
      }
      // Table t is named T, two letters, X: for example, t = 184 gives 184/26 = 7 ('H') and 184%26
      // = 2 ('C'), so "THCX".
      const std::string name = {'T', static_cast<char>('A' + t / 26 % 26), static_cast<char>('A' + t % 26),
                                'X'};
      auto table = rw::NewTable(name, specs, kRecords, kRecords);
      rw::TdbTable& tt = *table;
      rw::TdbHeapWriter w;
      w.endian = db.endian;
      w.Start();
      if (heap) tt.flags = 0x22;
      for (std::uint32_t r = 0; r < kRecords; ++r) {
        const std::string first = "First" + std::to_string(rng() % 100000);
        const std::string last = "Lastname" + std::to_string(rng() % 100000);
        if (heap) {
          rw::SetTextSlot(db, tt, "FNME", r, *w.Add(rw::kTdbVarText8, first));
          rw::SetTextSlot(db, tt, "LNME", r, *w.Add(rw::kTdbVarText8, last));
        } else {
          rw::SetString(tt, "FNME", r, first);
          rw::SetString(tt, "LNME", r, last);
        }
        for (int f = 0; f < 8; ++f) {
          const std::uint32_t width = static_cast<std::uint32_t>(4 + f * 3);
          // The value stays below 2^(width-1), so it fits even after negation: for f = 1 (width
          // 7), v < 64 and the stored value is -v.
          const std::int64_t v = static_cast<std::int64_t>(rng() % (1u << (width - 1)));
          rw::SetInteger(db, tt, std::string("V") + static_cast<char>('A' + f) + "__", r, f % 2 ? -v : v);
        }
      }
      // This runs after every record's texts have been added, so the heap is complete when its
      // size and bytes are copied onto the table.
      if (heap) {
        tt.word10 = static_cast<std::uint32_t>(w.heap.size());
        tt.tail = w.heap;
      }
      db.tables.push_back(std::move(tt));
    }
    const fs::path file = fs::temp_directory_path() /
                          ("rinkwarden-tdb-bench-" + std::to_string(std::random_device{}()) + ".tdb");
    (void)rw::WriteFileAtomic(file.string(), *rw::WriteTdb(db));
    return file.string();
  }();
  // Removed when the benchmark ends: ten megabytes per run would pile up in the temp folder.
  static const struct Remover {
    // The remover is constructed after path, so it is destroyed first, and path is still valid
    // here. The error_code form keeps a failed removal from throwing during exit.
    ~Remover() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } remover;
  return path;
}

// The stream discards all output, so BM_DumpJson times the dump without storing it; returning c
// and n tells the stream each write succeeded.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = DatabasePath();
  for (auto _ : state) {
    auto bytes = rw::ReadWholeFile(path);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_DumpJson(benchmark::State& state) {
  rw::cli::TdbOptions o;
  o.file = DatabasePath();
  o.format = "json";
  o.text = rw::TextEncoding{};
  NullBuffer nb;
  std::ostream out(&nb), err(&nb);
  for (auto _ : state) {
    // A nonzero return marks the run as failed, so a broken dump does not report a time.
    if (rw::cli::RunTdb(o, out, err) != 0) state.SkipWithError("the dump failed");
  }
  state.counters["values"] = static_cast<double>(kTables) * kRecords * 10;
}
BENCHMARK(BM_DumpJson)->Unit(benchmark::kMillisecond);

// Every value of the last table read by name: with 185 tables, a search per call would show.
void BM_IntegerByName(benchmark::State& state) {
  rw::TdbLibrary lib;
  // The table read is the last one built, "THCX" (index 184).
  const int h = lib.TDBOpen(DatabasePath());
  const std::string table = {'T', static_cast<char>('A' + (kTables - 1) / 26 % 26),
                             static_cast<char>('A' + (kTables - 1) % 26), 'X'};
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int32_t r = 0; r < kRecords; ++r) {
      for (const char* f : {"VA__", "VB__", "VC__", "VD__", "VE__", "VF__", "VG__", "VH__"})
        sum += lib.TDBFieldGetValueAsInteger(h, table, f, r);
    }
    benchmark::DoNotOptimize(sum);
  }
  // 650 records × 8 fields gives 5,200 by-name reads per iteration.
  state.SetItemsProcessed(state.iterations() * kRecords * 8);
}
BENCHMARK(BM_IntegerByName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
