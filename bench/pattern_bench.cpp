// Throughput of the code-pattern search beside the references that bound it, each measured in
// the same run over the same buffer: memchr for an absent byte (the read limit of one core) and
// a search by the plain definition on top of glibc memmem (memmem of the first literal run, the
// later runs checked at each occurrence). Four kinds of buffer:
//   random    64 MiB of pseudo-random bytes;
//   code      64 MiB of real x86-64 machine code (the .text of the largest libLLVM here, repeated);
//   l2code    2 MiB of that code: a code section that stays in the cache, where the cost of the
//             scan loop itself shows;
//   nearmiss  2 MiB of copies of the pattern, each with one literal byte changed: a candidate
//             every few dozen bytes, where the cost per candidate shows.
// Each pattern is planted once at the very end, so every search walks the whole buffer.
//
// The registered benchmarks give each figure on its own. The table printed after them is what to
// quote: the machine's memory bandwidth moves by a third within seconds with whatever else runs
// on it, so the three searches over a buffer are timed in interleaved rounds (memchr, the search,
// memmem, again and again) and each ratio is the median of the rounds' ratios. --rounds=N sets
// the number of rounds (default 15); --level=NAME (scalar, sse2, avx2, avx512) times the search
// at that instruction-set level instead of the widest one the processor has, to see what an
// older processor gets; --benchmark_filter='^$' prints only the table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "gamelink/discovery.h"
#include "gamelink/pattern.h"
#include "gamelink/scan.h"

namespace {

constexpr std::size_t kLargeSize = 64u << 20;
constexpr std::size_t kCacheSize = 2u << 20;
constexpr unsigned char kAbsentByte = 0x5A;  // no game pattern contains it

const auto& kPatterns = rw::kAddressPatterns;
constexpr rw::scan::Level kLevels[] = {rw::scan::Level::Scalar, rw::scan::Level::Sse2, rw::scan::Level::Avx2,
                                       rw::scan::Level::Avx512};
constexpr int kPatternCount = static_cast<int>(rw::kAddressPatterns.size());

struct Parsed {
  rw::ArrStr literals;
  rw::ArrInt lengths;
  rw::ArrStr texts;
};

Parsed Parse(std::string_view pattern) {
  Parsed p;
  rw::ParsePattern(pattern, p.literals, p.lengths, p.texts);
  return p;
}

bool IsHexPair(std::string_view pair) {
  return std::isxdigit(static_cast<unsigned char>(pair[0])) &&
         std::isxdigit(static_cast<unsigned char>(pair[1]));
}

// The pattern's bytes with its wildcards filled in.
std::string Instance(std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i + 1 < pattern.size(); i += 2) {
    const std::string pair(pattern.substr(i, 2));
    out += IsHexPair(pair) ? static_cast<char>(std::stoi(pair, nullptr, 16)) : '\x11';
  }
  return out;
}

// Fills the tail of `buf` with all eight patterns, one after another.
void PlantPatterns(std::string& buf) {
  std::string tail;
  for (std::string_view p : kPatterns) tail += Instance(p);
  buf.replace(buf.size() - tail.size(), tail.size(), tail);
}

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
  std::string b(size, '\0');
  std::uint64_t x = seed;
  for (std::size_t i = 0; i < b.size(); i += 8) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    for (std::size_t k = 0; k < 8 && i + k < b.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(x >> (8 * k));
      if (c == kAbsentByte) c = 0x5B;
      b[i + k] = static_cast<char>(c);
    }
  }
  return b;
}

// The .text section of an ELF64 little-endian file, every offset checked; empty on failure.
std::string TextSection(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const rw::ByteReader r(rw::AsBytes(file));
  auto u64 = [&](std::uint64_t at) -> std::optional<std::uint64_t> {
    auto lo = r.U32LeAt(at), hi = r.U32LeAt(at + 4);
    if (!lo || !hi) return std::nullopt;
    return *lo | std::uint64_t{*hi} << 32;
  };
  if (file.size() < 64 ||
      file.compare(0, 4,
                   "\x7F"
                   "ELF") != 0 ||
      file[4] != 2 || file[5] != 1)
    return {};
  const auto shoff = u64(0x28);
  const auto shentsize = r.U16LeAt(0x3A), shnum = r.U16LeAt(0x3C), shstrndx = r.U16LeAt(0x3E);
  if (!shoff || !shentsize || !shnum || !shstrndx || *shentsize < 64 || *shstrndx >= *shnum) return {};
  auto header = [&](std::uint64_t i) { return *shoff + i * *shentsize; };
  const auto strOff = u64(header(*shstrndx) + 24);
  if (!strOff) return {};
  for (std::uint64_t i = 0; i < *shnum; ++i) {
    const auto name = r.U32LeAt(header(i));
    const auto off = u64(header(i) + 24), size = u64(header(i) + 32);
    if (!name || !off || !size) return {};
    const auto nameBytes = r.SpanAt(*strOff + *name, 6);
    if (!nameBytes || std::memcmp(nameBytes->data(), ".text", 6) != 0) continue;
    const auto body = r.SpanAt(*off, *size);
    return body ? rw::ToString(*body) : std::string();
  }
  return {};
}

std::string CodeSource() {
  namespace fs = std::filesystem;
  std::string best;
  std::uintmax_t bestSize = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/x86_64-linux-gnu", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("libLLVM", 0) != 0 || name.find(".so") == std::string::npos || !e.is_regular_file(ec))
      continue;
    if (e.file_size(ec) > bestSize) bestSize = e.file_size(ec), best = e.path().string();
  }
  if (best.empty()) best = "/usr/lib/x86_64-linux-gnu/libstdc++.so.6";
  return best;
}

const std::string& MachineCode() {
  static const std::string text = [] {
    const std::string source = CodeSource();
    std::string t = TextSection(source);
    std::fprintf(stderr, "machine code: .text of %s, %zu bytes\n", source.c_str(), t.size());
    if (t.empty()) t = RandomBytes(kCacheSize, 7);
    return t;
  }();
  return text;
}

// `size` bytes of machine code from `from` on (wrapping around), the patterns at the end.
std::string CodeBytes(std::size_t size, std::size_t from) {
  const std::string& text = MachineCode();
  std::string b;
  b.reserve(size);
  from %= text.size();
  while (b.size() < size) {
    b.append(text, from, std::min(text.size() - from, size - b.size()));
    from = 0;
  }
  PlantPatterns(b);
  return b;
}

// Copies of the pattern back to back, its wildcards random and one literal byte of each copy
// changed; the unchanged pattern at the end.
std::string NearMisses(std::string_view pattern, std::size_t size) {
  const std::string exact = Instance(pattern);
  std::vector<std::size_t> literal;
  for (std::size_t i = 0; i * 2 + 1 < pattern.size(); ++i) {
    if (IsHexPair(pattern.substr(i * 2, 2))) literal.push_back(i);
  }
  std::mt19937 rng(static_cast<unsigned>(pattern.size()));
  std::string b;
  b.reserve(size);
  while (b.size() + 2 * exact.size() < size) {
    std::string copy = exact;
    for (std::size_t i = 0; i < copy.size(); ++i) {
      if (!std::binary_search(literal.begin(), literal.end(), i)) copy[i] = static_cast<char>(rng());
    }
    const std::size_t k = literal[rng() % literal.size()];
    copy[k] = static_cast<char>(copy[k] ^ static_cast<char>(1 + rng() % 255));
    b += copy;
  }
  b.append(size - b.size() - exact.size(), '\xCC');
  return b + exact;
}

enum Kind { kRandom, kCode, kL2Code, kNearMiss, kKinds };
const char* const kKindNames[kKinds] = {"random", "code", "l2code", "nearmiss"};

// The buffer of a kind for a pattern (only near-miss buffers differ between patterns).
const std::string& Buffer(int kind, int pattern) {
  static std::map<std::pair<int, int>, std::unique_ptr<std::string>> cache;
  const auto key = std::make_pair(kind, kind == kNearMiss ? pattern : 0);
  auto& slot = cache[key];
  if (!slot) {
    std::string b;
    switch (kind) {
      case kRandom:
        b = RandomBytes(kLargeSize, 0x9E3779B97F4A7C15ull);
        PlantPatterns(b);
        break;
      case kCode:
        b = CodeBytes(kLargeSize, 0);
        break;
      case kL2Code:
        b = CodeBytes(kCacheSize, MachineCode().size() / 3);
        break;
      default:
        b = NearMisses(kPatterns[static_cast<std::size_t>(pattern)], kCacheSize);
        break;
    }
    slot = std::make_unique<std::string>(std::move(b));
  }
  return *slot;
}

// memchr's speed does not depend on the bytes, only on the size and where they lie: an
// absent byte over a buffer of the kind's size, cache-resident exactly when the kind's is.
const std::string& MemchrBuffer(int kind) {
  static const std::string large = RandomBytes(kLargeSize, 3), small = RandomBytes(kCacheSize, 5);
  return kind == kRandom || kind == kCode ? large : small;
}

void BM_FindPattern(benchmark::State& state, int kind, int pattern) {
  const std::string& buf = Buffer(kind, pattern);
  rw::TPattern r;
  for (auto _ : state)
    benchmark::DoNotOptimize(rw::FindPattern(buf, kPatterns[static_cast<std::size_t>(pattern)], r));
  const std::size_t expected =
      buf.size() - (kind == kNearMiss ? Instance(kPatterns[static_cast<std::size_t>(pattern)]).size() : 256);
  if (r.MatchOffset < 0 || static_cast<std::size_t>(r.MatchOffset) < expected)
    state.SkipWithError("pattern not found at the end");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

void BM_Memchr(benchmark::State& state, int kind, int /*pattern*/) {
  const std::string& buf = MemchrBuffer(kind);
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(buf.data(), kAbsentByte, buf.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

// The plain definition on top of glibc memmem: every occurrence of the first literal run in
// turn, the later runs compared there.
std::int64_t MemmemSearch(const std::string& buf, const Parsed& p) {
  std::vector<std::size_t> offsets{0};
  for (std::size_t i = 1; i < p.literals.size(); ++i)
    offsets.push_back(offsets.back() + p.literals[i - 1].size() + static_cast<std::size_t>(p.lengths[i - 1]));
  const std::size_t span = offsets.back() + p.literals.back().size();
  if (span > buf.size()) return -1;
  const std::string& first = p.literals[0];
  const char* const last = buf.data() + (buf.size() - span);
  for (const char* at = buf.data(); at <= last; ++at) {
    at = static_cast<const char*>(
        memmem(at, static_cast<std::size_t>(last - at) + first.size(), first.data(), first.size()));
    if (!at) return -1;
    bool all = true;
    for (std::size_t i = 1; i < p.literals.size() && all; ++i)
      all = std::memcmp(at + offsets[i], p.literals[i].data(), p.literals[i].size()) == 0;
    if (all) return at - buf.data();
  }
  return -1;
}

void BM_Memmem(benchmark::State& state, int kind, int pattern) {
  const std::string& buf = Buffer(kind, pattern);
  const Parsed p = Parse(kPatterns[static_cast<std::size_t>(pattern)]);
  std::int64_t found = -1;
  for (auto _ : state) benchmark::DoNotOptimize(found = MemmemSearch(buf, p));
  rw::TPattern r;
  if (found != rw::FindPattern(buf, kPatterns[static_cast<std::size_t>(pattern)], r))
    state.SkipWithError("memmem search disagrees with FindPattern");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

// The anchor filter alone at each instruction-set level, for pattern 4 over random data.
void BM_AnchorLevel(benchmark::State& state, rw::scan::Level level) {
  if (!rw::scan::Supported(level)) {
    state.SkipWithError("level not supported here");
    return;
  }
  const std::string& buf = Buffer(kRandom, 0);
  const auto* d = reinterpret_cast<const std::uint8_t*>(buf.data());
  const rw::scan::Anchor a{6, 0x7C, 7, 0x07, false};
  for (auto _ : state) {
    std::size_t p = 0, hits = 0;
    while ((p = rw::scan::FindAnchor(d, buf.size(), a, p, buf.size() - 7, level)) != rw::scan::kNone)
      ++p, ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

// The whole search at each level over the cache-resident code and pattern 1's near-misses.
void BM_SearchLevel(benchmark::State& state, int kind, rw::scan::Level level) {
  if (!rw::scan::Supported(level)) {
    state.SkipWithError("level not supported here");
    return;
  }
  const std::string& buf = Buffer(kind, 0);
  const Parsed p = Parse(kPatterns[0]);
  for (auto _ : state) benchmark::DoNotOptimize(rw::LocateRuns(buf, p.literals, p.lengths, level));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

void RegisterAll() {
  for (int kind = 0; kind < kKinds; ++kind) {
    const std::string kn = kKindNames[kind];
    for (int k = 0; k < kPatternCount; ++k) {
      const std::string suffix = "/" + kn + "/p" + std::to_string(k + 1);
      benchmark::RegisterBenchmark(("memchr" + suffix).c_str(), BM_Memchr, kind, k);
      benchmark::RegisterBenchmark(("FindPattern" + suffix).c_str(), BM_FindPattern, kind, k);
      benchmark::RegisterBenchmark(("memmem" + suffix).c_str(), BM_Memmem, kind, k);
    }
  }
  for (auto level : kLevels)
    benchmark::RegisterBenchmark((std::string("anchor/random/") + rw::scan::LevelName(level)).c_str(),
                                 BM_AnchorLevel, level);
  for (int kind : {kL2Code, kNearMiss}) {
    for (auto level : kLevels)
      benchmark::RegisterBenchmark(
          (std::string("level/") + kKindNames[kind] + "/p1/" + rw::scan::LevelName(level)).c_str(),
          BM_SearchLevel, kind, level);
  }
}

// Seconds for `repeat` calls of f.
template <typename F>
double Seconds(int repeat, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < repeat; ++k) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The table: for each buffer kind and pattern, `rounds` rounds of memchr, the search and the
// memmem search, each repeated to take about a millisecond at least; GB/s as medians over the
// rounds and the search's ratios as medians of the per-round ratios.
void PrintPairedTable(int rounds, rw::scan::Level level) {
  std::printf(
      "\nscan level: %s; GB/s (medians of %d interleaved rounds), and the search's ratio to\n"
      "each reference (the median of the rounds' ratios)\n",
      rw::scan::LevelName(level), rounds);
  std::printf("%-9s %-3s %8s %8s %8s %9s %9s\n", "data", "pat", "find", "memchr", "memmem", "/memchr",
              "/memmem");
  for (int kind = 0; kind < kKinds; ++kind) {
    const std::string& scratch = MemchrBuffer(kind);
    for (int k = 0; k < kPatternCount; ++k) {
      const std::string& buf = Buffer(kind, k);
      const std::string_view pattern = kPatterns[static_cast<std::size_t>(k)];
      const Parsed parsed = Parse(pattern);
      const int repeat = buf.size() >= kLargeSize ? 1 : 32;
      rw::TPattern r;
      auto memchrRun = [&] {
        benchmark::DoNotOptimize(std::memchr(scratch.data(), kAbsentByte, scratch.size()));
      };
      // The widest level through FindPattern, as discovery calls it; another through LocateRuns.
      auto findRun = [&] {
        if (level == rw::scan::BestLevel())
          benchmark::DoNotOptimize(rw::FindPattern(buf, pattern, r));
        else
          benchmark::DoNotOptimize(rw::LocateRuns(buf, parsed.literals, parsed.lengths, level));
      };
      auto memmemRun = [&] { benchmark::DoNotOptimize(MemmemSearch(buf, parsed)); };
      memchrRun(), findRun(), memmemRun();  // first touches
      std::vector<double> find, mc, mm, byMemchr, byMemmem;
      for (int round = 0; round < rounds; ++round) {
        const double tc = Seconds(repeat, memchrRun), tf = Seconds(repeat, findRun);
        // memmem is far slower on code; once a round is enough to pair it with the search.
        const double tm = Seconds(1, memmemRun) * repeat;
        const double bytes = static_cast<double>(buf.size()) * repeat;
        find.push_back(bytes / tf / 1e9),
            mc.push_back(static_cast<double>(scratch.size()) * repeat / tc / 1e9);
        mm.push_back(bytes / tm / 1e9);
        byMemchr.push_back(find.back() / mc.back()), byMemmem.push_back(tm / tf);
      }
      std::printf("%-9s p%-2d %8.2f %8.2f %8.2f %9.2f %9.2f\n", kKindNames[kind], k + 1, Median(find),
                  Median(mc), Median(mm), Median(byMemchr), Median(byMemmem));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  rw::scan::Level level = rw::scan::BestLevel();
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--level=", 8) == 0) {
      const std::string name = argv[i] + 8;
      bool known = false;
      for (auto l : kLevels) {
        if (name == rw::scan::LevelName(l)) level = l, known = true;
      }
      if (!known || !rw::scan::Supported(level)) {
        std::fprintf(stderr, "%s: --level=%s: %s (this processor goes up to %s)\n", argv[0], name.c_str(),
                     known ? "not supported here" : "unknown level; use scalar, sse2, avx2 or avx512",
                     rw::scan::LevelName(rw::scan::BestLevel()));
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPairedTable(rounds, level);
  return 0;
}
