// What one tick of the polling cycle costs through the real Win32 calls, against the fake game:
// wall and CPU time of an ordinary tick and of the tick that handles the game's end, with the
// number of window look-ups, process opens and reads. Every read opens and closes the process
// (no handle is kept), so the opens are counted and must stay at most one per read; the time
// spent inside the link's calls is measured apart from the rest of the tick.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "monitor/monitor.h"
#include "platform/system.h"
#include "platform/win32.h"
#include "shell/registry.h"
#include "support/fakes.h"

namespace rw {
namespace {

double Wall();

struct Counts {
  int lookups = 0, opens = 0, reads = 0;
  // Wall time inside the game link's calls: window look-ups; opening (and the module query) and
  // closing the process; reads.
  double lookupSeconds = 0, openSeconds = 0, readSeconds = 0;
  double LinkSeconds() const { return lookupSeconds + openSeconds + readSeconds; }
};

// Adds the wall time of f() to `total`.
template <typename F>
auto Timed(double& total, F&& f) {
  const double t0 = Wall();
  auto result = f();
  total += Wall() - t0;
  return result;
}

class CountingProcess : public IGameProcess {
 public:
  CountingProcess(std::unique_ptr<IGameProcess> inner, Counts& c) : inner_(std::move(inner)), c_(c) {}
  ~CountingProcess() override {
    Timed(c_.openSeconds, [&] {
      inner_.reset();
      return 0;
    });
  }
  std::size_t Read(std::uint32_t address, std::span<std::uint8_t> out) override {
    ++c_.reads;
    return Timed(c_.readSeconds, [&] { return inner_->Read(address, out); });
  }

 private:
  std::unique_ptr<IGameProcess> inner_;
  Counts& c_;
};

class CountingLink : public IGameLink {
 public:
  explicit CountingLink(std::unique_ptr<IGameLink> inner) : inner_(std::move(inner)) {}
  bool WindowExists(std::string_view cls, std::string_view title) override {
    ++counts.lookups;
    return Timed(counts.lookupSeconds, [&] { return inner_->WindowExists(cls, title); });
  }
  std::unique_ptr<IGameProcess> OpenProcess() override {
    ++counts.opens;
    auto p = Timed(counts.openSeconds, [&] { return inner_->OpenProcess(); });
    return p ? std::make_unique<CountingProcess>(std::move(p), counts) : nullptr;
  }
  std::optional<std::string> ExecutablePath() override {
    ++counts.opens;  // the NT family's module query opens the process too
    return Timed(counts.openSeconds, [&] { return inner_->ExecutablePath(); });
  }
  Counts counts;

 private:
  std::unique_ptr<IGameLink> inner_;
};

double Seconds(const FILETIME& f) {
  return static_cast<double>(static_cast<std::uint64_t>(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e7;
}
double ThreadCpu() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  return Seconds(kernel) + Seconds(user);
}
double Wall() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Sample {
  double wall, cpu;
  Counts counts;
};

TEST(TickCost, OrdinaryTickAndGameEndThroughTheRealCalls) {
  test::TempDir dir;
  test::ChildProcess game(test::FakeGameCommand("--tick-ms 25 --start-ms 1500 --linger-ms 5000"));
  ASSERT_TRUE(test::WaitForGameWindow(20000));

  CountingLink link(MakeWin32GameLink(IsWin9xFamily()));
  MemoryRegistry registry;
  WriteRegString(registry, "HCU", "Software\\Brevikon", "LogPath", test::WindowsPath(dir.str()) + "\\Logs");
  test::FakeUi ui;
  SystemClock clock;
  test::FakeShell shell;
  test::FakeLocale locale;
  Monitor monitor(MonitorEnv{link, registry, ui, clock, shell, locale, test::WindowsPath(dir.str()) + "\\"});
  monitor.RunCommand([&] { monitor.FormCreate(); });
  monitor.RunCommand([&] { monitor.FormShow(); });
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;

  std::vector<Sample> ordinary, ends;
  const DWORD start = GetTickCount();
  while (ends.empty() && GetTickCount() - start < 120000) {
    link.counts = {};
    const int before = monitor.GameEndsHandled();
    const double w0 = Wall(), c0 = ThreadCpu();
    monitor.Tick();
    const Sample s{Wall() - w0, ThreadCpu() - c0, link.counts};
    (monitor.GameEndsHandled() > before ? ends : ordinary).push_back(s);
    Sleep(10);
  }
  ASSERT_EQ(ends.size(), 1u) << "the game's end was not seen";
  ASSERT_GT(ordinary.size(), 10u);

  std::sort(ordinary.begin(), ordinary.end(),
            [](const Sample& a, const Sample& b) { return a.wall < b.wall; });
  Sample median = ordinary[ordinary.size() / 2];
  const Sample& end = ends.front();
  // The thread's CPU clock moves in steps of 10 to 16 ms, so one ordinary tick reads 0 or a
  // whole step: its CPU time is the mean over all of them.
  double cpu = 0;
  for (const Sample& s : ordinary) cpu += s.cpu;
  median.cpu = std::max(0.0, cpu / static_cast<double>(ordinary.size()));
  auto print = [](const char* what, const Sample& t) {
    std::printf(
        "%s: wall %.3f ms, of it in the game link %.3f ms (look-ups %.3f, opening and closing %.3f, reads "
        "%.3f); cpu %.3f ms; %d window look-ups, %d opens, %d reads\n",
        what, t.wall * 1e3, t.counts.LinkSeconds() * 1e3, t.counts.lookupSeconds * 1e3,
        t.counts.openSeconds * 1e3, t.counts.readSeconds * 1e3, t.cpu * 1e3, t.counts.lookups, t.counts.opens,
        t.counts.reads);
  };
  print(("ordinary tick (median of " + std::to_string(ordinary.size()) + ", cpu their mean)").c_str(),
        median);
  print("game-end tick", end);
  RecordProperty("ordinary_wall_us", static_cast<int>(median.wall * 1e6));
  RecordProperty("game_end_wall_us", static_cast<int>(end.wall * 1e6));
  // No handle is kept: never fewer opens than reads made outside a series under one handle.
  EXPECT_GE(median.counts.opens, 1);
  EXPECT_LE(median.counts.opens, median.counts.reads + 1);
}

}  // namespace
}  // namespace rw
