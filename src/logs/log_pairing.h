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

// A log read whole, with its five tables.
struct PairingLog {
  std::string path;
  TLogHeader header;
  std::array<TCellTable, kLogTableCount> tables;
  Status load;  // what the reader said

  bool Readable() const { return header.Version == kLogFormatVersion; }
  // The header decoded but the tables did not load whole.
  bool Damaged() const { return Readable() && !load; }
};

// What pairing keeps of a log's content: every cell of the player statistics, the team
// statistics and the game summary that carries a value, as its place and a 32-bit hash of its
// text, packed (a few bytes a cell). A folder of tens of thousands of logs is paired from these
// alone; the tables are read again when a pair is checked.
class ContentFingerprint {
 public:
  ContentFingerprint() = default;
  explicit ContentFingerprint(const std::array<TCellTable, kLogTableCount>& tables);
  ContentFingerprint(const TCellTable& players, const TCellTable& teams, const TCellTable& summary);

  std::size_t Cells() const { return cells_; }
  bool Empty() const { return cells_ == 0; }
  // The share of cells that agree among the places that carry a value in either fingerprint.
  friend double Similarity(const ContentFingerprint& a, const ContentFingerprint& b);
  // Calls f(place, hash) for each cell, in the order the tables hold them.
  template <typename F>
  void ForEach(F&& f) const;
  // Equal content, cell for cell (as far as the hashes tell).
  bool operator==(const ContentFingerprint& other) const = default;

 private:
  void Add(std::uint64_t place, std::uint32_t hash);
  std::vector<std::uint8_t> bytes_;  // per cell: the place's change as a zigzag varint, 4 hash bytes
  std::size_t cells_ = 0;
  std::uint64_t last_ = 0;
};

template <typename F>
void ContentFingerprint::ForEach(F&& f) const {
  std::uint64_t place = 0;
  std::size_t i = 0;
  while (i < bytes_.size()) {
    std::uint64_t zigzag = 0;
    for (int shift = 0; i < bytes_.size(); shift += 7) {
      const std::uint8_t b = bytes_[i++];
      zigzag |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    place += (zigzag >> 1) ^ (~(zigzag & 1) + 1);
    std::uint32_t hash = 0;
    for (int k = 0; k < 4 && i < bytes_.size(); ++k)
      hash |= static_cast<std::uint32_t>(bytes_[i++]) << (8 * k);
    f(place, hash);
  }
}

// A log as pairing sees it: what it needs of the log and nothing more.
struct PairingEntry {
  std::string path;
  TLogHeader header;
  Status load;  // what the reader said
  ContentFingerprint content;

  bool Readable() const { return header.Version == kLogFormatVersion; }
  bool Damaged() const { return Readable() && !load; }
};

PairingEntry MakePairingEntry(const PairingLog& log);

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
//
// Comparisons stay bounded per log: teams that met more often than a small number of times
// compare a log only with the logs that share its rarest cells (those sharing the most first,
// up to a fixed number), and a log with nothing distinctive only with the logs of the same teams
// nearest to it by game end. Damaged logs and same-user checks are looked up by teams.
Pairing PairLogs(const std::vector<PairingLog>& logs);
Pairing PairLogs(const std::vector<PairingEntry>& logs);

// Why a log has no pair, as a line for a person: "damaged: ...", "no log of the other player
// (most alike: NAME, 87% alike)" and so on.
std::string UnpairedReasonText(const UnpairedLog& u, const std::vector<PairingEntry>& logs);

}  // namespace rw
