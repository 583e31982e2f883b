#pragma once
// Generates a complete, plausible game from a seed, as a game description the simulator plays:
// two teams of a small built-in league, rules drawn within their ranges, and a script whose
// scores, shots, penalties, overtimes and shootouts fall in the ranges of real games. The same
// seed gives the same game on every platform and standard library: the random numbers come
// from our own generator and only integer arithmetic turns them into choices.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/game_description.h"

namespace rw::sim {

// splitmix64: small, fast, and fixed by its definition (unlike std::*_distribution).
class SimRandom {
 public:
  explicit SimRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A value in [0, n); n > 0. Unbiased (rejection), so it does not depend on anything but n.
  std::uint32_t Below(std::uint32_t n);
  // A value in [lo, hi].
  int Between(int lo, int hi);
  // True with a probability of permille / 1000.
  bool Chance(int permille);

 private:
  std::uint64_t state_;
};

// Whether the skater or goalie in `slot` is on the ice `second` seconds into a period: four
// forward lines (slots 0-11) change every 45 s, three defence pairs (12-17) every 50 s, the
// starting goalie (18) plays throughout and the backup (19) never. The simulator credits ice
// time and plus/minus by it, and the generator picks scorers and penalised players by it.
bool SlotOnIce(int slot, int second);

// The league the generator draws teams from (names at most 32 bytes, abbreviations 3).
const std::vector<TeamDesc>& GeneratorLeague();

struct GeneratorChoice {
  // Abbreviations of the teams to play (empty: drawn from the seed). Unknown ones are refused.
  std::string home, away;
};

// The game of `seed`. Every game has both teams' 20 players, the rules, and a script that
// ParseGameDescription accepts.
Result<GameDescription> GenerateGame(std::uint64_t seed, const GeneratorChoice& choice = {});

}  // namespace rw::sim
