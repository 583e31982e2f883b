#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <thread>

#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/harness.h"
#include "cli/real_game.h"
#include "cli/text.h"
#include "common/files.h"
#include "common/paths.h"
#include "gamelink/game_link.h"
#include "gamelink/memory_image.h"
#include "gamelink/memory_link.h"
#include "monitor/monitor.h"
#include "platform/system.h"
#include "platform/user.h"
#include "shell/portable_registry.h"

namespace rw::cli {
namespace {

std::string HexAddress(std::uint32_t a) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(a >> shift) & 0xF];
  return s;
}

// The folder that stands for the program's own folder (Temp\ and the default Logs): the user's
// data folder, since an installed binary's folder is not writable.
std::string DefaultProgramFolder() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    base = x;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  std::error_code ec;
  fs::create_directories(base / "rinkwarden", ec);
  return (base / "rinkwarden").string() + "/";
}

// Prints what a person watching the main window would notice.
void ReportChanges(Monitor& m, std::ostream& out) {
  m.window.Subscribe([&m, &out](const WindowChange& c) {
    const TextEncoding& enc = m.rt.Text;
    if (c.kind == WindowChange::Kind::Panel && c.which == 1) {
      out << ShowText(m.window.Panel(1).substr(1), enc) << "\n";
    } else if (c.kind == WindowChange::Kind::Label && (c.which == static_cast<int>(LabelId::Label1) ||
                                                       c.which == static_cast<int>(LabelId::Label2) ||
                                                       c.which == static_cast<int>(LabelId::Label3))) {
      out << ShowText(m.window.Label(static_cast<LabelId>(c.which)), enc) << "\n";
    }
  });
}

// What one game end wrote, as the wrapped operations saw it: the log and the export succeed or
// fail by their results, not by what the labels read.
struct GameEndRecord {
  std::optional<Status> log, stat;
};

void ReportGameEnd(Monitor& m, const GameEndRecord& rec, std::ostream& out) {
  const TextEncoding& enc = m.rt.Text;
  out << "Game end " << m.GameEndsHandled() << "\n";
  if (rec.log && *rec.log) {
    out << "  " << ShowText(m.window.Label(LabelId::Label11), enc) << "\n";
  } else {
    out << "  Log: not written" << (rec.log ? ": " + rec.log->error().Describe() : std::string()) << "\n";
  }
  if (rec.stat && *rec.stat) {
    for (LabelId id : {LabelId::Label4, LabelId::Label7, LabelId::Label8})
      out << "  " << ShowText(m.window.Label(id), enc) << "\n";
  } else {
    out << "  Statistics: not written"
        << (rec.stat ? ": " + rec.stat->error().Describe() : std::string(" (the log was not written)"))
        << "\n";
  }
}

}  // namespace

int RunWatch(const WatchOptions& o, std::ostream& out, std::ostream& err) {
  // A name typed on this host is the host's text; logs and file names want the code page's.
  std::string user;
  if (!o.user.empty()) {
    auto name = o.text.FromHost(o.user);
    if (!name) {
      err << "watch: --user \"" << o.user << "\": " << name.error().message
          << ". Choose the code page that holds the name with --code-page (" << kKnownCodePagesText
          << "; `rinkwarden-cli settings --code-page N` keeps it), or another name.\n";
      return kExitUsage;
    }
    user = std::move(*name);
  }

  const std::string programFolder = o.programFolder.empty() ? DefaultProgramFolder()
                                    : (o.programFolder.back() == '/' || o.programFolder.back() == '\\')
                                        ? o.programFolder
                                        : o.programFolder + "/";
  // The game source: the simulator, a memory image, or (with neither) the real game.
  std::unique_ptr<sim::GameSimulator> simulator;
  MemoryGameLink imageLink;
  IGameLink* link = &imageLink;
  std::string documents;
  const bool realGame = !o.simulate && o.imageFile.empty();
  Host host;
  if (realGame) {
    host = MakeRealGameHost(RealGameOptions{o.programFolder, programFolder, o.gameExe}, out, err);
    if (!host.link) {
      err << "watch: " << host.noLinkReason << "\n";
      return kExitUsage;
    }
    link = host.link.get();
  } else if (o.simulate) {
    auto chosen = ChooseGame(o.gameFile, o.gameFile.empty() ? o.seed : std::nullopt, o.teams);
    if (!chosen) {
      err << "watch: " << chosen.error().Describe() << "\n";
      return chosen.error().code == ErrorCode::Usage ? kExitUsage : kExitFailed;
    }
    auto game = SetUpSimulatedGame(std::move(*chosen), programFolder + "sim", 2007);
    if (!game) {
      err << "watch: " << game.error().Describe() << "\n";
      return kExitFailed;
    }
    simulator = std::move(game->simulator);
    documents = game->documentsFolder;
    link = &simulator->Link();
  } else {
    auto image = LoadMemoryImageFile(o.imageFile);
    if (!image) {
      err << "watch: " << image.error().Describe() << "\n";
      return kExitFailed;
    }
    if (image->windowClass != kGameWindowClass || image->windowTitle != kGameWindowTitle) {
      err << "watch: the image " << ShownPath(o.imageFile) << " shows the window \"" << image->windowTitle
          << "\" of class \"" << image->windowClass << "\", not the game's (\"" << kGameWindowTitle
          << "\" of class \"" << kGameWindowClass << "\"): the game would never be found\n";
      return kExitFailed;
    }
    if (Status st = LoadMemoryImage(*image, imageLink); !st) {
      err << "watch: " << ShownPath(o.imageFile) << ": " << st.error().Describe() << "\n";
      return kExitFailed;
    }
  }

  PortableMachineValues machine = HostMachineValues();
  if (!documents.empty()) machine.documentsFolder = documents;
  PortableRegistry portableRegistry(realGame ? std::string() : DefaultPortableStoreFolder(), machine, err);
  StreamUi ui(err, o.text);
  SystemClock systemClock;
  PrintingShell printingShell(out);
  PlainLocale plainLocale;
  GameEndRecord current;
  MonitorOps ops = MakeDefaultOps();
  ops.SaveLog = [save = ops.SaveLog, &current](Monitor& m) {
    current.log = save(m);
    return *current.log;
  };
  ops.SaveStat = [save = ops.SaveStat, &current](Monitor& m) {
    current.stat = save(m);
    return *current.stat;
  };
  // The real game goes with the machine's own registry, shell and locale.
  Monitor monitor(realGame ? MonitorEnv{*link, *host.registry, ui, *host.clock, *host.shell, *host.locale,
                                        host.programFolder, host.win9x, o.text}
                           : MonitorEnv{*link, portableRegistry, ui, systemClock, printingShell, plainLocale,
                                        programFolder, false, o.text},
                  ops);
  ReportChanges(monitor, out);

  monitor.RunCommand([&] { monitor.FormCreate(); });
  if (!user.empty()) monitor.rt.UserName = user;
  if (!o.logFolder.empty()) {
    monitor.rt.LogFolder = o.logFolder;
    std::error_code ec;
    std::filesystem::create_directories(ToHostPath(o.logFolder), ec);
    if (!std::filesystem::is_directory(ToHostPath(o.logFolder), ec)) {
      err << "watch: cannot create the log folder " << ShownPath(o.logFolder) << ": "
          << (ec ? ec.message() : std::string("a file of that name is in the way"))
          << "; game ends will fail to write their logs\n";
    }
  }
  monitor.RunCommand([&] { monitor.FormShow(); });

  // An image is a game in progress: its in-game byte reads 1 until --end makes it read 0.
  auto setInGame = [&](std::uint8_t v) {
    if (monitor.addresses.InGameFlagAddress)
      imageLink.Write(monitor.addresses.InGameFlagAddress, ByteSpan(&v, 1));
  };
  if (!o.simulate && !realGame) {
    std::uint8_t probe = 0;
    const std::uint32_t at = monitor.addresses.InGameFlagAddress;
    if (at == 0 || imageLink.ReadMemory(at, std::span<std::uint8_t>(&probe, 1)) != 1) {
      err << "watch: the image " << ShownPath(o.imageFile) << " cannot tell when the game ends: "
          << (at == 0 ? std::string("its game data was not found")
                      : "its in-game byte at " + HexAddress(at) + " is not in the image")
          << "\n";
      return kExitFailed;
    }
    setInGame(1);
  }

  int reported = 0, failures = 0;
  std::string openProblem;
  const auto pause = std::chrono::milliseconds(o.tickMs);
  for (std::uint64_t tick = 0;; ++tick) {
    current = GameEndRecord{};
    monitor.Tick();
    if (monitor.GameEndsHandled() > reported) {
      reported = monitor.GameEndsHandled();
      ReportGameEnd(monitor, current, out);
      if (!current.log || !*current.log || !current.stat || !*current.stat) ++failures;
      if (o.games > 0 && reported >= o.games) break;
    }
    if (realGame) {
      // The game runs on its own; watch until the games asked for have ended. When the system
      // will not let us read the game, say so once, with what to do: it would only look absent.
      if (std::string problem = link->OpenProblem(); !problem.empty() && problem != openProblem) {
        err << "watch: " << problem << "\n";
        openProblem = std::move(problem);
      }
    } else if (simulator) {
      if (simulator->Finished()) break;  // the script is played and its end handled
      simulator->Step();
    } else {
      // An image holds one moment of a game: look twice, the second time after --end.
      if (tick >= 1) break;
      if (o.end) setInGame(0);
    }
    if (o.tickMs > 0) std::this_thread::sleep_for(pause);
  }
  if (failures > 0) {
    err << "watch: " << failures << " of " << reported
        << " game ends did not write their log or statistics (see above)\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace rw::cli
