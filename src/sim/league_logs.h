#pragma once
// Logs of league games without playing them: the five tables of a game as the readers lay them
// out, with statistics and a summary drawn from a seed, and each player's log of that game.
// Tests and benchmarks of the log pairing build folders of many games from them.

#include <array>
#include <cstdint>
#include <string>

#include "common/datetime.h"
#include "logs/log_format.h"
#include "logs/log_writer.h"
#include "model/cell_table.h"

namespace rw::sim {

using GameTables = std::array<TCellTable, kLogTableCount>;

// How a generated game ends: drawn from the seed (a level score after regulation goes to
// overtime or a shootout), or as asked.
enum class GameEnding { Any, Regulation, Overtime, Shootout };

// One game of `home` against `away`: rosters, player statistics (20 players a side), team
// statistics, the summary of goals and penalties, rules. Different seeds give different games
// (times on ice, shots, hits, events); the rosters and rules stay those of the two teams.
// The tables agree as the game's own readers fill them: the score by period in the team
// statistics, each goal with its running score in the summary ("1", "2", "3", "1OT",
// "Shootout"), the goalies' goals and shots against in the player statistics. A shootout's goals
// are in the summary only, not in the team statistics.
GameTables LeagueGameTables(const std::string& home, const std::string& away, std::uint64_t seed,
                            GameEnding ending = GameEnding::Any);

// The log `user` writes of the game: the game ended at `gameEnd` on that player's clock and the
// log was written `writeDelaySeconds` later. The file name is the one the writer gives it.
LogContents LeagueLog(const GameTables& tables, const std::string& user, const std::string& home,
                      const std::string& away, const LocalDateTime& gameEnd, int writeDelaySeconds = 1);

// `t` moved by whole minutes (negative: earlier), across days.
LocalDateTime ShiftMinutes(const LocalDateTime& t, int minutes);

}  // namespace rw::sim
