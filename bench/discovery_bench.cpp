// Address discovery over a simulated game with a 16 MiB code section, beside the bare read of
// that code section, in one run:
//   read/warm        one read of the code section into a buffer already in place: the copy alone;
//   read/fresh       the same read into a buffer allocated for it (its pages are first touched by
//                    the read);
//   discovery        findaddresses as the program runs it: a fresh buffer, the header reads, the
//                    code read and the eight searches;
//   discovery/reused the same with the code buffer kept from the previous discovery.
// Allocators differ in whether a freed 16 MiB block comes back with its pages mapped: glibc
// keeps it after the first free, the Windows heap returns it to the system. With --fresh-pages
// every large block is mapped anew (as the Windows heap does), so "fresh" pays the page faults.
// After the runs the medians are printed as ratios to both bare reads. A discovery as the program
// runs it compares with read/fresh: both get a new buffer from the same allocator.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamelink/discovery.h"
#include "sim/simulator.h"

namespace {

class QuietUi : public rw::IUi {
 public:
  void ShowMessage(const std::string&, const std::string&, rw::MessageIcon) override { ++messages; }
  void Beep() override {}
  void ShowPleaseWait() override {}
  void HidePleaseWait() override {}
  int messages = 0;
};

constexpr std::size_t kCodeSize = 16 * 1024 * 1024;

rw::sim::GameSimulator& Game() {
  static auto game = [] {
    rw::sim::SimOptions options;
    options.codeSize = kCodeSize;
    return std::move(*rw::sim::MakeBuiltInSimulator("default", options));
  }();
  return *game;
}

// Where the simulator's code section lies, from the same headers ReadGameCode reads.
std::uint32_t CodeAddress() {
  rw::ReadBuffer code;
  auto process = Game().Link().OpenProcess();
  std::string dos, pe;
  rw::ReadInto(*process, rw::GameImageBase, rw::kDosHeaderSize, dos);
  std::uint32_t lfanew = 0, base = 0;
  std::memcpy(&lfanew, dos.data() + rw::kDosLfanewOffset, 4);
  rw::ReadInto(*process, rw::GameImageBase + lfanew, rw::kPeHeadersSize, pe);
  std::memcpy(&base, pe.data() + rw::kBaseOfCodeOffset, 4);
  return rw::GameImageBase + base;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kCodeSize));
}

void BM_ReadWarm(benchmark::State& state) {
  auto process = Game().Link().OpenProcess();
  const std::uint32_t at = CodeAddress();
  std::vector<std::uint8_t> buffer(kCodeSize, 1);
  for (auto _ : state) benchmark::DoNotOptimize(process->Read(at, buffer));
  SetBytes(state);
}

void BM_ReadFresh(benchmark::State& state) {
  auto process = Game().Link().OpenProcess();
  const std::uint32_t at = CodeAddress();
  for (auto _ : state) {
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kCodeSize);
    benchmark::DoNotOptimize(process->Read(at, std::span<std::uint8_t>(buffer.get(), kCodeSize)));
  }
  SetBytes(state);
}

void Check(benchmark::State& state, const QuietUi& ui, const rw::DataAddresses& found) {
  if (ui.messages != 0 || !(found == Game().Layout().Expected())) state.SkipWithError("discovery failed");
  SetBytes(state);
}

void BM_Discovery(benchmark::State& state) {
  QuietUi ui;
  rw::DataAddresses found;
  for (auto _ : state) {
    rw::findaddresses(Game().Link(), ui, found);
    benchmark::DoNotOptimize(found);
  }
  Check(state, ui, found);
}

// findaddresses with the code buffer kept between discoveries.
void BM_DiscoveryReused(benchmark::State& state) {
  QuietUi ui;
  rw::DataAddresses found;
  rw::ReadBuffer code;
  for (auto _ : state) {
    rw::findaddresses(Game().Link(), ui, found, code);
    benchmark::DoNotOptimize(found);
  }
  Check(state, ui, found);
}

const char* const kNames[] = {"read/warm", "read/fresh", "discovery", "discovery/reused"};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With --benchmark_report_aggregates_only only the aggregates arrive: take their median.
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration)
        samples_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      else if (run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() {
    std::map<std::string, double> median = medians_;
    for (auto& [name, v] : samples_) {
      std::sort(v.begin(), v.end());
      if (median.count(name) == 0)
        median[name] = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    const double warm = median["read/warm"], fresh = median["read/fresh"];
    std::printf("\n16 MiB code section: medians (ms), and as ratios to the bare reads\n");
    std::printf("%-18s %8s %8s %8s\n", "", "ms", "/warm", "/fresh");
    for (const char* name : kNames) {
      if (median.count(name) == 0 || warm <= 0 || fresh <= 0) continue;
      std::printf("%-18s %8.2f %8.2f %8.2f\n", name, median[name], median[name] / warm, median[name] / fresh);
    }
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  bool freshPages = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fresh-pages") == 0)
      freshPages = true;
    else
      args.push_back(argv[i]);
  }
  // A fixed threshold turns off glibc's habit of keeping large freed blocks.
  if (freshPages) mallopt(M_MMAP_THRESHOLD, 1 << 20);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  Game();
  benchmark::RegisterBenchmark(kNames[0], BM_ReadWarm)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kNames[1], BM_ReadFresh)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kNames[2], BM_Discovery)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kNames[3], BM_DiscoveryReused)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatios();
  return 0;
}
