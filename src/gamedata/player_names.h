#pragma once
// The names of the current game's players, read with the player statistics and used by the
// summary to name scorers and penalised players.

#include <array>
#include <string>

namespace rw {

// [team][slot]: team 0 home, 1 away; slot 0..19. Each entry is "last name, blank, first name".
using PlayerNameTable = std::array<std::array<std::string, 20>, 2>;

}  // namespace rw
