/*
 * Records which address ranges the game readers touch and later rebuilds a memory image from them.
 * RecordingGameLink hands out RecordingProcess wrappers, and each Read reports the byte count it
 * actually returned to the link's Record, which keeps ranges_ as disjoint, non-touching intervals.
 * CaptureReadImage opens a fresh process and finds the code section from the DOS and PE headers.
 * It reads every range part outside that section, and of the code it keeps only the bytes under
 * each pattern's first match. The pieces are then sorted and joined into the image's regions.
 */
#include "gamelink/read_capture.h"

#include <algorithm>

#include "gamelink/discovery.h"
#include "gamelink/pattern.h"

namespace rw {
namespace {

class RecordingProcess : public IGameProcess {
 public:
  RecordingProcess(std::unique_ptr<IGameProcess> inner, RecordingGameLink& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  std::size_t Read(std::uint32_t address, std::span<std::uint8_t> out) override {
    const std::size_t n = inner_->Read(address, out);
    // Records n rather than out.size(), so a short or failed read adds only the bytes that came
    // back, and nothing at all when n is 0.
    owner_.Record(address, n);
    return n;
  }

 private:
  std::unique_ptr<IGameProcess> inner_;
  RecordingGameLink& owner_;
};

struct Piece {
  std::uint32_t address;
  Bytes bytes;
};

}  // namespace

std::unique_ptr<IGameProcess> RecordingGameLink::OpenProcess() {
  auto p = inner_.OpenProcess();
  // A link that cannot open the game gives null, and no recorder is made around it.
  if (!p) return nullptr;
  return std::make_unique<RecordingProcess>(std::move(p), *this);
}

void RecordingGameLink::Record(std::uint32_t address, std::size_t length) {
  if (length == 0) return;
  std::uint64_t start = address, end = start + length;
  // Merge with every range that touches [start, end).
  auto it = ranges_.upper_bound(address);
  // Steps back when the range starting before the address reaches it; the >= also joins ranges
  // that merely touch, e.g. 100->110 with Record(110, 5) becomes 100->115.
  if (it != ranges_.begin() && std::prev(it)->second >= start) --it;
  // The <= joins a following range that starts exactly at end. The merged start is the smallest of
  // uint32 starts, so the cast below cannot lose bits.
  while (it != ranges_.end() && it->first <= end) {
    start = std::min<std::uint64_t>(start, it->first);
    end = std::max(end, it->second);
    it = ranges_.erase(it);
  }
  ranges_.emplace(static_cast<std::uint32_t>(start), end);
}

Result<MemoryImage> CaptureReadImage(IGameLink& link, std::map<std::uint32_t, std::uint64_t> ranges,
                                     std::span<const std::string_view> patterns) {
  auto process = link.OpenProcess();
  if (!process) return MakeError(ErrorCode::Io, "the game's memory cannot be read");
  const auto read = [&](std::uint64_t address, std::uint64_t length) {
    Bytes b(static_cast<std::size_t>(length));
    // The buffer shrinks to the bytes actually read, so an unreadable range yields an empty piece.
    b.resize(process->Read(static_cast<std::uint32_t>(address), b));
    return b;
  };
  // The code section, as the discovery finds it.
  std::uint64_t codeStart = 0, codeEnd = 0;
  const Bytes dos = read(GameImageBase, kDosHeaderSize);
  // If either header read is short, codeStart and codeEnd stay 0: the code section is empty, and
  // every range is read in full through the second cut.
  if (dos.size() == kDosHeaderSize) {
    const std::uint64_t peAt = GameImageBase + std::uint64_t{*ByteReader(dos).U32LeAt(kDosLfanewOffset)};
    // Keeps peAt below 2^32, so the cast to a 32-bit address in read does not wrap.
    const Bytes pe = peAt < 0xFFFFFFFFull ? read(peAt, kPeHeadersSize) : Bytes{};
    if (pe.size() == kPeHeadersSize) {
      codeStart = GameImageBase + std::uint64_t{*ByteReader(pe).U32LeAt(kBaseOfCodeOffset)};
      codeEnd = codeStart + std::min<std::uint64_t>(*ByteReader(pe).U32LeAt(kSizeOfCodeOffset), kMaxCodeSize);
    }
  }
  std::vector<Piece> pieces;
  std::uint64_t total = 0;
  for (const auto& [start, end] : ranges) {
    // Parts of a range outside the code section are read as they are now.
    const std::uint64_t cuts[][2] = {{start, std::min<std::uint64_t>(end, codeStart)},
                                     {std::max<std::uint64_t>(start, codeEnd), end}};
    for (const auto& c : cuts) {
      // Skips empty cuts and any cut lying wholly inside the code section.
      if (c[1] <= c[0] || (codeStart < codeEnd && c[0] >= codeStart && c[1] <= codeEnd)) continue;
      Bytes b = read(c[0], c[1] - c[0]);
      total += b.size();
      // Only bytes actually read count toward the limit, and the code sites are not included in
      // it.
      if (total > kMaxImageTotalSize) {
        return MakeError(ErrorCode::TooLarge,
                         "the ranges read hold more than " + std::to_string(kMaxImageTotalSize) + " bytes (" +
                             std::to_string(c[0]) + "+" + std::to_string(c[1] - c[0]) + ", code " +
                             std::to_string(codeStart) + "-" + std::to_string(codeEnd) + ")");
      }
      if (!b.empty()) pieces.push_back({static_cast<std::uint32_t>(c[0]), std::move(b)});
    }
  }
  if (codeStart < codeEnd) {
    const Bytes code = read(codeStart, codeEnd - codeStart);
    const std::string_view view(reinterpret_cast<const char*>(code.data()), code.size());
    Bytes sites;
    for (std::string_view pattern : patterns) {
      TPattern found;
      const std::int32_t at = FindPattern(view, pattern, found);
      if (at < 0) continue;
      const std::size_t from = static_cast<std::size_t>(at),
                        to = std::min(code.size(), from + pattern.size() / 2);
      // sites mirrors the code's offsets, so it is zero-filled up to the furthest match end. A
      // match is pattern.size()/2 bytes long, clipped at the code's end.
      if (sites.size() < to) sites.resize(to, 0);
      std::copy(code.begin() + static_cast<std::ptrdiff_t>(from),
                code.begin() + static_cast<std::ptrdiff_t>(to),
                sites.begin() + static_cast<std::ptrdiff_t>(from));
    }
    if (!sites.empty()) pieces.push_back({static_cast<std::uint32_t>(codeStart), std::move(sites)});
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.address < b.address; });
  MemoryImage image;
  image.windowClass = kGameWindowClass;
  image.windowTitle = kGameWindowTitle;
  image.executablePath = link.ExecutablePath();
  for (Piece& p : pieces) {
    if (!image.regions.empty()) {
      MemoryRegion& last = image.regions.back();
      const std::uint64_t lastEnd = last.address + std::uint64_t{last.bytes.size()};
      // Pieces come sorted by address. A piece that starts at or before the current region's end
      // extends that region and overwrites the overlap.
      if (p.address <= lastEnd) {  // touching or overlapping: one region, the later bytes on top
        const std::uint64_t end = std::max<std::uint64_t>(lastEnd, p.address + std::uint64_t{p.bytes.size()});
        last.bytes.resize(static_cast<std::size_t>(end - last.address), 0);
        std::copy(p.bytes.begin(), p.bytes.end(),
                  last.bytes.begin() + static_cast<std::ptrdiff_t>(p.address - last.address));
        continue;
      }
    }
    image.regions.push_back({p.address, std::move(p.bytes)});
  }
  return image;
}

}  // namespace rw
