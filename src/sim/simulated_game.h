#pragma once
// A simulated game ready to be watched: the simulator with its roster archive and the user's
// exhibition save written to disk, as the front ends' demo and simulate modes use it.

#include <cstdint>
#include <memory>
#include <string>

#include "common/result.h"
#include "sim/simulator.h"

namespace rw::sim {

struct SimulatedGame {
  std::unique_ptr<GameSimulator> simulator;
  std::string gameFolder;       // system path ending in "\"
  std::string documentsFolder;  // system path: holds NHL07\exhibition.exh
};

// Builds the game (the built-in default game, or the description in `gameFile`) and writes its
// roster archive and exhibition save below `folder` (a system path).
Result<SimulatedGame> SetUpSimulatedGame(const std::string& gameFile, const std::string& folder,
                                         std::uint32_t seed);

}  // namespace rw::sim
