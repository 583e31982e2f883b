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

// Where the watched game comes from, chosen once: the real game, a simulated one or a memory
// image. Each source says how the monitor reaches it and how the game moves on between ticks.
class GameSource {
 public:
  virtual ~GameSource() = default;
  // The link the monitor reads, once the host is made; nullptr after saying why on `err`.
  virtual IGameLink* Link(Host& host, std::ostream& err) = 0;
  // Called once the monitor has shown its window; an exit code after saying why on `err`.
  virtual std::optional<int> Ready(Monitor&, std::ostream&) { return std::nullopt; }
  // Moves the game on after tick `tick`; false when there is nothing more to watch.
  virtual bool Advance(std::uint64_t tick, IGameLink& link, std::ostream& err) = 0;
};

// The game runs on its own; watch until the games asked for have ended.
class RealGame : public GameSource {
 public:
  IGameLink* Link(Host& host, std::ostream& err) override {
    if (!host.link) err << "watch: " << host.noLinkReason << "\n";
    return host.link.get();
  }
  bool Advance(std::uint64_t, IGameLink& link, std::ostream& err) override {
    // When the system will not let us read the game, say so once, with what to do: it would
    // only look absent.
    if (std::string problem = link.OpenProblem(); !problem.empty() && problem != openProblem_) {
      err << "watch: " << problem << "\n";
      openProblem_ = std::move(problem);
    }
    return true;
  }

 private:
  std::string openProblem_;
};

// A simulated game plays its script a step per tick. Its files lie below the program folder,
// and its documents folder (where the game keeps its saves) stands in for the user's.
class SimulatedSource : public GameSource {
 public:
  explicit SimulatedSource(std::unique_ptr<sim::GameSimulator> simulator)
      : simulator_(std::move(simulator)) {}
  IGameLink* Link(Host&, std::ostream&) override { return &simulator_->Link(); }
  bool Advance(std::uint64_t, IGameLink&, std::ostream&) override {
    if (simulator_->Finished()) return false;  // the script is played and its end handled
    simulator_->Step();
    return true;
  }

 private:
  std::unique_ptr<sim::GameSimulator> simulator_;
};

// An image is a game in progress: its in-game byte reads 1 until --end makes it read 0. It holds
// one moment of a game: look twice, the second time after --end.
class ImageSource : public GameSource {
 public:
  ImageSource(std::string file, bool end) : file_(std::move(file)), end_(end) {}
  MemoryGameLink& Memory() { return link_; }
  IGameLink* Link(Host&, std::ostream&) override { return &link_; }
  std::optional<int> Ready(Monitor& monitor, std::ostream& err) override {
    monitor_ = &monitor;
    std::uint8_t probe = 0;
    const std::uint32_t at = monitor.addresses.InGameFlagAddress;
    if (at == 0 || link_.ReadMemory(at, std::span<std::uint8_t>(&probe, 1)) != 1) {
      err << "watch: the image " << ShownPath(file_) << " cannot tell when the game ends: "
          << (at == 0 ? std::string("its game data was not found")
                      : "its in-game byte at " + HexAddress(at) + " is not in the image")
          << "\n";
      return kExitFailed;
    }
    SetInGame(1);
    return std::nullopt;
  }
  bool Advance(std::uint64_t tick, IGameLink&, std::ostream&) override {
    if (tick >= 1) return false;
    if (end_) SetInGame(0);
    return true;
  }

 private:
  void SetInGame(std::uint8_t v) {
    if (const std::uint32_t at = monitor_->addresses.InGameFlagAddress) link_.Write(at, ByteSpan(&v, 1));
  }

  MemoryGameLink link_;
  std::string file_;
  bool end_;
  Monitor* monitor_ = nullptr;  // set by Ready, before the first tick
};

// The source the options name, set up before the host is made (a simulated game's documents
// folder goes into `hostOptions`); nullptr after saying why on `err`, with the exit code in `exitCode`.
std::unique_ptr<GameSource> ChooseSource(const WatchOptions& o, HostOptions& hostOptions, std::ostream& err,
                                         int& exitCode) {
  exitCode = kExitFailed;
  if (o.simulate) {
    HostOptions quiet = hostOptions;
    quiet.errors = nullptr;
    auto chosen = ChooseGame(o.gameFile, o.gameFile.empty() ? o.seed : std::nullopt, o.teams);
    if (!chosen) {
      err << "watch: " << chosen.error().Describe() << "\n";
      if (chosen.error().code == ErrorCode::Usage) exitCode = kExitUsage;
      return nullptr;
    }
    auto game = SetUpSimulatedGame(std::move(*chosen), MakeHost(quiet).programFolder + "sim", 2007);
    if (!game) {
      err << "watch: " << game.error().Describe() << "\n";
      return nullptr;
    }
    hostOptions.documentsFolder = game->documentsFolder;
    return std::make_unique<SimulatedSource>(std::move(game->simulator));
  }
  if (o.imageFile.empty()) return std::make_unique<RealGame>();

  auto image = LoadMemoryImageFile(o.imageFile);
  if (!image) {
    err << "watch: " << image.error().Describe() << "\n";
    return nullptr;
  }
  if (image->windowClass != kGameWindowClass || image->windowTitle != kGameWindowTitle) {
    err << "watch: the image " << ShownPath(o.imageFile) << " shows the window \"" << image->windowTitle
        << "\" of class \"" << image->windowClass << "\", not the game's (\"" << kGameWindowTitle
        << "\" of class \"" << kGameWindowClass << "\"): the game would never be found\n";
    return nullptr;
  }
  auto source = std::make_unique<ImageSource>(o.imageFile, o.end);
  if (Status st = LoadMemoryImage(*image, source->Memory()); !st) {
    err << "watch: " << ShownPath(o.imageFile) << ": " << st.error().Describe() << "\n";
    return nullptr;
  }
  return source;
}

// The monitor's operations for this run: each game end's log and export recorded in `current`,
// the export style of the options, and with a recorder the memory image written before the
// roster read.
MonitorOps WatchOps(const WatchOptions& o, RecordingGameLink* recorder, GameEndRecord& current,
                    std::ostream& out, std::ostream& err) {
  // A style given for this run goes over the stored one.
  MonitorOps ops = MakeDefaultOps(ParseExportStyle(o.exportStyle));
  if (recorder) {
    ops.CheckRoster = [check = ops.CheckRoster, rec = recorder, &o, &out, &err](Monitor& m) {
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
  return ops;
}

// Logs go to --log-folder, made when missing; a folder that cannot be made is said, and the
// game ends then say that their logs were not written.
void UseLogFolder(Monitor& monitor, const std::string& folder, std::ostream& err) {
  monitor.rt.LogFolder = folder;
  std::error_code ec;
  std::filesystem::create_directories(ToHostPath(folder), ec);
  if (!std::filesystem::is_directory(ToHostPath(folder), ec)) {
    err << "watch: cannot create the log folder " << ShownPath(folder) << ": "
        << (ec ? ec.message() : std::string("a file of that name is in the way"))
        << "; game ends will fail to write their logs\n";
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
  hostOptions.realGame = !o.simulate && o.imageFile.empty();
  hostOptions.gameExe = o.gameExe;
  hostOptions.documentsFolder = o.documentsFolder;
  int exitCode = kExitFailed;
  const std::unique_ptr<GameSource> source = ChooseSource(o, hostOptions, err, exitCode);
  if (!source) return exitCode;

  Host host = MakeHost(hostOptions);
  UsePathMap(host.paths);
  IGameLink* link = source->Link(host, err);
  if (!link) return kExitUsage;
  // With --capture-image every read of the game goes through a recorder, so that a game end
  // can write what its readers read.
  std::unique_ptr<RecordingGameLink> recorder;
  if (!o.captureImage.empty()) {
    recorder = std::make_unique<RecordingGameLink>(*link);
    link = recorder.get();
  }
  StreamUi ui(err, o.text);
  GameEndRecord current;
  Monitor monitor(MonitorEnv{*link, *host.registry, ui, *host.clock, *host.shell, *host.locale,
                             host.programFolder, host.win9x, o.text},
                  WatchOps(o, recorder.get(), current, out, err));
  ReportChanges(monitor, out);

  monitor.RunCommand([&] { monitor.FormCreate(); });
  if (!user.empty()) monitor.rt.UserName = user;
  if (!o.logFolder.empty()) UseLogFolder(monitor, o.logFolder, err);
  monitor.RunCommand([&] { monitor.FormShow(); });
  if (const auto failed = source->Ready(monitor, err)) return *failed;

  int reported = 0, failures = 0;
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
    if (!source->Advance(tick, *link, err)) break;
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
