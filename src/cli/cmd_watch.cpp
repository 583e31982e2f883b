#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <thread>

#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/harness.h"
#include "cli/text.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/terminal_text.h"
#include "gamedata/stat_reader.h"
#include "gamelink/discovery.h"
#include "gamelink/game_link.h"
#include "gamelink/memory_image.h"
#include "gamelink/memory_link.h"
#include "gamelink/read_capture.h"
#include "monitor/monitor.h"
#include "platform/host.h"
#include "shell/export_settings.h"

namespace rw::cli {
namespace {

std::string HexAddress(std::uint32_t a) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(a >> shift) & 0xF];
  return s;
}

// Prints what a person watching the main window would notice.
void ReportChanges(Monitor& m, std::ostream& out) {
  m.window.Subscribe([&m, &out](const WindowChange& c) {
    const TextEncoding& enc = m.rt.Text;
    if (c == WindowChange{StatusPanel::GameStatus}) {
      out << TerminalSafe(ShowText(m.window.Panel(StatusPanel::GameStatus).substr(1), enc)) << "\n";
    } else if (const LabelId* label = std::get_if<LabelId>(&c);
               label &&
               (*label == LabelId::Label1 || *label == LabelId::Label2 || *label == LabelId::Label3)) {
      out << TerminalSafe(ShowText(m.window.Label(*label), enc)) << "\n";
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
    out << "  " << TerminalSafe(ShowText(m.window.Label(LabelId::Label11), enc)) << "\n";
  } else {
    out << "  Log: not written"
        << (rec.log ? ": " + TerminalSafe(rec.log->error().Describe()) : std::string()) << "\n";
  }
  if (rec.stat && *rec.stat) {
    for (LabelId id : {LabelId::Label4, LabelId::Label7, LabelId::Label8})
      out << "  " << TerminalSafe(ShowText(m.window.Label(id), enc)) << "\n";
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

  HostOptions hostOptions;
  hostOptions.programFolder = o.programFolder;
  hostOptions.errors = &err;
  hostOptions.shellOutput = &out;
  // The game source: the simulator, a memory image, or (with neither) the real game. A simulated
  // game's files lie below the program folder, and its documents folder (where the game keeps
  // its saves) stands in for the user's.
  const bool realGame = !o.simulate && o.imageFile.empty();
  hostOptions.realGame = realGame;
  hostOptions.gameExe = o.gameExe;
  hostOptions.documentsFolder = o.documentsFolder;

  std::unique_ptr<sim::GameSimulator> simulator;
  MemoryGameLink imageLink;
  IGameLink* link = &imageLink;
  if (realGame) {
    // The host finds the game below.
  } else if (o.simulate) {
    HostOptions quiet = hostOptions;
    quiet.errors = nullptr;
    auto chosen = ChooseGame(o.gameFile, o.gameFile.empty() ? o.seed : std::nullopt, o.teams);
    if (!chosen) {
      err << "watch: " << chosen.error().Describe() << "\n";
      return chosen.error().code == ErrorCode::Usage ? kExitUsage : kExitFailed;
    }
    auto game = SetUpSimulatedGame(std::move(*chosen), MakeHost(quiet).programFolder + "sim", 2007);
    if (!game) {
      err << "watch: " << game.error().Describe() << "\n";
      return kExitFailed;
    }
    simulator = std::move(game->simulator);
    hostOptions.documentsFolder = game->documentsFolder;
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

  Host host = MakeHost(hostOptions);
  UsePathMap(host.paths);
  if (realGame) {
    if (!host.link) {
      err << "watch: " << host.noLinkReason << "\n";
      return kExitUsage;
    }
    link = host.link.get();
  }
  // With --capture-image every read of the game goes through a recorder, so that a game end
  // can write what its readers read.
  std::unique_ptr<RecordingGameLink> recorder;
  if (!o.captureImage.empty()) {
    recorder = std::make_unique<RecordingGameLink>(*link);
    link = recorder.get();
  }
  StreamUi ui(err, o.text);
  GameEndRecord current;
  // A style given for this run goes over the stored one.
  MonitorOps ops = MakeDefaultOps(ParseExportStyle(o.exportStyle));
  if (recorder) {
    ops.CheckRoster = [check = ops.CheckRoster, rec = recorder.get(), &o, &out, &err](Monitor& m) {
      // What the readers will read: learnt from a run of theirs on a window of its own, then
      // read afresh with everything the monitor has read so far (the discovery's headers, the
      // team block, the in-game byte).
      MainWindowState scratch;
      readstat(*rec, scratch, m.addresses, m.rt);
      auto image = CaptureReadImage(*rec, rec->Ranges(), kAddressPatterns);
      Status saved = image ? SaveMemoryImageFile(o.captureImage, *image) : Status(image.error());
      if (saved) {
        out << "Memory image: " << ShownPath(o.captureImage) << "\n";
      } else {
        err << "watch: the memory image " << ShownPath(o.captureImage)
            << " was not written: " << saved.error().Describe() << "\n";
      }
      check(m);
    };
  }
  ops.SaveLog = [save = ops.SaveLog, &current](Monitor& m) {
    auto written = save(m);
    current.log = written ? Status::Ok() : Status(written.error());
    return written;
  };
  ops.SaveStat = [save = ops.SaveStat, &current](Monitor& m) {
    current.stat = save(m);
    return *current.stat;
  };
  Monitor monitor(MonitorEnv{*link, *host.registry, ui, *host.clock, *host.shell, *host.locale,
                             host.programFolder, host.win9x, o.text},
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
