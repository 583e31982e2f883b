#pragma once
// A simulated game ready to be watched: the simulator with its roster archive and the user's
// exhibition save written to disk, as the front ends' demo and simulate modes use it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "sim/game_description.h"
#include "sim/roster_fixture.h"
#include "sim/simulator.h"

namespace rw::sim {

struct SimulatedGame {
  std::unique_ptr<GameSimulator> simulator;
  std::string gameFolder;       // system path ending in "\"
  std::string documentsFolder;  // system path: holds NHL07\exhibition.exh
};

// The game to simulate: `game` names a built-in game ("default", "overtime", "shootout") or a
// description file; without it, `seed` draws a generated game (teams "HOME:AWAY" by
// abbreviation, or drawn from the seed when empty); without both, the built-in default game.
// A description file's names are converted into `codePage` when it is not 0.
Result<GameDescription> ChooseGame(const std::string& game, std::optional<std::uint64_t> seed,
                                   const std::string& teams = "", int codePage = 0);

// The roster fixture's input for the game's two teams, their names and players as the game has
// them and the usual mix of sources: the archive goes below `gameFolder`, the save below
// `documentsFolder` (system paths).
RosterFixtureInput GameRosterInput(const GameDescription& game, std::string gameFolder,
                                   std::string documentsFolder);

// Writes the game's roster archive and exhibition save below `folder` (a system path), so the
// roster reader finds every player of the game's two teams, and builds the simulator.
// `codeSeed` varies the filler of the simulated code section.
Result<SimulatedGame> SetUpSimulatedGame(GameDescription game, const std::string& folder,
                                         std::uint32_t codeSeed);
// The same for the game ChooseGame(gameFile, nullopt) gives.
Result<SimulatedGame> SetUpSimulatedGame(const std::string& gameFile, const std::string& folder,
                                         std::uint32_t codeSeed);

}  // namespace rw::sim
