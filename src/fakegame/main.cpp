// A stand-in for the game, for tests under Wine and on Windows: a 32-bit program whose window
// ("WINCLASS1", "NHL07") and memory look like the game's to the real Win32 calls. Its image
// lies at 0x400000 (linked there, no relocation); the code section named by its in-memory PE
// headers holds the simulator's code with the eight address patterns, and the simulator's data
// lies at the addresses those patterns name. It plays a simulated game one step per tick and,
// once the game is over, keeps its window until it is closed or --linger-ms has passed.
//
// Usage: fake-nhl07.exe [--game FILE] [--tick-ms N] [--start-ms N] [--linger-ms N]
//   --game       a game description (docs/game-description.md); default: the built-in game
//   --tick-ms    time between two steps of the game (default 100)
//   --start-ms   time the window is shown before the game starts (default 1000)
//   --linger-ms  time the window stays after the game's end (default 3000; -1: until closed)
// At start it writes the roster archive db\db.viv beside itself and NHL07\exhibition.exh in the
// user's documents folder (the registry's "Shell Folders" value), as the real game has them.
// It prints "ready" when the window is up and "ended" when the game is over.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/files.h"
#include "common/paths.h"
#include "common/registry_keys.h"
#include "gamelink/discovery.h"
#include "platform/win32.h"
#include "sim/game_description.h"
#include "sim/roster_fixture.h"
#include "sim/simulated_game.h"
#include "sim/simulator.h"

namespace {

using namespace rw;

// Where the data lives: an address a 32-bit process can reserve (below 16 MiB it cannot), and
// one with nothing mapped after the data, even under Wine (which maps memory of its own near
// 0x10000000 that a read of the game's memory would reach).
constexpr std::uint32_t kDataBase = 0x20000000;
constexpr std::size_t kCodeSize = 64 * 1024;
constexpr std::size_t kDataRegionSize = 64 * 1024;

// The code section the headers will name; filled with the simulator's code at start.
__attribute__((section(".nhlcode"), used, aligned(4096))) unsigned char gCode[kCodeSize];

struct Options {
  std::string gameFile;
  int tickMs = 100, startMs = 1000, lingerMs = 3000;
};

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--game") {
      o.gameFile = v;
    } else if (a == "--tick-ms") {
      o.tickMs = std::atoi(v);
    } else if (a == "--start-ms") {
      o.startMs = std::atoi(v);
    } else if (a == "--linger-ms") {
      o.lingerMs = std::atoi(v);
    } else {
      return false;
    }
  }
  return true;
}

// Points the in-memory headers' BaseOfCode and SizeOfCode at gCode.
bool NameCodeSection() {
  auto* image = reinterpret_cast<unsigned char*>(std::uintptr_t{GameImageBase});
  std::uint32_t lfanew = 0;
  std::memcpy(&lfanew, image + kDosLfanewOffset, 4);
  unsigned char* pe = image + lfanew;
  DWORD old = 0;
  if (!VirtualProtect(pe, kPeHeadersSize, PAGE_READWRITE, &old)) return false;
  const auto rva = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(gCode) - GameImageBase);
  const auto size = static_cast<std::uint32_t>(kCodeSize);
  std::memcpy(pe + kSizeOfCodeOffset, &size, 4);
  std::memcpy(pe + kBaseOfCodeOffset, &rva, 4);
  VirtualProtect(pe, kPeHeadersSize, old, &old);
  return true;
}

class GameWindow {
 public:
  bool Create() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WINCLASS1";
    if (!RegisterClassA(&wc)) return false;
    hwnd_ = CreateWindowA("WINCLASS1", "NHL07", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                          wc.hInstance, nullptr);
    return hwnd_ != nullptr;
  }
  // Handles messages for `ms` milliseconds; false when the window was closed.
  bool Pump(int ms) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms < 0 ? 0 : ms);
    for (;;) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (!IsWindow(hwnd_)) return false;
      const auto left = static_cast<int>(until - GetTickCount());
      if (left <= 0) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
  }

 private:
  HWND hwnd_ = nullptr;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "fake-nhl07: %s\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    return Fail("usage: fake-nhl07.exe [--game FILE] [--tick-ms N] [--start-ms N] [--linger-ms N]");
  }

  Result<sim::GameDescription> game = sim::BuiltInGame(sim::BuiltInGameNames().front());
  if (!o.gameFile.empty()) {
    auto text = ReadWholeFile(o.gameFile, 16 * 1024 * 1024);
    if (!text) return Fail(text.error().message);
    game = sim::ParseGameDescription(ToString(*text));
  }
  if (!game) return Fail(game.error().message);

  // The game's files: the roster archive beside the program, the exhibition save among the
  // user's documents.
  const std::string gameFolder = ExecutableFolder();
  auto registry = MakeWin32Registry();
  std::string documents = ReadRegString(*registry, "HCU", kShellFoldersKey, "Personal");
  if (documents.empty()) return Fail("the documents folder is not in the registry");
  sim::RosterFixtureInput roster = sim::GameRosterInput(*game, gameFolder, documents);
  auto written = sim::WriteRosterFixture(roster);
  if (!written) return Fail(written.error().message);

  sim::SimOptions options;
  options.codeSize = kCodeSize;
  options.dataBase = kDataBase;
  options.gameFolder = gameFolder;
  options.exhibitionSavePath = written->ExhibitionPath;
  sim::GameSimulator simulator(std::move(*game), options);
  const sim::SimLayout& layout = simulator.Layout();

  // Memory: the simulator's code in the named section, its data at its own addresses.
  const auto& regions = simulator.Memory().Regions();
  const auto code = regions.find(layout.codeBase);
  if (code == regions.end() || code->second.size() != kCodeSize) return Fail("unexpected code layout");
  std::memcpy(gCode, code->second.data(), kCodeSize);
  if (!NameCodeSection()) return Fail("cannot name the code section");
  // One whole allocation unit (64 KiB), with nothing mapped right after it.
  auto* data =
      static_cast<std::uint8_t*>(VirtualAlloc(reinterpret_cast<void*>(std::uintptr_t{layout.dataBase}),
                                              kDataRegionSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!data)
    return Fail("cannot reserve the data at 0x20000000 (error " + std::to_string(GetLastError()) + ")");
  auto copyData = [&] { simulator.Memory().ReadMemory(layout.dataBase, {data, layout.dataSize}); };
  copyData();

  GameWindow window;
  if (!window.Create()) return Fail("cannot create the window");
  std::printf("ready\n");
  std::fflush(stdout);
  if (!window.Pump(o.startMs)) return 0;
  while (simulator.Step()) {
    copyData();
    if (!window.Pump(o.tickMs)) return 0;
  }
  copyData();
  std::printf("ended\n");
  std::fflush(stdout);
  window.Pump(o.lingerMs < 0 ? 0x7FFFFFFF : o.lingerMs);
  return 0;
}
