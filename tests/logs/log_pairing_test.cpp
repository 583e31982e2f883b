#include "logs/log_pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "sim/league_logs.h"

namespace rw {
namespace {

PairingLog LogOf(const sim::GameTables& game, const std::string& user, double gameEndAt, int seed = -1) {
  PairingLog log;
  log.path = user + "_" + std::to_string(seed) + ".log";
  log.header.Version = kLogFormatVersion;
  log.header.User = user;
  log.header.HomeAbbr = "BOS";
  log.header.AwayAbbr = "TOR";
  log.header.GameEndAt = gameEndAt;
  log.tables = game;
  return log;
}

// The margin the rule rests on: a game's two logs, even with a cheat, are far more alike than
// any two games of a rematch.
TEST(LogPairing, OneGameIsAlikeAndRematchesAreNot) {
  double mostAlikeRematch = 0;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    const auto game = sim::LeagueGameTables("BOS", "TOR", seed);
    auto tampered = game;
    tampered[1].SetCell(4, 3, "9");
    tampered[2].SetCell(2, 2, "12");
    EXPECT_EQ(ContentSimilarity(LogOf(game, "A", 0), LogOf(game, "B", 0)), 1.0);
    EXPECT_GT(ContentSimilarity(LogOf(game, "A", 0), LogOf(tampered, "B", 0)), 0.95);
    const auto rematch = sim::LeagueGameTables("BOS", "TOR", seed + 100);
    mostAlikeRematch =
        std::max(mostAlikeRematch, ContentSimilarity(LogOf(game, "A", 0), LogOf(rematch, "B", 0)));
  }
  EXPECT_LT(mostAlikeRematch, kMinPairSimilarity);
}

// Many games of the same two teams (more than are compared all against all): every log finds
// its own game's log, whatever the order of the files and the players' clocks.
TEST(LogPairing, ManyRematchesPairEachLogWithItsOwnGame) {
  std::vector<PairingLog> logs;
  std::mt19937 rng(5);
  for (int g = 0; g < 40; ++g) {
    const auto game = sim::LeagueGameTables("BOS", "TOR", static_cast<std::uint64_t>(g));
    const double end = 39'000 + g * 0.02;
    logs.push_back(LogOf(game, "Anna", end, g));
    logs.push_back(LogOf(game, "Boris", end + static_cast<int>(rng() % 5) / 24.0, g));  // 0-4 h east
  }
  std::shuffle(logs.begin(), logs.end(), rng);
  const Pairing p = PairLogs(logs);
  ASSERT_EQ(p.pairs.size(), 40u);
  EXPECT_TRUE(p.unpaired.empty());
  for (const LogPair& pair : p.pairs) {
    const std::string& a = logs[pair.own].path;
    const std::string& b = logs[pair.opponent].path;
    EXPECT_EQ(a.substr(a.find('_')), b.substr(b.find('_'))) << a << " with " << b;
  }
}

// A damaged or unreadable log is never paired, and its game's other log says why it has no pair.
TEST(LogPairing, DamagedAndUnreadableLogsStayOut) {
  const auto game = sim::LeagueGameTables("BOS", "TOR", 9);
  std::vector<PairingLog> logs;
  logs.push_back(LogOf(game, "Anna", 0));
  logs.push_back(LogOf(game, "Boris", 0));
  logs[1].load = MakeError(ErrorCode::Truncated, "cut", 5000);
  logs.push_back(LogOf(game, "Carl", 0));
  logs[2].header.Version = 0;
  const Pairing p = PairLogs(logs);
  EXPECT_TRUE(p.pairs.empty());
  ASSERT_EQ(p.unpaired.size(), 3u);
  EXPECT_EQ(p.unpaired[0].reason, UnpairedReason::PartnerDamaged);
  EXPECT_EQ(p.unpaired[0].closest, 1u);
  EXPECT_EQ(p.unpaired[1].reason, UnpairedReason::Damaged);
  EXPECT_EQ(p.unpaired[2].reason, UnpairedReason::Unreadable);
}

// Hostile folders stay fast and sound: thousands of logs of one matchup that are all alike
// pair off (each compared only with its neighbours by game end, so a few at the ends of runs
// may stay alone), and logs with nothing to compare pair with none. Before, every two such logs
// were listed as candidates first.
TEST(LogPairing, ManyAlikeOrEmptyLogsOfOneMatchup) {
  const auto game = sim::LeagueGameTables("BOS", "TOR", 3);
  std::vector<PairingEntry> alike;
  for (int i = 0; i < 4000; ++i)
    alike.push_back(MakePairingEntry(LogOf(game, "User" + std::to_string(i), i * 0.01, i)));
  Pairing p = PairLogs(alike);
  EXPECT_GE(p.pairs.size(), 1990u);
  EXPECT_EQ(2 * p.pairs.size() + p.unpaired.size(), 4000u);
  for (const UnpairedLog& u : p.unpaired) EXPECT_EQ(u.reason, UnpairedReason::PartnerTaken);

  sim::GameTables blank;
  for (auto& t : blank) t.RowCount(2);
  std::vector<PairingEntry> empty;
  for (int i = 0; i < 4000; ++i)
    empty.push_back(MakePairingEntry(LogOf(blank, "User" + std::to_string(i), 0, i)));
  p = PairLogs(empty);
  EXPECT_TRUE(p.pairs.empty());
  ASSERT_EQ(p.unpaired.size(), 4000u);
  EXPECT_EQ(p.unpaired[0].reason, UnpairedReason::NoOtherPlayer);
}

}  // namespace
}  // namespace rw
