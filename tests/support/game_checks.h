#pragma once
// Checks that the tables the readers made of a simulated game agree with the game's
// description and with each other, as a player would expect of a real game.

#include <string>
#include <vector>

#include "sim/game_description.h"

namespace rw::test {

using Grid = std::vector<std::vector<std::string>>;  // rows of cells, row 0 the titles

struct GameTables {
  Grid stat, players, summary;
};

// Adds a test failure for every disagreement; `where` names the game in the messages.
void ExpectTablesMatchGame(const sim::GameDescription& game, const GameTables& tables,
                           const std::string& where);

}  // namespace rw::test
