// The RefPack decoder: what decodes stays within its declared size and re-encodes to a stream
// that decodes to the same bytes; the encoder's output always decodes to its input.
#include "gamedata/refpack.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  const ByteSpan in = fuzz::Span(data, size);
  constexpr std::uint64_t kMax = 16ull * 1024 * 1024;
  const auto decoded = RefPackDecompress(in, kMax);
  if (decoded) {
    RW_FUZZ_CHECK(IsRefPack(in));
    RW_FUZZ_CHECK(decoded->size() <= kMax);
    const auto packed = RefPackCompress(*decoded);
    RW_FUZZ_CHECK(packed.ok());
    const auto again = RefPackDecompress(*packed, kMax);
    RW_FUZZ_CHECK(again.ok() && *again == *decoded);
  }
  // A small cap refuses before allocating; it never yields more than the cap.
  const auto capped = RefPackDecompress(in, 16);
  RW_FUZZ_CHECK(!capped || capped->size() <= 16);

  const auto packed = RefPackCompress(in);
  RW_FUZZ_CHECK(packed.ok());
  const auto back = RefPackDecompress(*packed, kMax);
  RW_FUZZ_CHECK(back.ok() && Bytes(in.begin(), in.end()) == *back);
  return 0;
}
