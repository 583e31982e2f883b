// The code-pattern search against a plain reference: the fast scan finds exactly the first
// match the definition gives, and the anchor filter under it agrees with a byte-by-byte test at
// every vector level the processor offers.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gamelink/pattern.h"
#include "gamelink/scan.h"

namespace {

using namespace rw;

// The definition, one candidate at a time.
std::int32_t PlainLocate(std::string_view code, const ArrStr& runs, const ArrInt& gaps) {
  if (runs.empty() || runs[0].empty()) return -1;
  std::vector<std::uint64_t> offsets(runs.size(), 0);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const std::int64_t gap = i - 1 < gaps.size() ? gaps[i - 1] : 0;
    if (gap < 0) return -1;
    offsets[i] = offsets[i - 1] + runs[i - 1].size() + static_cast<std::uint64_t>(gap);
  }
  const std::uint64_t span = offsets.back() + runs.back().size();
  for (std::uint64_t p = 0; p + span <= code.size() && p <= INT32_MAX; ++p) {
    bool all = true;
    for (std::size_t i = 0; i < runs.size() && all; ++i)
      all = code.substr(static_cast<std::size_t>(p + offsets[i]), runs[i].size()) == runs[i];
    if (all) return static_cast<std::int32_t>(p);
  }
  return -1;
}

std::size_t PlainAnchor(const std::uint8_t* data, const scan::Anchor& a, std::size_t from, std::size_t end) {
  for (std::size_t p = from; p < end; ++p) {
    if (data[p + a.offA] == a.byteA && (a.single || data[p + a.offB] == a.byteB)) return p;
  }
  return scan::kNone;
}

// A pattern text from fuzzed bytes: mostly literal pairs, some wildcard and capture pairs.
std::string PatternFrom(std::string_view bytes) {
  static const char* kWild[] = {"??", "XX", "YY", "ZZ", "x?", "-1"};
  static const char* kHex = "0123456789ABCDEF";
  std::string p;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto sel = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    if (sel < 40) {
      p += kWild[sel % 6];
    } else {
      p += kHex[b >> 4];
      p += kHex[b & 15];
    }
  }
  return p;
}

void Differential(std::string_view code, std::string_view pattern) {
  ArrStr runs, texts;
  ArrInt gaps;
  ParsePattern(pattern, runs, gaps, texts);
  RW_FUZZ_CHECK(gaps.size() == texts.size());
  const std::int32_t fast = LocateRuns(code, runs, gaps);
  RW_FUZZ_CHECK(fast == PlainLocate(code, runs, gaps));

  TPattern result;
  std::int32_t found = -1;
  try {
    found = FindPattern(code, pattern, result);
  } catch (const ConversionError&) {
    return;  // a capture wider than 32 bits: the user's error, reported by the general handler
  }
  const bool startsLiteral = pattern.size() >= 2 && std::isxdigit(static_cast<unsigned char>(pattern[0])) &&
                             std::isxdigit(static_cast<unsigned char>(pattern[1]));
  RW_FUZZ_CHECK(found == (startsLiteral && pattern.size() % 2 == 0 ? fast : -1));
  RW_FUZZ_CHECK(result.MatchOffset == found);
  if (found >= 0) {
    RW_FUZZ_CHECK(!result.MatchHex.empty());
    RW_FUZZ_CHECK(result.MatchHex ==
                  BytesToHex(code.substr(static_cast<std::size_t>(found), result.MatchHex.size() / 2)));
  } else {
    RW_FUZZ_CHECK(result.MatchHex.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  // Byte 0 chooses where the pattern ends; the rest of the input is the code.
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t patternBytes = 2 + data[0] % 64;
  const std::string_view head = all.substr(1, std::min(patternBytes, size - 1));
  const std::string_view code = all.substr(1 + head.size());

  Differential(code, PatternFrom(head));
  Differential(code, head);  // the raw bytes as a pattern text

  // The anchor filter on its own, at every level.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(code.data());
  if (code.size() >= 4) {
    scan::Anchor a;
    a.offA = data[1] % 8;
    a.byteA = data[2];
    a.offB = a.offA + data[3] % 24;
    a.byteB = data[4];
    a.single = (data[5] & 1) != 0;
    const std::size_t reach = std::max(a.offA, a.offB);
    if (reach < code.size()) {
      const std::size_t end = code.size() - reach;
      const std::size_t from = std::min<std::size_t>(data[6], end);
      const std::size_t expected = PlainAnchor(bytes, a, from, end);
      for (scan::Level level :
           {scan::Level::Scalar, scan::Level::Sse2, scan::Level::Avx2, scan::Level::Avx512}) {
        if (!scan::Supported(level)) continue;
        RW_FUZZ_CHECK(scan::FindAnchor(bytes, code.size(), a, from, end, level) == expected);
      }
    }
  }
  return 0;
}
