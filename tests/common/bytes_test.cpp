// The bounds-checked byte reader every file and memory parser stands on: each read kind decodes
// its bytes in the right order, succeeds when it ends exactly at the buffer's end, fails one byte
// further without moving the position, and never wraps around on sizes near 2^64.
#include "common/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace rw {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Every read kind once: its width, what it makes of the bytes 01 02 03 04 05 06 07 08 (or FF FF
// FF FF for the signed read), the read at an offset and the sequential read from the position.
struct ReadKind {
  const char* name;
  std::uint64_t width;
  std::function<std::optional<double>(const ByteReader&, std::uint64_t)> at;
  std::function<std::optional<double>(ByteReader&)> next;  // empty: the kind has no sequential read
  double expected;
};

template <typename T>
std::optional<double> AsDouble(std::optional<T> v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

const Bytes kCounting = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

std::vector<ReadKind> ReadKinds() {
  return {
      {"U8", 1, [](const ByteReader& r, std::uint64_t o) { return AsDouble(r.U8At(o)); },
       [](ByteReader& r) { return AsDouble(r.U8()); }, 0x01},
      {"U16Le", 2, [](const ByteReader& r, std::uint64_t o) { return AsDouble(r.U16LeAt(o)); },
       [](ByteReader& r) { return AsDouble(r.U16Le()); }, 0x0201},
      {"U16Be", 2, [](const ByteReader& r, std::uint64_t o) { return AsDouble(r.U16BeAt(o)); },
       [](ByteReader& r) { return AsDouble(r.U16Be()); }, 0x0102},
      {"U32Le", 4, [](const ByteReader& r, std::uint64_t o) { return AsDouble(r.U32LeAt(o)); },
       [](ByteReader& r) { return AsDouble(r.U32Le()); }, 0x04030201},
      {"U32Be", 4, [](const ByteReader& r, std::uint64_t o) { return AsDouble(r.U32BeAt(o)); },
       [](ByteReader& r) { return AsDouble(r.U32Be()); }, 0x01020304},
      {"I32Le",
       4,
       [](const ByteReader& r, std::uint64_t o) { return AsDouble(r.I32LeAt(o)); },
       {},
       0x04030201},
      // The bytes 01..08 read as a little-endian double: 0x0807060504030201 as a bit pattern.
      {"F64Le",
       8,
       [](const ByteReader& r, std::uint64_t o) { return r.F64LeAt(o); },
       {},
       5.447603722011605e-270},
  };
}

TEST(ByteReader, EachKindDecodesItsByteOrderAndStopsAtTheEnd) {
  for (const auto& kind : ReadKinds()) {
    SCOPED_TRACE(kind.name);
    // Placed at the very end of the buffer: the read that ends exactly at the end succeeds.
    Bytes buf(3 + static_cast<std::size_t>(kind.width), 0xEE);
    for (std::size_t i = 0; i < kind.width; ++i) buf[3 + i] = kCounting[i];
    const ByteReader r(buf);
    const std::uint64_t last = buf.size() - kind.width;
    ASSERT_EQ(kind.at(r, last), kind.expected);
    // One byte further, and at offsets that would wrap offset + size around 2^64: no value.
    EXPECT_EQ(kind.at(r, last + 1), std::nullopt);
    EXPECT_EQ(kind.at(r, buf.size()), std::nullopt);
    EXPECT_EQ(kind.at(r, kMax), std::nullopt);
    if (kind.width > 1) {
      EXPECT_EQ(kind.at(r, kMax - kind.width + 2), std::nullopt);  // offset + width == 1
    }
    // An empty buffer has nothing to read anywhere.
    EXPECT_EQ(kind.at(ByteReader(ByteSpan()), 0), std::nullopt);

    if (!kind.next) continue;
    ByteReader seq(buf);
    ASSERT_TRUE(seq.Seek(last + 1));
    EXPECT_EQ(kind.next(seq), std::nullopt);
    EXPECT_EQ(seq.pos(), last + 1) << "a failed read moved the position";
    ASSERT_TRUE(seq.Seek(last));
    EXPECT_EQ(kind.next(seq), kind.expected);
    EXPECT_EQ(seq.pos(), buf.size());
    EXPECT_EQ(seq.remaining(), 0u);
    EXPECT_EQ(kind.next(seq), std::nullopt);
    EXPECT_EQ(seq.pos(), buf.size());
  }
}

TEST(ByteReader, SignedAndFloatingReadsKeepTheirBits) {
  const Bytes minusOne = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ByteReader(minusOne).I32LeAt(0), -1);
  const Bytes lowest = {0x00, 0x00, 0x00, 0x80};
  EXPECT_EQ(ByteReader(lowest).I32LeAt(0), std::numeric_limits<std::int32_t>::min());

  // What the writer puts down the reader gets back bit for bit, NaN and negative zero included.
  const double values[] = {0.0,
                           -0.0,
                           39146.88510416667,
                           -1.25,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min()};
  ByteWriter w;
  for (double v : values) w.F64Le(v);
  const Bytes b = w.Take();
  ASSERT_EQ(b.size(), 8 * std::size(values));
  const ByteReader r(b);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const auto got = r.F64LeAt(8 * i);
    ASSERT_TRUE(got) << i;
    EXPECT_EQ(std::signbit(*got), std::signbit(values[i])) << i;
    if (std::isnan(values[i])) {
      EXPECT_TRUE(std::isnan(*got));
    } else {
      EXPECT_EQ(*got, values[i]) << i;
    }
  }
  // 1.0 is 00 00 00 00 00 00 F0 3F on disk, whatever the machine's own byte order.
  ByteWriter one;
  one.F64Le(1.0);
  EXPECT_EQ(one.Take(), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(ByteReader, SpansTakesAndSeeksStayInsideTheBuffer) {
  const ByteReader r(kCounting);
  struct Case {
    std::uint64_t offset, length;
    bool ok;
  };
  const Case cases[] = {
      {0, 8, true},          // the whole buffer
      {8, 0, true},          // an empty span at the very end
      {3, 5, true},          // ends exactly at the end
      {3, 6, false},         // one byte past it
      {9, 0, false},         // starts past the end
      {1, kMax, false},      // offset + length wraps to 0
      {kMax, 1, false},      // likewise
      {kMax, kMax, false},   // both huge
      {0, kMax, false},      // a length no buffer has
      {kMax - 3, 8, false},  // wraps to 4, inside the buffer's size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
    const auto s = r.SpanAt(c.offset, c.length);
    ASSERT_EQ(s.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(s->size(), c.length);
      if (c.length) {
        EXPECT_EQ((*s)[0], kCounting[static_cast<std::size_t>(c.offset)]);
      }
    }
    EXPECT_EQ(RangeOk(kCounting.size(), c.offset, c.length), c.ok);
  }

  ByteReader seq(kCounting);
  EXPECT_FALSE(seq.Take(9));
  EXPECT_FALSE(seq.Take(kMax));
  EXPECT_EQ(seq.pos(), 0u);
  auto head = seq.Take(5);
  ASSERT_TRUE(head);
  EXPECT_EQ(ToString(*head), std::string("\x01\x02\x03\x04\x05"));
  EXPECT_FALSE(seq.Take(4));
  EXPECT_EQ(seq.pos(), 5u);
  EXPECT_TRUE(seq.Take(3));
  EXPECT_TRUE(seq.Take(0));  // nothing left, and nothing asked
  EXPECT_EQ(seq.remaining(), 0u);

  EXPECT_TRUE(seq.Seek(8));  // the end itself is a position
  EXPECT_FALSE(seq.Seek(9));
  EXPECT_FALSE(seq.Seek(kMax));
  EXPECT_EQ(seq.pos(), 8u);
  EXPECT_TRUE(seq.Seek(0));
  EXPECT_EQ(seq.U8(), 0x01);
}

}  // namespace
}  // namespace rw
