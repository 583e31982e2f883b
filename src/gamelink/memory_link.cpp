/*
 * Serves the game link from regions kept in a map keyed by start address. MapRegion keeps the
 * regions from overlapping. WalkMapped walks contiguous regions from an address for both
 * ReadMemory and Write, so neither reaches unmapped bytes or grows a region. Process handles read
 * through the link itself, so bytes written later show up in their reads.
 */
#include "gamelink/memory_link.h"

#include <algorithm>
#include <cstring>

#include "common/ascii.h"

namespace rw {
namespace {

class MemoryProcess : public IGameProcess {
 public:
  explicit MemoryProcess(const MemoryGameLink& link) : link_(link) {}
  std::size_t Read(std::uint32_t address, std::span<std::uint8_t> out) override {
    return link_.ReadMemory(address, out);
  }

 private:
  // Held by reference, so the link must outlive every process it opened.
  const MemoryGameLink& link_;
};

}  // namespace

Status MemoryGameLink::MapRegion(std::uint32_t address, Bytes bytes) {
  const std::uint64_t end = static_cast<std::uint64_t>(address) + bytes.size();
  // An end of exactly 4 GiB is allowed, so a region may reach the top of the address space.
  if (end > 0x1'0000'0000ull)
    return MakeError(ErrorCode::Invalid, "region runs past the 4 GiB address space");
  // An empty region is accepted but never stored.
  if (bytes.empty()) return Status::Ok();
  auto next = regions_.lower_bound(address);
  if (next != regions_.end() && next->first < end) {
    return MakeError(ErrorCode::Invalid, "region overlaps another region");
  }
  if (next != regions_.begin()) {
    auto prev = std::prev(next);
    // The previous region overlaps when it ends past the new start: one at 0x1000 of 0x100 bytes
    // ends at 0x1100, so mapping at 0x10F0 is refused.
    if (static_cast<std::uint64_t>(prev->first) + prev->second.size() > address) {
      return MakeError(ErrorCode::Invalid, "region overlaps another region");
    }
  }
  regions_.emplace(address, std::move(bytes));
  return Status::Ok();
}

namespace {

// Visits the mapped bytes from `address` on, region by region, while they are contiguous;
// `copy(regionBytes, offsetInRegion, done, n)` handles each piece. Returns the bytes covered.
template <typename Regions, typename Copy>
std::size_t WalkMapped(Regions& regions, std::uint32_t address, std::size_t length, Copy copy) {
  std::size_t done = 0;
  std::uint64_t at = address;
  // Bounded: each pass consumes one region or ends.
  while (done < length) {
    // upper_bound followed by one step back gives the last region starting at or before at. at is
    // clamped only for this lookup, and at past 0xFFFFFFFF ends the walk once a region ending at 4
    // GiB has been used.
    auto it = regions.upper_bound(static_cast<std::uint32_t>(std::min<std::uint64_t>(at, 0xFFFFFFFFu)));
    if (at > 0xFFFFFFFFu || it == regions.begin()) break;
    --it;
    const std::uint64_t start = it->first;
    const std::uint64_t end = start + it->second.size();
    // A gap between regions ends the walk, so a read across it returns only the bytes before the
    // gap.
    if (at < start || at >= end) break;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, length - done));
    copy(it->second, static_cast<std::size_t>(at - start), done, n);
    done += n;
    at += n;
  }
  return done;
}

}  // namespace

std::size_t MemoryGameLink::ReadMemory(std::uint32_t address, std::span<std::uint8_t> out) const {
  return WalkMapped(regions_, address, out.size(),
                    [&](const Bytes& r, std::size_t from, std::size_t done, std::size_t n) {
                      std::memcpy(out.data() + done, r.data() + from, n);
                    });
}

std::size_t MemoryGameLink::Write(std::uint32_t address, ByteSpan bytes) {
  return WalkMapped(regions_, address, bytes.size(),
                    [&](Bytes& r, std::size_t from, std::size_t done, std::size_t n) {
                      std::memcpy(r.data() + from, bytes.data() + done, n);
                    });
}

bool MemoryGameLink::WindowExists(std::string_view cls, std::string_view title) {
  return windowPresent && EqualsIgnoringAsciiCase(cls, windowClass) &&
         EqualsIgnoringAsciiCase(title, windowTitle);
}

std::unique_ptr<IGameProcess> MemoryGameLink::OpenProcess() {
  if (!windowPresent || !processOpens) return nullptr;
  return std::make_unique<MemoryProcess>(*this);
}

std::optional<std::string> MemoryGameLink::ExecutablePath() {
  if (!windowPresent) return std::nullopt;
  return executablePath;
}

}  // namespace rw
