// The memory-image reader: an image that reads writes back to the same bytes, and an image
// never holds more than the limits allow.
#include "gamelink/memory_image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  const ByteSpan in = fuzz::Span(data, size);
  const auto image = ReadMemoryImage(in);
  if (!image) return 0;
  RW_FUZZ_CHECK(image->regions.size() <= kMaxImageRegions);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < image->regions.size(); ++i) {
    const MemoryRegion& r = image->regions[i];
    total += r.bytes.size();
    RW_FUZZ_CHECK(r.bytes.size() <= kMaxImageRegionSize);
    RW_FUZZ_CHECK(std::uint64_t{r.address} + r.bytes.size() <= 0x100000000ull);
    if (i > 0) {
      const MemoryRegion& p = image->regions[i - 1];
      RW_FUZZ_CHECK(std::uint64_t{p.address} + p.bytes.size() <= r.address);
    }
  }
  RW_FUZZ_CHECK(total <= size);
  const auto written = WriteMemoryImage(*image);
  RW_FUZZ_CHECK(written.ok());
  const auto reread = ReadMemoryImage(*written);
  RW_FUZZ_CHECK(reread.ok() && *reread == *image);
  RW_FUZZ_CHECK(*WriteMemoryImage(*reread) == *written);
  return 0;
}
