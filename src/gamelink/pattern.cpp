#include "gamelink/pattern.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/bytes.h"
#include "gamelink/scan.h"

namespace rw {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string TwoDigits(std::int32_t n) {
  std::string s = std::to_string(n);
  if (s.size() == 1) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

std::string BytesToHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  }
  return out;
}

std::string SwapHexPairs(std::string_view hex) {
  std::string in(hex);
  if (in.size() % 2) in.insert(in.begin(), '0');
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = in.size(); i >= 2; i -= 2) out.append(in, i - 2, 2);
  return out;
}

std::string BytesToHexLE(std::string_view bytes) {
  return SwapHexPairs(BytesToHex(bytes));
}

Result<std::int32_t> TryHexToInt(std::string_view hex) {
  const std::string text = hex.empty() ? std::string("00") : std::string(hex);
  std::uint64_t value = 0;
  bool ok = true;
  for (char c : text) {
    const int d = HexValue(c);
    if (d < 0) {
      ok = false;
      break;
    }
    value = (value << 4) | static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFull) {
      ok = false;
      break;
    }
  }
  if (!ok) return MakeError(ErrorCode::Conversion, "'$" + text + "' is not a valid integer value");
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int32_t HexToInt(std::string_view hex) {
  auto r = TryHexToInt(hex);
  if (!r) throw ConversionError(r.error().message);
  return *r;
}

std::int32_t BytesToInt(std::string_view bytes) {
  // Little-endian: the last byte is the most significant. Bytes past the fourth may only be
  // zero, since the value must stay below 2^32 as a hex text of the same bytes must.
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i >= 4) {
      if (b != 0) throw ConversionError("'$" + BytesToHexLE(bytes) + "' is not a valid integer value");
      continue;
    }
    value = (value << 8) | b;
  }
  return static_cast<std::int32_t>(value);
}

std::string SecondsToClock(std::int32_t seconds) {
  const std::int32_t minutes = seconds / 60;
  const std::int32_t rest = seconds - 60 * minutes;
  return TwoDigits(minutes) + ":" + TwoDigits(rest);
}

void ParsePattern(std::string_view pattern, ArrStr& literalRuns, ArrInt& wildcardLengths,
                  ArrStr& wildcardTexts) {
  literalRuns.clear();
  wildcardLengths.clear();
  wildcardTexts.clear();
  if (pattern.size() % 2) return;
  bool prevLiteral = false, prevWildcard = false;
  for (std::size_t i = 0; i < pattern.size(); i += 2) {
    const int hi = HexValue(pattern[i]);
    const int lo = HexValue(pattern[i + 1]);
    if (hi >= 0 && lo >= 0) {
      if (!prevLiteral) literalRuns.emplace_back();
      literalRuns.back() += static_cast<char>(hi * 16 + lo);
      prevLiteral = true;
      prevWildcard = false;
    } else {
      if (!prevWildcard) {
        wildcardLengths.push_back(0);
        wildcardTexts.emplace_back();
      }
      wildcardLengths.back() += 1;
      wildcardTexts.back().append(pattern.substr(i, 2));
      prevWildcard = true;
      prevLiteral = false;
    }
  }
}

namespace {

// A search prepared from a pattern's runs: the needle and the end of its candidate starts in
// `code`. `valid` is false when the runs cannot match (no first run, a negative gap, longer than
// the code). The needle refers to the run texts, which must outlive it.
struct PreparedRuns {
  scan::Needle needle;
  std::size_t end = 0;
  bool valid = false;
};

PreparedRuns PrepareRuns(std::string_view code, const ArrStr& literalRuns, const ArrInt& wildcardLengths) {
  PreparedRuns prepared;
  if (literalRuns.empty() || literalRuns[0].empty()) return prepared;
  // Offsets of the runs from the start of run 0; only the wildcard runs between two literal
  // runs count.
  std::vector<std::pair<std::size_t, std::string_view>> placed;
  placed.reserve(literalRuns.size());
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < literalRuns.size(); ++i) {
    if (i > 0) {
      const std::int64_t gap = i - 1 < wildcardLengths.size() ? wildcardLengths[i - 1] : 0;
      if (gap < 0) return prepared;
      offset += literalRuns[i - 1].size() + static_cast<std::uint64_t>(gap);
      if (offset > code.size()) return prepared;
    }
    placed.emplace_back(static_cast<std::size_t>(offset), literalRuns[i]);
  }
  const std::uint64_t span = offset + literalRuns.back().size();
  if (span > code.size()) return prepared;
  // Candidate starts are [0, end); past 2^31 - 1 an offset is not representable.
  prepared.end = static_cast<std::size_t>(
      std::min<std::uint64_t>(code.size() - span + 1, static_cast<std::uint64_t>(INT32_MAX) + 1));
  prepared.needle = scan::MakeNeedle(std::move(placed));
  prepared.valid = true;
  return prepared;
}

// The parts of FindPattern around the search: the pattern's runs, and the result filled in from
// the offset found.
struct ParsedPattern {
  ArrStr literals, wildcardTexts;
  ArrInt wildcardLengths;
  bool searchable = false;  // starts with a literal pair and has a literal run
};

ParsedPattern ParseForSearch(std::string_view pattern) {
  ParsedPattern parsed;
  ParsePattern(pattern, parsed.literals, parsed.wildcardLengths, parsed.wildcardTexts);
  const bool startsLiteral = pattern.size() >= 2 && HexValue(pattern[0]) >= 0 && HexValue(pattern[1]) >= 0;
  parsed.searchable = startsLiteral && !parsed.literals.empty();
  return parsed;
}

void FillResult(std::string_view code, std::string_view pattern, const ArrStr& wildcardTexts,
                std::int32_t offset, TPattern& result) {
  result = TPattern{};
  result.Pattern = std::string(pattern);
  if (offset >= 0) {
    const std::size_t pairs = pattern.size() / 2;
    const std::size_t avail = std::min(pairs, code.size() - static_cast<std::size_t>(offset));
    result.MatchHex = BytesToHex(code.substr(static_cast<std::size_t>(offset), avail));
  }
  result.MatchOffset = offset;
  for (const std::string& text : wildcardTexts) {
    const std::size_t at = result.Pattern.find(text);
    std::string capture;
    if (at != std::string::npos && at < result.MatchHex.size())
      capture = result.MatchHex.substr(at, text.size());
    std::string* memHex = nullptr;
    std::string* numHex = nullptr;
    std::int32_t* value = nullptr;
    switch (text[0]) {
      case 'X':
      case 'x':
        memHex = &result.XMemHex, numHex = &result.XNumHex, value = &result.XValue;
        break;
      case 'Y':
      case 'y':
        memHex = &result.YMemHex, numHex = &result.YNumHex, value = &result.YValue;
        break;
      case 'Z':
      case 'z':
        memHex = &result.ZMemHex, numHex = &result.ZNumHex, value = &result.ZValue;
        break;
      default:
        break;  // a run that only skips bytes records nothing
    }
    if (memHex) {
      *memHex = capture;
      *numHex = SwapHexPairs(capture);
      *value = HexToInt(*numHex);
    }
  }
}

}  // namespace

std::int32_t LocateRuns(std::string_view code, const ArrStr& literalRuns, const ArrInt& wildcardLengths) {
  return LocateRuns(code, literalRuns, wildcardLengths, scan::BestLevel());
}

std::int32_t LocateRuns(std::string_view code, const ArrStr& literalRuns, const ArrInt& wildcardLengths,
                        scan::Level level) {
  const PreparedRuns prepared = PrepareRuns(code, literalRuns, wildcardLengths);
  if (!prepared.valid) return -1;
  const std::size_t p =
      scan::FindNeedle(AsBytes(code).data(), code.size(), prepared.needle, 0, prepared.end, level);
  return p == scan::kNone ? -1 : static_cast<std::int32_t>(p);
}

std::int32_t FindPattern(std::string_view code, std::string_view pattern, TPattern& result) {
  const ParsedPattern parsed = ParseForSearch(pattern);
  const std::int32_t offset =
      parsed.searchable ? LocateRuns(code, parsed.literals, parsed.wildcardLengths) : -1;
  FillResult(code, pattern, parsed.wildcardTexts, offset, result);
  return offset;
}

void FindPatterns(std::string_view code, std::span<const std::string_view> patterns,
                  std::span<TPattern> results) {
  const std::size_t count = std::min(patterns.size(), results.size());
  // Parsed in place before any needle refers to their run texts; never resized afterwards.
  std::vector<ParsedPattern> parsed(count);
  std::vector<PreparedRuns> searches(count);
  std::vector<std::int32_t> offsets(count, -1);
  std::vector<bool> searching(count, false);
  std::size_t left = 0;  // patterns still searched
  std::size_t stop = 0;  // past the last candidate start of any of them
  for (std::size_t k = 0; k < count; ++k) {
    parsed[k] = ParseForSearch(patterns[k]);
    if (!parsed[k].searchable) continue;
    searches[k] = PrepareRuns(code, parsed[k].literals, parsed[k].wildcardLengths);
    if (!searches[k].valid) continue;
    searching[k] = true;
    ++left;
    stop = std::max(stop, searches[k].end);
  }
  // Each pattern's candidate starts in order, piece by piece: a pattern's first match in the
  // earliest piece that has one is its first match in the code. Every pattern still searched
  // reads a piece while it is in the cache, so the code comes from memory once, not once a
  // pattern.
  const scan::Level level = scan::BestLevel();
  for (std::size_t from = 0; left != 0 && from < stop; from += kPatternPieceSize) {
    for (std::size_t k = 0; k < count; ++k) {
      if (!searching[k] || from >= searches[k].end) continue;
      const std::size_t to = from + std::min(kPatternPieceSize, searches[k].end - from);
      const std::size_t p =
          scan::FindNeedle(AsBytes(code).data(), code.size(), searches[k].needle, from, to, level);
      if (p != scan::kNone) {
        offsets[k] = static_cast<std::int32_t>(p);
        searching[k] = false;
        --left;
      }
    }
  }
  for (std::size_t k = 0; k < count; ++k)
    FillResult(code, patterns[k], parsed[k].wildcardTexts, offsets[k], results[k]);
}

}  // namespace rw
