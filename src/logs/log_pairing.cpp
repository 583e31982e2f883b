#include "logs/log_pairing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/paths.h"

namespace rw {
namespace {

// The tables whose cells tell one game from another: player statistics, team statistics,
// game summary. The rosters and rules are the same for every game of two teams.
constexpr std::size_t kContentTables[] = {1, 2, 3};

std::uint32_t HashText(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, folded to 32 bits
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Empty or zero in any notation the tables use ("0", "0:00", "0/0", "0.0", "-").
bool CarriesValue(std::string_view text) {
  return text.find_first_not_of("0:./- ") != std::string_view::npos;
}

// Columns that name the record rather than measure the game.
bool NamesTheRecord(std::string_view title) {
  return title.empty() || title == "Player Name" || title == "Team" || title == "Pos" || title == "Player ID";
}

// Minutes between the two game ends once whole half hours of time-zone difference are allowed
// for (up to 26 hours apart); beyond that the plain distance.
double TimeZoneDistance(const TLogHeader& a, const TLogHeader& b) {
  // Whole milliseconds, the clock's resolution: two game ends equally far apart must tie (and
  // go by file order) rather than be told apart by the rounding of the stored dates.
  const double d = std::round(std::fabs(a.GameEndAt - b.GameEndAt) * 24.0 * 60.0 * 60000.0) / 60000.0;
  if (!std::isfinite(d)) return 1e18;
  if (d > 26.0 * 60.0) return d;
  return std::fabs(d - 30.0 * std::round(d / 30.0));
}

// Teams that met at most this often (logs in the folder) have every two logs compared; beyond,
// candidates come from shared rare cells. Keys seen in more logs than kRareKeyLimit do not tell
// games apart; one key in kKeySample is looked at. A log is compared with at most
// kMaxCandidates logs found through its rare cells (those sharing the most of them: a game's
// other log shares nearly all), and a log with no rare cell with the kTimeNeighbours logs of
// the same teams before and after it by game end.
constexpr std::size_t kCompareAllUpTo = 48;
constexpr std::size_t kRareKeyLimit = 64;
constexpr std::uint64_t kKeySample = 4;
constexpr std::size_t kMaxCandidates = 8;
constexpr std::size_t kTimeNeighbours = 32;

std::uint64_t KeyOf(std::uint64_t place, std::uint32_t hash) {
  return place * 0x9E3779B97F4A7C15ull ^ hash;
}

}  // namespace

void ContentFingerprint::Add(std::uint64_t place, std::uint32_t hash) {
  const std::uint64_t delta = place - last_;
  last_ = place;
  // zigzag: small steps either way take one byte
  std::uint64_t z = (delta << 1) ^ (static_cast<std::int64_t>(delta) < 0 ? ~0ull : 0ull);
  do {
    const std::uint8_t b = static_cast<std::uint8_t>(z & 0x7F);
    z >>= 7;
    bytes_.push_back(z ? static_cast<std::uint8_t>(b | 0x80) : b);
  } while (z);
  for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<std::uint8_t>(hash >> (8 * k)));
  ++cells_;
}

ContentFingerprint::ContentFingerprint(const std::array<TCellTable, kLogTableCount>& tables)
    : ContentFingerprint(tables[1], tables[2], tables[3]) {}

ContentFingerprint::ContentFingerprint(const TCellTable& players, const TCellTable& teams,
                                       const TCellTable& summary) {
  const TCellTable* const byTable[] = {nullptr, &players, &teams, &summary};
  for (const std::size_t k : kContentTables) {
    const TCellTable& t = *byTable[k];
    std::vector<bool> skip;
    if (k != 3) {  // the summary's team and player columns tell events apart: keep them
      skip.resize(static_cast<std::size_t>(t.ColCount()), false);
      for (std::int32_t c = 0; c < t.ColCount(); ++c)
        skip[static_cast<std::size_t>(c)] = NamesTheRecord(t.CellView(c, 0));
    }
    t.ForEachCell([&](std::int32_t col, std::int32_t row, std::string_view text) {
      if (row == 0 || !CarriesValue(text)) return;
      if (!skip.empty() && skip[static_cast<std::size_t>(col)]) return;
      const std::uint64_t pos = (std::uint64_t{k} << 48) | (static_cast<std::uint64_t>(row) << 24) |
                                static_cast<std::uint64_t>(col);
      Add(pos, HashText(text));
    });
  }
  bytes_.shrink_to_fit();
}

namespace {

// Walks a packed fingerprint cell by cell.
class CellCursor {
 public:
  explicit CellCursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) { Next(); }
  bool Done() const { return done_; }
  std::uint64_t place = 0;
  std::uint32_t hash = 0;
  void Next() {
    if (i_ >= bytes_.size()) {
      done_ = true;
      return;
    }
    std::uint64_t zigzag = 0;
    for (int shift = 0; i_ < bytes_.size() && shift < 64; shift += 7) {
      const std::uint8_t b = bytes_[i_++];
      zigzag |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    place += (zigzag >> 1) ^ (~(zigzag & 1) + 1);
    hash = 0;
    for (int k = 0; k < 4 && i_ < bytes_.size(); ++k)
      hash |= static_cast<std::uint32_t>(bytes_[i_++]) << (8 * k);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t i_ = 0;
  bool done_ = false;
};

}  // namespace

double Similarity(const ContentFingerprint& a, const ContentFingerprint& b) {
  // Both in table, row, column order (ForEachCell walks stream order): one merge.
  CellCursor x(a.bytes_), y(b.bytes_);
  std::size_t equal = 0, either = 0;
  while (!x.Done() && !y.Done()) {
    ++either;
    if (x.place == y.place) {
      equal += x.hash == y.hash;
      x.Next();
      y.Next();
    } else if (x.place < y.place) {
      x.Next();
    } else {
      y.Next();
    }
  }
  for (; !x.Done(); x.Next()) ++either;
  for (; !y.Done(); y.Next()) ++either;
  return either == 0 ? 0.0 : static_cast<double>(equal) / static_cast<double>(either);
}

PairingEntry MakePairingEntry(const PairingLog& log) {
  PairingEntry e{log.path, log.header, log.load, {}};
  if (log.Readable() && !log.Damaged()) e.content = ContentFingerprint(log.tables);
  return e;
}

double ContentSimilarity(const PairingLog& a, const PairingLog& b) {
  return Similarity(ContentFingerprint(a.tables), ContentFingerprint(b.tables));
}

Pairing PairLogs(const std::vector<PairingLog>& logs) {
  std::vector<PairingEntry> entries;
  entries.reserve(logs.size());
  for (const PairingLog& log : logs) entries.push_back(MakePairingEntry(log));
  return PairLogs(entries);
}

namespace {

struct Edge {
  double similarity, distance;
  std::size_t a, b;
};

// What pairing learns of one matchup (home and away teams).
struct Matchup {
  std::vector<std::size_t> members;                                  // readable, whole logs, by index
  std::size_t firstDamaged = SIZE_MAX, otherUserDamaged = SIZE_MAX;  // damaged logs, see Run
  bool severalUsers = false;
};

class Pairer {
 public:
  explicit Pairer(const std::vector<PairingEntry>& logs)
      : logs_(logs), closest_(logs.size(), logs.size()), closestSimilarity_(logs.size(), -1.0) {}

  Pairing Run();

 private:
  void Compare(std::size_t a, std::size_t b) {
    if (logs_[a].header.User == logs_[b].header.User) return;
    const double s = Similarity(logs_[a].content, logs_[b].content);
    for (const auto& [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
      if (s > closestSimilarity_[self] ||
          (s == closestSimilarity_[self] && other < closest_[self])) {  // the same for either order
        closestSimilarity_[self] = s;
        closest_[self] = other;
      }
    }
    if (s >= kMinPairSimilarity)
      edges_.push_back(
          Edge{s, TimeZoneDistance(logs_[a].header, logs_[b].header), std::min(a, b), std::max(a, b)});
  }
  void CompareWithin(const std::vector<std::size_t>& members);
  // Why log `i` (of `matchup`, nullptr when unreadable) stayed without a pair, and the log most
  // like it.
  UnpairedLog Unpaired(std::size_t i, const Matchup* matchup) const;

  const std::vector<PairingEntry>& logs_;
  std::vector<std::size_t> closest_;
  std::vector<double> closestSimilarity_;
  std::vector<Edge> edges_;
};

void Pairer::CompareWithin(const std::vector<std::size_t>& members) {
  const std::size_t count = members.size();
  if (count <= kCompareAllUpTo) {
    for (std::size_t x = 0; x < count; ++x) {
      for (std::size_t y = x + 1; y < count; ++y) Compare(members[x], members[y]);
    }
    return;
  }
  // Many games of the same two teams: candidates are the logs that share a rare cell (such as a
  // player's time on ice in one row). One key in kKeySample is enough to find them, since a
  // game's two logs share nearly all; keys in many logs tell nothing. The keys are gathered in
  // one sorted list, so a key's logs are a run of it.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> postings;
  for (std::size_t m = 0; m < count; ++m) {
    logs_[members[m]].content.ForEach([&](std::uint64_t place, std::uint32_t hash) {
      const std::uint64_t key = KeyOf(place, hash);
      if (key % kKeySample == 0) postings.emplace_back(key, static_cast<std::uint32_t>(m));
    });
  }
  std::sort(postings.begin(), postings.end());
  // Each rare run once: per log, the runs it is in (as start, end), from the sorted list.
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> runsOf(count);
  for (std::size_t i = 0; i < postings.size();) {
    std::size_t j = i;
    while (j < postings.size() && postings[j].first == postings[i].first) ++j;
    if (j - i <= kRareKeyLimit) {
      for (std::size_t k = i; k < j; ++k)
        runsOf[postings[k].second].emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
    }
    i = j;
  }
  // By game end, for logs with nothing distinctive.
  std::vector<std::size_t> byTime(count), rank(count);
  for (std::size_t m = 0; m < count; ++m) byTime[m] = m;
  std::stable_sort(byTime.begin(), byTime.end(), [&](std::size_t x, std::size_t y) {
    return logs_[members[x]].header.GameEndAt < logs_[members[y]].header.GameEndAt;
  });
  for (std::size_t r = 0; r < count; ++r) rank[byTime[r]] = r;

  std::vector<std::uint32_t> shared(count, 0);
  std::vector<std::size_t> found;
  for (std::size_t m = 0; m < count; ++m) {
    found.clear();
    for (const auto& [from, to] : runsOf[m]) {
      for (std::size_t k = from; k < to; ++k) {
        const std::size_t o = postings[k].second;
        if (o == m) continue;
        if (shared[o]++ == 0) found.push_back(o);
      }
    }
    // The bound applies to each side's own list; a pair both sides found is compared twice,
    // which changes nothing.
    if (found.size() > kMaxCandidates) {
      std::partial_sort(found.begin(), found.begin() + kMaxCandidates, found.end(),
                        [&](std::size_t x, std::size_t y) {
                          return shared[x] != shared[y] ? shared[x] > shared[y] : x < y;
                        });
      for (std::size_t k = kMaxCandidates; k < found.size(); ++k) shared[found[k]] = 0;
      found.resize(kMaxCandidates);
    }
    for (const std::size_t o : found) {
      shared[o] = 0;
      Compare(members[m], members[o]);
    }
    // Nothing distinctive (an empty game): the nearest logs of the teams by game end.
    if (runsOf[m].empty()) {
      const std::size_t r = rank[m];
      const std::size_t lo = r > kTimeNeighbours ? r - kTimeNeighbours : 0;
      const std::size_t hi = std::min(count, r + kTimeNeighbours + 1);
      for (std::size_t q = lo; q < hi; ++q) {
        const std::size_t o = byTime[q];
        // Two such logs meet once, from the lower index.
        if (o != m && (!runsOf[o].empty() || o > m)) Compare(members[m], members[o]);
      }
    }
  }
}

Pairing Pairer::Run() {
  const std::size_t n = logs_.size();
  std::map<std::pair<std::string, std::string>, Matchup> matchups;
  std::vector<Matchup*> matchupOf(n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    if (!logs_[i].Readable()) continue;
    Matchup& m = matchups[{logs_[i].header.HomeAbbr, logs_[i].header.AwayAbbr}];
    matchupOf[i] = &m;
    if (logs_[i].Damaged()) {
      // The first damaged log, and the first whose user differs from that one's: for any user,
      // the first damaged log of another user is one of the two.
      if (m.firstDamaged == SIZE_MAX) {
        m.firstDamaged = i;
      } else if (m.otherUserDamaged == SIZE_MAX &&
                 logs_[i].header.User != logs_[m.firstDamaged].header.User) {
        m.otherUserDamaged = i;
      }
      continue;
    }
    if (!m.members.empty() && logs_[m.members.front()].header.User != logs_[i].header.User)
      m.severalUsers = true;
    m.members.push_back(i);
  }
  for (auto& [teams, m] : matchups) CompareWithin(m.members);

  // Most alike first; each log into at most one pair.
  std::sort(edges_.begin(), edges_.end(), [](const Edge& x, const Edge& y) {
    if (x.similarity != y.similarity) return x.similarity > y.similarity;
    if (x.distance != y.distance) return x.distance < y.distance;
    return std::pair{x.a, x.b} < std::pair{y.a, y.b};
  });
  Pairing result;
  std::vector<bool> paired(n, false);
  for (const Edge& e : edges_) {
    if (paired[e.a] || paired[e.b]) continue;
    paired[e.a] = paired[e.b] = true;
    result.pairs.push_back(LogPair{e.a, e.b, e.similarity});
  }
  edges_ = {};
  std::sort(result.pairs.begin(), result.pairs.end(),
            [](const LogPair& x, const LogPair& y) { return x.own < y.own; });

  for (std::size_t i = 0; i < n; ++i) {
    if (!paired[i]) result.unpaired.push_back(Unpaired(i, matchupOf[i]));
  }
  return result;
}

UnpairedLog Pairer::Unpaired(std::size_t i, const Matchup* matchup) const {
  const std::size_t n = logs_.size();
  UnpairedLog u{i, UnpairedReason::NoOtherPlayer, closest_[i], closestSimilarity_[i]};
  if (!logs_[i].Readable()) {
    u.reason = UnpairedReason::Unreadable;
  } else if (logs_[i].Damaged()) {
    u.reason = UnpairedReason::Damaged;
  } else {
    const Matchup& m = *matchup;
    if (m.members.size() <= 1) {
      u.reason = UnpairedReason::TeamsUnmatched;
    } else if (!m.severalUsers) {
      u.reason = UnpairedReason::SameUser;
    } else if (closestSimilarity_[i] >= kMinPairSimilarity) {
      u.reason = UnpairedReason::PartnerTaken;
    }
    if (closestSimilarity_[i] < 0) u.closest = n;
    if (u.reason == UnpairedReason::TeamsUnmatched || u.reason == UnpairedReason::NoOtherPlayer) {
      std::size_t d = m.firstDamaged;
      if (d != SIZE_MAX && logs_[d].header.User == logs_[i].header.User) d = m.otherUserDamaged;
      if (d != SIZE_MAX) {
        u.reason = UnpairedReason::PartnerDamaged;
        u.closest = d;
        u.similarity = -1;
      }
    }
  }
  if (u.reason == UnpairedReason::Unreadable || u.reason == UnpairedReason::Damaged) u.closest = n;
  return u;
}

}  // namespace

Pairing PairLogs(const std::vector<PairingEntry>& logs) {
  return Pairer(logs).Run();
}

std::string UnpairedReasonText(const UnpairedLog& u, const std::vector<PairingEntry>& logs) {
  const PairingEntry& log = logs[u.log];
  auto closest = [&] {
    if (u.closest >= logs.size()) return std::string();
    return " (most alike: " + FileNameOf(logs[u.closest].path) + ", " +
           std::to_string(static_cast<int>(std::lround(u.similarity * 100))) + "% alike)";
  };
  switch (u.reason) {
    case UnpairedReason::Unreadable:
      return "unreadable: " + log.load.error().Describe();
    case UnpairedReason::Damaged:
      return "damaged: " + log.load.error().Describe();
    case UnpairedReason::TeamsUnmatched:
      return "teams unmatched: no other log of " + log.header.HomeAbbr + "-" + log.header.AwayAbbr;
    case UnpairedReason::SameUser:
      return "same user: every other log of " + log.header.HomeAbbr + "-" + log.header.AwayAbbr + " is " +
             log.header.User + "'s";
    case UnpairedReason::NoOtherPlayer:
      return "no log of the other player" + closest();
    case UnpairedReason::PartnerTaken:
      return "this game's other log is paired with a log alike to this one" + closest();
    case UnpairedReason::PartnerDamaged:
      return "no log of the other player but the damaged " + FileNameOf(logs[u.closest].path);
  }
  return "";
}

}  // namespace rw
