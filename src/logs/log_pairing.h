#pragma once
// Pairing the logs of a league's folder by game: each player writes a log of the same game, and
// a league admin drops everyone's logs into one folder. Two logs belong to one game when they
// name the same home and away teams, come from different users, and hold the same game: the
// statistics and the summary of one game agree except for what a cheat changed, while two games
// of a rematch differ in most of them. The stored date-times are each player's local time, so
// time only breaks ties.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "logs/log_format.h"
#include "model/cell_table.h"
#include "model/runtime.h"

namespace rw {

// A log read once for pairing and checking.
struct PairingLog {
  std::string path;
  TLogHeader header;
  std::array<TCellTable, kLogTableCount> tables;
  Status load;  // what the reader said

  bool Readable() const { return header.Version == kLogFormatVersion; }
  // The header decoded but the tables did not load whole.
  bool Damaged() const { return Readable() && !load; }
};

// The least content similarity for two logs to count as one game.
inline constexpr double kMinPairSimilarity = 0.5;

// How alike two logs' games are, 0 to 1: over the statistics of players and teams and the game
// summary, the share of cells that agree among those that carry a value in either log. Cells
// that name a record (player name, team, position, player ID) are left out, since every game of
// the same two teams shares them, and so are cells that are empty or zero in both logs.
double ContentSimilarity(const PairingLog& a, const PairingLog& b);

struct LogPair {
  std::size_t own = 0, opponent = 0;  // indexes into the logs given; own is the first by path
  double similarity = 0;
};

enum class UnpairedReason {
  Unreadable,      // the header could not be read (or another format version)
  Damaged,         // the tables did not load whole
  TeamsUnmatched,  // no other log names the same home and away teams
  SameUser,        // only logs of the same user name these teams
  NoOtherPlayer,   // no log of another user holds this game
  PartnerTaken,    // this game's other log is paired with a log alike to this one
  PartnerDamaged,  // no pair, and a damaged log of another user names the same teams
};

struct UnpairedLog {
  std::size_t log = 0;
  UnpairedReason reason = UnpairedReason::NoOtherPlayer;
  std::size_t closest = 0;  // the most alike log of another user (PartnerDamaged: the damaged log);
                            // the number of logs when there is none
  double similarity = -1;   // its similarity; -1 when there was none
};

struct Pairing {
  std::vector<LogPair> pairs;         // ordered by the own log's index
  std::vector<UnpairedLog> unpaired;  // ordered by index
};

// The rule: candidates are logs of the same home and away teams by different users, neither
// unreadable nor damaged, with a similarity of at least kMinPairSimilarity. Candidates are taken
// greedily, most alike first (ties: game ends nearer once whole time-zone hours are allowed for,
// then file order), each log into at most one pair. Logs of one game agree in nearly every cell
// and logs of different games in few, so every log meets its own game's log before any other.
Pairing PairLogs(const std::vector<PairingLog>& logs);

}  // namespace rw
