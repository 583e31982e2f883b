#pragma once
// Game process access on top of a game link: OpenGameProcess, ReadNHLMem, GetNHLPath.
// No handle is held between operations: each opens the process afresh.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gamelink/game_link.h"

namespace rw {

// Told after each ReadNHLMem whether the game's process could be opened; the main window shows
// it in status panel 1.
using GameStatusSink = std::function<void(bool running)>;

// The game's process when its window (class "WINCLASS1", title "NHL07") exists and the
// process can be opened; nullptr otherwise.
std::unique_ptr<IGameProcess> OpenGameProcess(IGameLink& link);

// Reads `size` bytes at `address`. The buffer is always `size` bytes long afterwards, the game's
// bytes first and zeros past the count read. Tells `status` whether the process could be
// opened (false: " NHL07 status: Not Running", true: " NHL07 status: Running" in status panel
// 1), after the read. Returns the count.
int ReadNHLMem(IGameLink& link, const GameStatusSink& status, std::uint32_t address, int size,
               std::string& buffer);

// The folder of the game's executable: its path up to and including the last "\" or ":";
// empty when the path has neither or cannot be found.
std::string GetNHLPath(IGameLink& link);

// Reads up to `size` bytes with an open handle into a zero-filled buffer of exactly `size` bytes.
std::size_t ReadInto(IGameProcess& process, std::uint32_t address, std::size_t size, std::string& buffer);

// The buffer for one large read (the game's code section). It is sized without being cleared
// first, because the read overwrites it: clearing megabytes only to overwrite them costs as much
// as the read. Only what a short read leaves unfilled is cleared. The allocation is kept for the
// next read when it is large enough.
class ReadBuffer {
 public:
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.get()), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 private:
  friend std::size_t ReadInto(IGameProcess& process, std::uint32_t address, std::size_t size,
                              ReadBuffer& buffer);
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// As above: `buffer` holds exactly `size` bytes afterwards, the game's bytes first, zeros past the
// count read.
std::size_t ReadInto(IGameProcess& process, std::uint32_t address, std::size_t size, ReadBuffer& buffer);

}  // namespace rw
