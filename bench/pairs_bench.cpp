// A league's folder of 2,000 games, each with both players' logs (4,000 files): the whole
// `check --pairs` (read every log, pair by game, check each pair) against reading the same files
// and nothing else. With `--write-league DIR GAMES [one-sided]` it only writes such a folder,
// for timing the CLI over large folders (bench/pairs-scaling).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cli/commands.h"
#include "common/files.h"
#include "logs/log_writer.h"
#include "sim/league_logs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGames = 2000;

// A league's folder of `games` games: both players' logs of each, or only the home player's.
void WriteLeague(const fs::path& dir, int games, bool oneSided) {
  fs::create_directories(dir);
  const char* const teams[] = {"ANA", "BOS", "BUF", "CGY", "CHI", "COL", "DAL", "DET", "EDM", "LAK",
                               "MTL", "NSH", "NYR", "OTT", "PHI", "PIT", "SJS", "STL", "TOR", "VAN"};
  std::mt19937 rng(2007);
  for (int g = 0; g < games; ++g) {
    const std::string home = teams[rng() % 20];
    std::string away = teams[rng() % 20];
    if (away == home) away = home == "BOS" ? "TOR" : "BOS";
    const auto tables = rw::sim::LeagueGameTables(home, away, static_cast<std::uint64_t>(g));
    const rw::LocalDateTime end{
        2007 + g / 4800, 1 + (g / 400) % 12, 1 + (g / 16) % 25, 18 + (g % 16) / 4, (g % 4) * 12, g % 60, 0};
    const int zone = static_cast<int>(rng() % 7) - 3;  // hours between the two players
    for (int side = 0; side < (oneSided ? 1 : 2); ++side) {
      const auto contents = rw::sim::LeagueLog(
          tables, side == 0 ? "Home" + std::to_string(g % 50) : "Away" + std::to_string(g % 50), home, away,
          rw::sim::ShiftMinutes(end, side * (60 * zone + 1)));
      const auto bytes = rw::BuildLogBytes(contents);
      std::ofstream(dir / contents.LogName, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
  }
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path dir =
        fs::temp_directory_path() / ("rinkwarden-pairs-bench-" + std::to_string(std::random_device{}()));
    WriteLeague(dir, kGames, false);
    return dir;
  }();
  return folder;
}

std::vector<std::string> Files() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(Folder())) files.push_back(e.path().string());
  return files;
}

void BM_ReadFiles(benchmark::State& state) {
  const auto files = Files();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& f : files) {
      auto data = rw::ReadWholeFile(f);
      bytes += data->size();
      benchmark::DoNotOptimize(data);
    }
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["pairs/s"] = benchmark::Counter(
      static_cast<double>(kGames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond);

void BM_CheckPairs(benchmark::State& state) {
  rw::cli::CheckOptions options;
  options.pairsDir = Folder().string();
  std::string total;
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(rw::cli::RunCheck(options, out, err));
    total = out.str().substr(out.str().rfind("Total:"));
  }
  if (total.rfind("Total: 2000 pairs, 2000 without cheats", 0) != 0) state.SkipWithError(total.c_str());
  state.counters["pairs/s"] = benchmark::Counter(
      static_cast<double>(kGames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckPairs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --write-league DIR GAMES [one-sided]: only write a folder, for timing the CLI on it.
  if (argc >= 4 && std::string(argv[1]) == "--write-league") {
    WriteLeague(argv[2], std::stoi(argv[3]), argc >= 5 && std::string(argv[4]) == "one-sided");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  Folder();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
