/*
 * Opens the game's process through the link only once its window is found, and reads its memory
 * into buffers padded with zeros. It also takes the game's folder from its executable path.
 */
#include "gamelink/game_access.h"

namespace rw {

std::unique_ptr<IGameProcess> OpenGameProcess(IGameLink& link) {
  if (!link.WindowExists(kGameWindowClass, kGameWindowTitle)) return nullptr;
  return link.OpenProcess();
}

std::size_t ReadInto(IGameProcess& process, std::uint32_t address, std::size_t size, std::string& buffer) {
  buffer.assign(size, '\0');
  if (size == 0) return 0;
  const std::size_t got =
      process.Read(address, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()), size));
  // Guards against a Read that reports more than was asked, so the zero fill never starts past the
  // buffer's end.
  const std::size_t count = std::min(got, size);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(count), buffer.end(), '\0');
  return count;
}

std::size_t ReadInto(IGameProcess& process, std::uint32_t address, std::size_t size, ReadBuffer& buffer) {
  if (buffer.capacity_ < size) {
    buffer.bytes_.reset();  // never hold the old and the new allocation at once
    buffer.capacity_ = 0;
    // The memory is left uninitialized, and the fill below clears only the tail the read did not
    // reach.
    buffer.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    buffer.capacity_ = size;
  }
  buffer.size_ = size;
  if (size == 0) return 0;
  const std::size_t got = process.Read(address, std::span<std::uint8_t>(buffer.bytes_.get(), size));
  const std::size_t count = std::min(got, size);
  std::fill(buffer.bytes_.get() + count, buffer.bytes_.get() + size, std::uint8_t{0});
  return count;
}

int ReadNHLMem(IGameLink& link, const GameStatusSink& status, std::uint32_t address, int size,
               std::string& buffer) {
  // A zero or negative size reads nothing and returns 0 with an empty buffer.
  const std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 0;
  buffer.assign(n, '\0');
  auto process = OpenGameProcess(link);
  if (!process) {
    if (status) status(false);
    return 0;
  }
  const std::size_t count = ReadInto(*process, address, n, buffer);
  // Closes the handle before the status callback runs.
  process.reset();
  if (status) status(true);
  return static_cast<int>(count);
}

std::string GetNHLPath(IGameLink& link) {
  auto path = link.ExecutablePath();
  if (!path) return {};
  std::string p = *path;
  // The path is cut at any embedded NUL and capped at 261 characters. The cut keeps the separator,
  // so C:\Games\NHL07\nhl2007.exe gives C:\Games\NHL07\.
  if (const auto nul = p.find('\0'); nul != std::string::npos) p.resize(nul);
  if (p.size() > 261) p.resize(261);
  const auto cut = p.find_last_of("\\:");
  if (cut == std::string::npos) return {};
  return p.substr(0, cut + 1);
}

}  // namespace rw
