#include "logs/log_pairing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace rw {
namespace {

// One cell that carries a value: where it is and a hash of its text.
struct FpCell {
  std::uint64_t pos;  // table, row, column
  std::uint64_t hash;
};
using Fingerprint = std::vector<FpCell>;

// The tables whose cells tell one game from another: player statistics, team statistics,
// game summary. The rosters and rules are the same for every game of two teams.
constexpr std::size_t kContentTables[] = {1, 2, 3};

std::uint64_t HashText(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Empty or zero in any notation the tables use ("0", "0:00", "0/0", "0.0", "-").
bool CarriesValue(std::string_view text) {
  return text.find_first_not_of("0:./- ") != std::string_view::npos;
}

// Columns that name the record rather than measure the game.
bool NamesTheRecord(std::string_view title) {
  return title.empty() || title == "Player Name" || title == "Team" || title == "Pos" || title == "Player ID";
}

Fingerprint MakeFingerprint(const PairingLog& log) {
  Fingerprint fp;
  for (const std::size_t k : kContentTables) {
    const TCellTable& t = log.tables[k];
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
      fp.push_back(FpCell{pos, HashText(text)});
    });
  }
  return fp;  // in table, row, column order: ForEachCell walks stream order
}

double Similarity(const Fingerprint& a, const Fingerprint& b) {
  std::size_t i = 0, j = 0, equal = 0, either = 0;
  while (i < a.size() && j < b.size()) {
    ++either;
    if (a[i].pos == b[j].pos) {
      equal += a[i].hash == b[j].hash;
      ++i;
      ++j;
    } else if (a[i].pos < b[j].pos) {
      ++i;
    } else {
      ++j;
    }
  }
  either += (a.size() - i) + (b.size() - j);
  return either == 0 ? 0.0 : static_cast<double>(equal) / static_cast<double>(either);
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
// games apart; one key in kKeySample is looked at.
constexpr std::size_t kCompareAllUpTo = 48;
constexpr std::size_t kRareKeyLimit = 64;
constexpr std::uint64_t kKeySample = 4;

}  // namespace

double ContentSimilarity(const PairingLog& a, const PairingLog& b) {
  return Similarity(MakeFingerprint(a), MakeFingerprint(b));
}

Pairing PairLogs(const std::vector<PairingLog>& logs) {
  const std::size_t n = logs.size();
  std::vector<Fingerprint> fps(n);
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> buckets;
  for (std::size_t i = 0; i < n; ++i) {
    if (!logs[i].Readable() || logs[i].Damaged()) continue;
    fps[i] = MakeFingerprint(logs[i]);
    buckets[{logs[i].header.HomeAbbr, logs[i].header.AwayAbbr}].push_back(i);
  }

  struct Edge {
    double similarity, distance;
    std::size_t a, b;
  };
  std::vector<Edge> edges;
  std::vector<std::size_t> closest(n, n);
  std::vector<double> closestSimilarity(n, -1.0);
  for (const auto& [teams, members] : buckets) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;
    if (members.size() <= kCompareAllUpTo) {
      for (std::uint32_t x = 0; x < members.size(); ++x) {
        for (std::uint32_t y = x + 1; y < members.size(); ++y) candidates.emplace_back(x, y);
      }
    } else {
      // Many games of the same two teams: candidates are the logs that share a rare cell (such
      // as a player's time on ice in one row). One key in kKeySample is enough to find them,
      // since a game's two logs share nearly all; keys in many logs tell nothing.
      auto key = [](const FpCell& c) { return c.pos * 0x9E3779B97F4A7C15ull ^ c.hash; };
      std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> postings;
      for (std::size_t m = 0; m < members.size(); ++m) {
        for (const FpCell& c : fps[members[m]]) {
          if (key(c) % kKeySample != 0) continue;
          auto& list = postings[key(c)];
          if (list.size() <= kRareKeyLimit) list.push_back(static_cast<std::uint32_t>(m));
        }
      }
      std::vector<std::size_t> mark(members.size(), members.size());
      for (std::size_t m = 0; m < members.size(); ++m) {
        bool anyRare = false;
        for (const FpCell& c : fps[members[m]]) {
          if (key(c) % kKeySample != 0) continue;
          const auto& list = postings[key(c)];
          if (list.size() > kRareKeyLimit) continue;
          anyRare = true;
          for (const std::uint32_t o : list) {
            if (o == m || mark[o] == m) continue;
            mark[o] = m;
            candidates.emplace_back(std::min<std::uint32_t>(o, static_cast<std::uint32_t>(m)),
                                    std::max<std::uint32_t>(o, static_cast<std::uint32_t>(m)));
          }
        }
        if (!anyRare) {  // nothing distinctive (an empty game): compare with every log of the teams
          for (std::size_t o = 0; o < members.size(); ++o) {
            if (o != m)
              candidates.emplace_back(static_cast<std::uint32_t>(std::min(o, m)),
                                      static_cast<std::uint32_t>(std::max(o, m)));
          }
        }
      }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const auto& [x, y] : candidates) {
      const std::size_t a = members[x], b = members[y];
      if (logs[a].header.User == logs[b].header.User) continue;
      const double s = Similarity(fps[a], fps[b]);
      for (const auto& [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
        if (s > closestSimilarity[self]) {
          closestSimilarity[self] = s;
          closest[self] = other;
        }
      }
      if (s >= kMinPairSimilarity)
        edges.push_back(Edge{s, TimeZoneDistance(logs[a].header, logs[b].header), a, b});
    }
  }

  // Most alike first; each log into at most one pair.
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    if (x.similarity != y.similarity) return x.similarity > y.similarity;
    if (x.distance != y.distance) return x.distance < y.distance;
    return std::pair{x.a, x.b} < std::pair{y.a, y.b};
  });
  Pairing result;
  std::vector<bool> paired(n, false);
  for (const Edge& e : edges) {
    if (paired[e.a] || paired[e.b]) continue;
    paired[e.a] = paired[e.b] = true;
    result.pairs.push_back(LogPair{std::min(e.a, e.b), std::max(e.a, e.b), e.similarity});
  }
  std::sort(result.pairs.begin(), result.pairs.end(),
            [](const LogPair& x, const LogPair& y) { return x.own < y.own; });

  for (std::size_t i = 0; i < n; ++i) {
    if (paired[i]) continue;
    UnpairedLog u{i, UnpairedReason::NoOtherPlayer, closest[i], closestSimilarity[i]};
    if (!logs[i].Readable()) {
      u.reason = UnpairedReason::Unreadable;
    } else if (logs[i].Damaged()) {
      u.reason = UnpairedReason::Damaged;
    } else {
      const auto& members = buckets[{logs[i].header.HomeAbbr, logs[i].header.AwayAbbr}];
      const bool otherUser = std::any_of(members.begin(), members.end(), [&](std::size_t m) {
        return logs[m].header.User != logs[i].header.User;
      });
      if (members.size() <= 1) {
        u.reason = UnpairedReason::TeamsUnmatched;
      } else if (!otherUser) {
        u.reason = UnpairedReason::SameUser;
      } else if (closestSimilarity[i] >= kMinPairSimilarity) {
        u.reason = UnpairedReason::PartnerTaken;
      }
      if (closestSimilarity[i] < 0) u.closest = n;
      if (u.reason == UnpairedReason::TeamsUnmatched || u.reason == UnpairedReason::NoOtherPlayer) {
        for (std::size_t d = 0; d < n; ++d) {
          const TLogHeader& h = logs[d].header;
          if (logs[d].Damaged() && h.HomeAbbr == logs[i].header.HomeAbbr &&
              h.AwayAbbr == logs[i].header.AwayAbbr && h.User != logs[i].header.User) {
            u.reason = UnpairedReason::PartnerDamaged;
            u.closest = d;
            u.similarity = -1;
            break;
          }
        }
      }
    }
    if (u.reason == UnpairedReason::Unreadable || u.reason == UnpairedReason::Damaged) u.closest = n;
    result.unpaired.push_back(u);
  }
  return result;
}

}  // namespace rw
