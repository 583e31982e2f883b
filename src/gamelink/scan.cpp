#include "gamelink/scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The vector levels are compiled with target attributes and chosen at run time, so one build
// (64-bit or 32-bit) runs on any x86 processor.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define RW_SCAN_X86 1
#define RW_SSE2 __attribute__((target("sse2")))
#define RW_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#define RW_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))
#endif

namespace rw::scan {
namespace {

// log(count + 1) scaled so that the most common byte (00) is 255; one row per high nibble.
constexpr std::uint8_t kCommonness[256] = {
    255, 222, 206, 205, 212, 201, 190, 194, 216, 191, 180, 178, 191, 183, 176, 228,  // 00
    214, 196, 179, 173, 187, 176, 172, 171, 203, 169, 169, 169, 182, 169, 169, 199,  // 10
    206, 182, 165, 166, 234, 189, 166, 166, 204, 189, 165, 171, 181, 166, 188, 166,  // 20
    197, 206, 165, 171, 180, 181, 164, 167, 193, 206, 168, 191, 185, 178, 169, 173,  // 30
    203, 220, 176, 191, 218, 201, 182, 187, 247, 218, 174, 178, 224, 199, 173, 174,  // 40
    197, 168, 165, 188, 194, 187, 184, 188, 186, 161, 158, 187, 190, 186, 184, 183,  // 50
    187, 162, 160, 171, 191, 166, 212, 162, 185, 165, 162, 167, 186, 168, 167, 173,  // 60
    188, 163, 180, 181, 214, 202, 174, 179, 187, 166, 160, 176, 197, 174, 176, 182,  // 70
    198, 191, 169, 218, 219, 212, 169, 176, 185, 237, 157, 232, 185, 219, 163, 162,  // 80
    188, 160, 163, 160, 188, 166, 159, 159, 177, 156, 155, 155, 175, 158, 157, 160,  // 90
    182, 155, 155, 163, 167, 155, 155, 156, 180, 162, 170, 160, 177, 157, 157, 165,  // A0
    182, 160, 159, 161, 184, 162, 188, 180, 191, 186, 188, 168, 193, 170, 187, 175,  // B0
    210, 210, 189, 199, 188, 190, 196, 209, 192, 191, 178, 168, 167, 171, 177, 174,  // C0
    186, 184, 187, 176, 166, 171, 176, 173, 186, 174, 176, 182, 163, 172, 182, 192,  // D0
    195, 184, 180, 173, 173, 174, 183, 186, 221, 203, 182, 202, 180, 185, 187, 192,  // E0
    195, 178, 179, 182, 167, 175, 198, 193, 198, 187, 186, 185, 182, 201, 208, 230,  // F0
};

[[maybe_unused]] std::size_t Ctz(std::uint64_t v) {
  return static_cast<std::size_t>(std::countr_zero(v));
}

// Whether every run of the needle matches at start p; the caller keeps p + span within the data.
[[gnu::noinline]] bool RunsMatch(const std::uint8_t* d, const Needle& n, std::size_t p) {
  for (const auto& [off, bytes] : n.runs) {
    if (std::memcmp(d + p + off, bytes.data(), bytes.size()) != 0) return false;
  }
  return true;
}

// Positions [p, end) one at a time; also the tail of every vector path.
[[maybe_unused]] std::size_t ScanScalar(const std::uint8_t* d, const Anchor& a, std::size_t p,
                                        std::size_t end) {
  const std::uint8_t* pa = d + a.offA;
  const std::uint8_t* pb = d + a.offB;
  for (; p < end; ++p) {
    if (pa[p] == a.byteA && pb[p] == a.byteB) return p;
  }
  return kNone;
}

// memchr on byte A (glibc vectorises it), then a look at byte B: the portable path.
std::size_t ScanMemchr(const std::uint8_t* d, const Anchor& a, std::size_t p, std::size_t end) {
  const std::uint8_t* pa = d + a.offA;
  while (p < end) {
    const void* hit = std::memchr(pa + p, a.byteA, end - p);
    if (!hit) return kNone;
    p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - pa);
    if (a.single || d[a.offB + p] == a.byteB) return p;
    ++p;
  }
  return kNone;
}

// Candidates from an anchor filter, each verified in full: the portable path, and the head and
// tail of the block scans.
template <typename Filter>
std::size_t FindByFilter(const std::uint8_t* d, const Needle& n, std::size_t p, std::size_t end,
                         Filter filter) {
  while (p < end) {
    p = filter(p, end);
    if (p == kNone) return kNone;
    if (RunsMatch(d, n, p)) return p;
    ++p;
  }
  return kNone;
}

// The block scans below walk 64-byte blocks of candidate starts whose A bytes lie at an aligned
// address; byte B of each start sits the anchor distance further on, in the same block or the
// next. Blocks run while the next one lies inside the data and every position of the block is
// below `end`; the rest goes through the filter. Inside that range a 64-byte load at any
// candidate start stays inside the data.
struct BlockRange {
  std::size_t first = 0;  // first block position: A's byte there is 64-byte aligned
  std::size_t delta = 0;  // offB - offA, 1..63
  bool usable = false;
};

[[maybe_unused]] BlockRange PlanBlocks(const std::uint8_t* d, std::size_t size, const Needle& n,
                                       std::size_t p, std::size_t end) {
  BlockRange r;
  const Anchor& a = n.anchor;
  r.delta = a.offB - a.offA;
  const auto misalign = reinterpret_cast<std::uintptr_t>(d + a.offA + p) % 64;
  r.first = p + (misalign == 0 ? 0 : 64 - misalign);
  r.usable =
      !a.single && r.delta >= 1 && r.delta < 64 && r.first + 64 <= end && a.offA + r.first + 128 <= size;
  return r;
}

#ifdef RW_SCAN_X86
RW_SSE2 std::size_t ScanSse2(const std::uint8_t* d, const Anchor& a, std::size_t p, std::size_t end) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a.byteA));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(a.byteB));
  const std::uint8_t* pa = d + a.offA;
  const std::uint8_t* pb = d + a.offB;
  auto match = [&](std::size_t at) RW_SSE2 {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + at));
    return _mm_and_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(y, vb));
  };
  while (end - p >= 64) {
    const __m128i m0 = match(p), m1 = match(p + 16), m2 = match(p + 32), m3 = match(p + 48);
    const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
    if (_mm_movemask_epi8(any) != 0) {
      const std::uint64_t bits = static_cast<std::uint64_t>(_mm_movemask_epi8(m0)) |
                                 static_cast<std::uint64_t>(_mm_movemask_epi8(m1)) << 16 |
                                 static_cast<std::uint64_t>(_mm_movemask_epi8(m2)) << 32 |
                                 static_cast<std::uint64_t>(_mm_movemask_epi8(m3)) << 48;
      return p + Ctz(bits);
    }
    p += 64;
  }
  while (end - p >= 16) {
    const int bits = _mm_movemask_epi8(match(p));
    if (bits != 0) return p + Ctz(static_cast<std::uint64_t>(bits));
    p += 16;
  }
  return ScanScalar(d, a, p, end);
}

RW_SSE2 std::size_t NeedleSse2(const std::uint8_t* d, std::size_t size, const Needle& n, std::size_t p,
                               std::size_t end) {
  auto filter = [&](std::size_t f, std::size_t t) { return ScanSse2(d, n.anchor, f, t); };
  const BlockRange r = PlanBlocks(d, size, n, p, end);
  if (!r.usable) return FindByFilter(d, n, p, end, filter);
  if (const std::size_t q = FindByFilter(d, n, p, r.first, filter); q != kNone) return q;
  const __m128i va = _mm_set1_epi8(static_cast<char>(n.anchor.byteA));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(n.anchor.byteB));
  const std::uint8_t* pa = d + n.anchor.offA;
  auto bits = [](__m128i m) RW_SSE2 { return static_cast<std::uint64_t>(_mm_movemask_epi8(m)); };
  // As in NeedleAvx2: byte A from aligned loads, byte B from loads shifted by the anchor
  // distance, and one mask extraction per block unless the block has a candidate.
  const std::uint8_t* pb = pa + r.delta;
  auto match = [&](std::size_t at) RW_SSE2 {
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(pa + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + at));
    return _mm_and_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(y, vb));
  };
  // A candidate in full: the pattern's literal bytes compared under a mask of 0xFF under each
  // (zero exactly on a match), over only the 16-byte parts that hold literals.
  const auto* hp = reinterpret_cast<const __m128i*>(n.head.data());
  const auto* lp = reinterpret_cast<const __m128i*>(n.headLiteral.data());
  const int parts = (63 - std::countl_zero(n.headMask)) / 16 + 1;
  auto matches = [&](std::size_t q) RW_SSE2 {
    const auto* at = reinterpret_cast<const __m128i*>(d + q);
    __m128i diff = _mm_setzero_si128();
    for (int k = 0; k < parts; ++k)
      diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(_mm_loadu_si128(at + k), _mm_loadu_si128(hp + k)),
                                              _mm_loadu_si128(lp + k)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF &&
           (n.span <= 64 || RunsMatch(d, n, q));
  };
  // The last block start: all of its positions below `end`, the block after it inside the data.
  const std::size_t last = std::min(end - 64, size - n.anchor.offA - 128);
  std::size_t i = r.first;
  const auto ahead = reinterpret_cast<std::uintptr_t>(pa) + 8192;
  for (; i <= last; i += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
    const __m128i m0 = match(i), m1 = match(i + 16), m2 = match(i + 32), m3 = match(i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) != 0) [[unlikely]] {
      for (std::uint64_t c = bits(m0) | bits(m1) << 16 | bits(m2) << 32 | bits(m3) << 48; c != 0;
           c &= c - 1) {
        if (matches(i + Ctz(c))) [[unlikely]]
          return i + Ctz(c);
      }
    }
  }
  return FindByFilter(d, n, i, end, filter);
}

RW_AVX2 std::size_t ScanAvx2(const std::uint8_t* d, const Anchor& a, std::size_t p, std::size_t end) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a.byteA));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(a.byteB));
  const std::uint8_t* pa = d + a.offA;
  const std::uint8_t* pb = d + a.offB;
  auto match = [&](std::size_t at) RW_AVX2 {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa + at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb + at));
    return _mm256_and_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(y, vb));
  };
  auto bits = [&](__m256i m) RW_AVX2 {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
  };
  while (end - p >= 128) {
    const __m256i m0 = match(p), m1 = match(p + 32), m2 = match(p + 64), m3 = match(p + 96);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
    if (!_mm256_testz_si256(any, any)) {
      const std::uint64_t low = bits(m0) | bits(m1) << 32;
      if (low != 0) return p + Ctz(low);
      return p + 64 + Ctz(bits(m2) | bits(m3) << 32);
    }
    p += 128;
  }
  while (end - p >= 32) {
    const std::uint64_t b = bits(match(p));
    if (b != 0) return p + Ctz(b);
    p += 32;
  }
  return ScanScalar(d, a, p, end);
}

// The pattern's first 64 bytes for checking candidate starts: the bytes (0 under wildcards) and a
// mask of 0xFF under each literal byte, 32 bytes a register; `narrow` when no literal lies past
// the first 32 bytes, so one load checks a candidate.
struct HeadAvx2 {
  __m256i h0, h1, l0, l1;
  bool narrow;
};

// The first full match among the candidate starts `base + k` for the bits k of `c`. A candidate
// costs a load, a masked comparison and one branch that near-misses always take the same way
// (two loads when literals lie past the first 32 bytes); comparing byte masks four candidates
// at a time cost more than the branches it saved.
RW_AVX2 inline std::size_t ResolveAvx2(const std::uint8_t* d, const Needle& n, const HeadAvx2& h,
                                       std::uint64_t c, std::size_t base) {
  for (; c != 0; c &= c - 1) {
    const std::size_t q = base + Ctz(c);
    const auto* at = reinterpret_cast<const __m256i*>(d + q);
    __m256i diff = _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(at), h.h0), h.l0);
    if (!h.narrow)
      diff =
          _mm256_or_si256(diff, _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(at + 1), h.h1), h.l1));
    if (_mm256_testz_si256(diff, diff) && (n.span <= 64 || RunsMatch(d, n, q))) [[unlikely]]
      return q;
  }
  return kNone;
}

RW_AVX2 std::size_t NeedleAvx2(const std::uint8_t* d, std::size_t size, const Needle& n, std::size_t p,
                               std::size_t end) {
  auto filter = [&](std::size_t f, std::size_t t) { return ScanAvx2(d, n.anchor, f, t); };
  const BlockRange r = PlanBlocks(d, size, n, p, end);
  if (!r.usable) return FindByFilter(d, n, p, end, filter);
  if (const std::size_t q = FindByFilter(d, n, p, r.first, filter); q != kNone) return q;
  const __m256i va = _mm256_set1_epi8(static_cast<char>(n.anchor.byteA));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(n.anchor.byteB));
  const std::uint8_t* pa = d + n.anchor.offA;
  auto bits = [](__m256i m) RW_AVX2 {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
  };
  // Byte A from aligned loads, byte B from loads shifted by the anchor distance: with 256-bit
  // registers a byte shift across the register costs more than the second load, which hits the
  // cache lines the aligned loads just brought in.
  const std::uint8_t* pb = pa + r.delta;
  auto match = [&](std::size_t at) RW_AVX2 {
    const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(pa + at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb + at));
    return _mm256_and_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(y, vb));
  };
  const auto* hp = reinterpret_cast<const __m256i*>(n.head.data());
  const auto* lp = reinterpret_cast<const __m256i*>(n.headLiteral.data());
  const HeadAvx2 h{_mm256_loadu_si256(hp), _mm256_loadu_si256(hp + 1), _mm256_loadu_si256(lp),
                   _mm256_loadu_si256(lp + 1), (n.headMask >> 32) == 0};
  // The last block start: all of its positions below `end`, the block after it inside the data.
  const std::size_t last = std::min(end - 64, size - n.anchor.offA - 128);
  std::size_t i = r.first;
  // Two blocks a round, one branch for both; lines 8 KiB ahead asked for early, as in
  // NeedleAvx512.
  const auto ahead = reinterpret_cast<std::uintptr_t>(pa) + 8192;
  for (; i + 64 <= last; i += 128) {
    _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(ahead + i + 64), _MM_HINT_T0);
    const __m256i m0 = match(i), m1 = match(i + 32), m2 = match(i + 64), m3 = match(i + 96);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
    if (!_mm256_testz_si256(any, any)) [[unlikely]] {
      if (const std::uint64_t c = bits(m0) | bits(m1) << 32; c != 0) {
        if (const std::size_t q = ResolveAvx2(d, n, h, c, i); q != kNone) return q;
      }
      if (const std::uint64_t c = bits(m2) | bits(m3) << 32; c != 0) {
        if (const std::size_t q = ResolveAvx2(d, n, h, c, i + 64); q != kNone) return q;
      }
    }
  }
  for (; i <= last; i += 64) {
    if (const std::uint64_t c = bits(match(i)) | bits(match(i + 32)) << 32; c != 0) [[unlikely]] {
      if (const std::size_t q = ResolveAvx2(d, n, h, c, i); q != kNone) return q;
    }
  }
  return FindByFilter(d, n, i, end, filter);
}

RW_AVX512 std::size_t ScanAvx512(const std::uint8_t* d, const Anchor& a, std::size_t p, std::size_t end) {
  const __m512i va = _mm512_set1_epi8(static_cast<char>(a.byteA));
  const __m512i vb = _mm512_set1_epi8(static_cast<char>(a.byteB));
  const std::uint8_t* pa = d + a.offA;
  const std::uint8_t* pb = d + a.offB;
  auto match = [&](std::size_t at) RW_AVX512 {
    const __m512i x = _mm512_loadu_si512(pa + at);
    const __m512i y = _mm512_loadu_si512(pb + at);
    return static_cast<std::uint64_t>(_mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(x, va), y, vb));
  };
  while (end - p >= 128) {
    const std::uint64_t m0 = match(p), m1 = match(p + 64);
    if ((m0 | m1) != 0) return m0 != 0 ? p + Ctz(m0) : p + 64 + Ctz(m1);
    p += 128;
  }
  while (end - p >= 64) {
    const std::uint64_t m = match(p);
    if (m != 0) return p + Ctz(m);
    p += 64;
  }
  return ScanScalar(d, a, p, end);
}

RW_AVX512 std::size_t NeedleAvx512(const std::uint8_t* d, std::size_t size, const Needle& n, std::size_t p,
                                   std::size_t end) {
  auto filter = [&](std::size_t f, std::size_t t) { return ScanAvx512(d, n.anchor, f, t); };
  const BlockRange r = PlanBlocks(d, size, n, p, end);
  if (!r.usable) return FindByFilter(d, n, p, end, filter);
  if (const std::size_t q = FindByFilter(d, n, p, r.first, filter); q != kNone) return q;
  const __m512i va = _mm512_set1_epi8(static_cast<char>(n.anchor.byteA));
  const __m512i vb = _mm512_set1_epi8(static_cast<char>(n.anchor.byteB));
  const std::uint8_t* pa = d + n.anchor.offA;
  // Byte A from aligned loads, byte B from loads shifted by the anchor distance, as in
  // NeedleAvx2. Lining B up by a byte permute of two aligned blocks instead was a tenth to a
  // fifth slower on code in the cache: a two-register byte permute is several micro-ops on Intel
  // cores, while the second load hits the lines the aligned loads just brought in.
  const std::uint8_t* pb = pa + r.delta;
  // Zero exactly where A and B both match: (a ^ A) | (b ^ B), the immediate being
  // 0xF0 | (0xCC ^ 0xAA) over the operands (a ^ A, b, B).
  auto miss = [&](std::size_t at) RW_AVX512 {
    return _mm512_ternarylogic_epi64(_mm512_xor_si512(_mm512_load_si512(pa + at), va),
                                     _mm512_loadu_si512(pb + at), vb, 0xF6);
  };
  auto zeros = [&](__m512i v) RW_AVX512 { return static_cast<std::uint64_t>(_mm512_testn_epi8_mask(v, v)); };

  // A candidate start q in full: the first 64 pattern bytes in one masked comparison, the rest
  // (for longer patterns) run by run.
  const __m512i head = _mm512_loadu_si512(n.head.data());
  const __mmask64 literal = n.headMask;
  const bool narrow = n.span <= 32;
  const __m256i head32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n.head.data()));
  const auto literal32 = static_cast<__mmask32>(literal);
  auto matches = [&](std::size_t q) RW_AVX512 {
    if (narrow)
      return _mm256_mask_cmpneq_epi8_mask(
                 literal32, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + q)), head32) == 0;
    return _mm512_mask_cmpneq_epi8_mask(literal, _mm512_maskz_loadu_epi8(literal, d + q), head) == 0 &&
           (n.span <= 64 || RunsMatch(d, n, q));
  };
  auto first = [&](std::uint64_t c, std::size_t at) RW_AVX512 {
    for (; c != 0; c &= c - 1) {
      if (matches(at + Ctz(c))) return at + Ctz(c);
    }
    return kNone;
  };

  // Byte j is j: the positions of a block, compressed into the candidate list below.
  alignas(64) std::uint8_t iotaBytes[64];
  for (std::size_t j = 0; j < 64; ++j) iotaBytes[j] = static_cast<std::uint8_t>(j);
  const __m512i iota = _mm512_load_si512(iotaBytes);

  // The last block start: all of its positions below `end`, the block after it inside the data.
  const std::size_t last = std::min(end - 64, size - n.anchor.offA - 128);
  std::size_t i = r.first;
  // Four blocks a round: their byte-wise minimum has a zero byte only if some block has a
  // candidate, so the common round costs one test and one branch. Past the L2 cache the loop
  // waits on memory; the lines 8 KiB ahead are asked for early (a prefetch never faults, so it
  // may run past the data).
  const auto ahead = reinterpret_cast<std::uintptr_t>(pa) + 8192;
  while (i + 192 <= last) {
    for (std::uintptr_t k = 0; k < 256; k += 64)
      _mm_prefetch(reinterpret_cast<const char*>(ahead + i + k), _MM_HINT_T0);
    const __m512i m0 = miss(i), m1 = miss(i + 64), m2 = miss(i + 128), m3 = miss(i + 192);
    const __m512i low = _mm512_min_epu8(_mm512_min_epu8(m0, m1), _mm512_min_epu8(m2, m3));
    if (zeros(low) != 0) [[unlikely]] {
      // The round's candidates become one list of offsets (each block's positions compressed
      // under its candidate mask), checked one by one: the loop over them ends, and
      // mispredicts, once a round rather than once a block. The list has room for every start
      // of the round and a full store past the last.
      const std::uint64_t c[4] = {zeros(m0), zeros(m1), zeros(m2), zeros(m3)};
      alignas(64) std::uint8_t at[5 * 64];
      std::size_t count = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        _mm512_storeu_si512(at + count,
                            _mm512_maskz_compress_epi8(
                                c[k], _mm512_add_epi8(iota, _mm512_set1_epi8(static_cast<char>(64 * k)))));
        count += static_cast<std::size_t>(std::popcount(c[k]));
      }
      for (std::size_t j = 0; j < count; ++j) {
        if (matches(i + at[j])) [[unlikely]]
          return i + at[j];
      }
    }
    i += 256;
  }
  for (; i <= last; i += 64) {
    if (const std::size_t q = first(zeros(miss(i)), i); q != kNone) return q;
  }
  return FindByFilter(d, n, i, end, filter);
}
#endif

Level DetectBest() {
#ifdef RW_SCAN_X86
  __builtin_cpu_init();
  const bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  if (bmi && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2"))
    return Level::Avx512;
  if (bmi && __builtin_cpu_supports("avx2")) return Level::Avx2;
  if (__builtin_cpu_supports("sse2")) return Level::Sse2;
#endif
  return Level::Scalar;
}

}  // namespace

bool Supported(Level level) {
  return static_cast<int>(level) <= static_cast<int>(BestLevel());
}

Level BestLevel() {
  static const Level best = DetectBest();
  return best;
}

const char* LevelName(Level level) {
  switch (level) {
    case Level::Scalar:
      return "scalar";
    case Level::Sse2:
      return "sse2";
    case Level::Avx2:
      return "avx2";
    case Level::Avx512:
      return "avx512";
  }
  return "?";
}

std::uint8_t CodeByteCommonness(std::uint8_t byte) {
  return kCommonness[byte];
}

std::size_t FindAnchor(const std::uint8_t* data, std::size_t size, const Anchor& anchor, std::size_t from,
                       std::size_t end, Level level) {
  // The bound is the caller's promise: end + offB <= size.
  if (from >= end || anchor.offB < anchor.offA || end + anchor.offB > size) return kNone;
  if (anchor.single || !Supported(level)) return ScanMemchr(data, anchor, from, end);
  switch (level) {
#ifdef RW_SCAN_X86
    case Level::Avx512:
      return ScanAvx512(data, anchor, from, end);
    case Level::Avx2:
      return ScanAvx2(data, anchor, from, end);
    case Level::Sse2:
      return ScanSse2(data, anchor, from, end);
#endif
    default:
      return ScanMemchr(data, anchor, from, end);
  }
}

Needle MakeNeedle(std::vector<std::pair<std::size_t, std::string_view>> runs) {
  Needle n;
  n.runs = std::move(runs);
  struct Literal {
    std::size_t off;
    std::uint8_t byte;
    int score;
  };
  std::vector<Literal> lit;
  for (const auto& [off, bytes] : n.runs) {
    n.span = std::max(n.span, off + bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[k]);
      lit.push_back({off + k, b, CodeByteCommonness(b)});
      if (off + k < 64) {
        n.head[off + k] = b;
        n.headMask |= std::uint64_t{1} << (off + k);
        n.headLiteral[off + k] = 0xFF;
      }
    }
  }
  if (lit.empty()) return n;
  std::sort(lit.begin(), lit.end(), [](const Literal& x, const Literal& y) { return x.off < y.off; });
  // The rarest pair (sum of log commonness: the log of the product of frequencies) within a
  // block's reach; the bounded inner loop keeps this linear in the pattern's length.
  std::size_t bestI = 0, bestJ = 0, single = 0;
  int bestPair = -1;
  for (std::size_t i = 0; i < lit.size(); ++i) {
    if (lit[i].score < lit[single].score) single = i;
    for (std::size_t j = i + 1; j < lit.size() && lit[j].off - lit[i].off < 64; ++j) {
      const int score = lit[i].score + lit[j].score;
      if (bestPair < 0 || score < bestPair) bestPair = score, bestI = i, bestJ = j;
    }
  }
  if (bestPair < 0) {
    n.anchor = Anchor{lit[single].off, lit[single].byte, lit[single].off, lit[single].byte, true};
  } else {
    n.anchor = Anchor{lit[bestI].off, lit[bestI].byte, lit[bestJ].off, lit[bestJ].byte, false};
  }
  return n;
}

std::size_t FindNeedle(const std::uint8_t* data, std::size_t size, const Needle& needle, std::size_t from,
                       std::size_t end, Level level) {
  const Anchor& a = needle.anchor;
  if (from >= end || needle.span == 0 || end - 1 > size || needle.span > size - (end - 1) ||
      a.offB < a.offA || a.offB >= needle.span)
    return kNone;
  switch (Supported(level) ? level : Level::Scalar) {
#ifdef RW_SCAN_X86
    case Level::Avx512:
      return NeedleAvx512(data, size, needle, from, end);
    case Level::Avx2:
      return NeedleAvx2(data, size, needle, from, end);
    case Level::Sse2:
      return NeedleSse2(data, size, needle, from, end);
#endif
    default:
      return FindByFilter(data, needle, from, end,
                          [&](std::size_t f, std::size_t t) { return ScanMemchr(data, a, f, t); });
  }
}

}  // namespace rw::scan
