#pragma once
// Capturing what the readers read at a game's end as a memory image, so that a player whose
// tables look wrong can send one file that replays that game end.
//
// RecordingGameLink passes every call to the real link and keeps the address ranges read.
// CaptureReadImage turns the ranges into an image: each range read afresh, except the game's
// code section, of which only the bytes where the address patterns match are kept (the rest
// reads as zeros, which no pattern matches): the code is large and is the game's, not the
// player's state.

#include <cstdint>
#include <map>
#include <memory>

#include "gamelink/game_link.h"
#include "gamelink/memory_image.h"

namespace rw {

class RecordingGameLink : public IGameLink {
 public:
  explicit RecordingGameLink(IGameLink& inner) : inner_(inner) {}

  bool WindowExists(std::string_view windowClass, std::string_view title) override {
    return inner_.WindowExists(windowClass, title);
  }
  std::unique_ptr<IGameProcess> OpenProcess() override;
  std::optional<std::string> ExecutablePath() override { return inner_.ExecutablePath(); }
  std::string OpenProblem() const override { return inner_.OpenProblem(); }

  // The ranges read so far, merged: start -> end (exclusive, 64-bit so 4 GiB fits).
  const std::map<std::uint32_t, std::uint64_t>& Ranges() const { return ranges_; }
  void Record(std::uint32_t address, std::size_t length);

 private:
  IGameLink& inner_;
  std::map<std::uint32_t, std::uint64_t> ranges_;
};

// The image of `ranges` read from `link` now (taken by value: `link` may be the recorder that
// holds them, and its own reads here add to them). The code section (found from the image headers
// at the game's image base) is replaced by the sites where `patterns` match in it. Fails when
// the game cannot be read or the image would break the format's limits.
Result<MemoryImage> CaptureReadImage(IGameLink& link, std::map<std::uint32_t, std::uint64_t> ranges,
                                     std::span<const std::string_view> patterns);

}  // namespace rw
