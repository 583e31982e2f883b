#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/harness.h"
#include "cli/real_game.h"
#include "cli/text.h"
#include "common/files.h"
#include "gamelink/memory_image.h"
#include "gamelink/memory_link.h"
#include "monitor/monitor.h"
#include "platform/system.h"
#include "platform/user.h"
#include "shell/portable_registry.h"

namespace rw::cli {
namespace {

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

void ReportGameEnd(Monitor& m, std::ostream& out) {
  const TextEncoding& enc = m.rt.Text;
  out << "Game end " << m.GameEndsHandled() << "\n"
      << "  " << ShowText(m.window.Label(LabelId::Label11), enc) << "\n"
      << "  " << ShowText(m.window.Label(LabelId::Label4), enc) << "\n"
      << "  " << ShowText(m.window.Label(LabelId::Label7), enc) << "\n"
      << "  " << ShowText(m.window.Label(LabelId::Label8), enc) << "\n";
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
    host = MakeRealGameHost(o.programFolder, err);
    if (!host.link) {
      err << "watch: " << host.noLinkReason << "\n";
      return kExitUsage;
    }
    link = host.link.get();
  } else if (o.simulate) {
    auto game = SetUpSimulatedGame(o.gameFile, programFolder + "sim", 2007);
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
    if (Status st = LoadMemoryImage(*image, imageLink); !st) {
      err << "watch: " << st.error().Describe() << "\n";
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
  // The real game goes with the machine's own registry, shell and locale.
  Monitor monitor(realGame ? MonitorEnv{*link, *host.registry, ui, *host.clock, *host.shell, *host.locale,
                                        host.programFolder, host.win9x, o.text}
                           : MonitorEnv{*link, portableRegistry, ui, systemClock, printingShell, plainLocale,
                                        programFolder, false, o.text});
  ReportChanges(monitor, out);

  monitor.RunCommand([&] { monitor.FormCreate(); });
  if (!user.empty()) monitor.rt.UserName = user;
  if (!o.logFolder.empty()) {
    monitor.rt.LogFolder = o.logFolder;
    CreateFolder(o.logFolder);
  }
  monitor.RunCommand([&] { monitor.FormShow(); });

  // An image is a game in progress: its in-game byte reads 1 until --end makes it read 0.
  auto setInGame = [&](std::uint8_t v) {
    if (monitor.addresses.InGameFlagAddress)
      imageLink.Write(monitor.addresses.InGameFlagAddress, ByteSpan(&v, 1));
  };
  if (!o.simulate && !realGame) setInGame(1);

  int reported = 0;
  const auto pause = std::chrono::milliseconds(o.tickMs);
  for (std::uint64_t tick = 0;; ++tick) {
    monitor.Tick();
    if (monitor.GameEndsHandled() > reported) {
      reported = monitor.GameEndsHandled();
      ReportGameEnd(monitor, out);
      if (o.games > 0 && reported >= o.games) break;
    }
    if (realGame) {
      // The game runs on its own; watch until the games asked for have ended.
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
  return kExitOk;
}

}  // namespace rw::cli
