#pragma once
// What the CLI's watch and simulate commands put around the core: a simulated game with its
// roster files on disk, a clock that the harness steps, and the monitor's surroundings.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/datetime.h"
#include "common/outside.h"
#include "common/result.h"
#include "sim/simulator.h"

namespace rw::cli {

// A clock that stands still until the harness moves it: runs are repeatable.
class SteppingClock : public IClock {
 public:
  explicit SteppingClock(LocalDateTime start) : start_(ToOleDate(start)) {}
  LocalDateTime Now() override {
    return FromOleDate(start_ + static_cast<double>(elapsedMs_) / 86'400'000.0);
  }
  void Advance(std::int64_t ms) { elapsedMs_ += ms; }

 private:
  double start_;
  std::int64_t elapsedMs_ = 0;
};

struct SimulatedGame {
  std::unique_ptr<sim::GameSimulator> simulator;
  std::string gameFolder;       // system path ending in "\"
  std::string documentsFolder;  // system path: holds NHL07\exhibition.exh
};

// The game to simulate: `game` names a built-in game ("default", "overtime", "shootout") or a
// description file; without it, `seed` draws a generated game (teams "HOME:AWAY" by
// abbreviation, or drawn from the seed when empty); without both, the built-in default game.
Result<sim::GameDescription> ChooseGame(const std::string& game, std::optional<std::uint64_t> seed,
                                        const std::string& teams = "");

// Writes the game's roster archive and exhibition save below `folder` (a system path), so the
// roster reader finds every player of the game's two teams, and builds the simulator.
// `codeSeed` varies the filler of the simulated code section.
Result<SimulatedGame> SetUpSimulatedGame(sim::GameDescription game, const std::string& folder,
                                         std::uint32_t codeSeed);
// The same for the game ChooseGame(gameFile, nullopt) gives.
Result<SimulatedGame> SetUpSimulatedGame(const std::string& gameFile, const std::string& folder,
                                         std::uint32_t codeSeed);

}  // namespace rw::cli
