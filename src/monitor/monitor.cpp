#include "monitor/monitor.h"

#include "common/registry_keys.h"
#include "logs/season_report.h"

#include <exception>

#include "common/datetime.h"
#include "common/files.h"
#include "common/paths.h"
#include "gamelink/game_access.h"
#include "logs/log_reader.h"
#include "monitor/window_log_display.h"
#include "shell/mail.h"
#include "shell/messages.h"
#include "shell/settings.h"

namespace rw {
namespace {

constexpr const char* kLabel1Reset = "Now in Game Period #: ";
constexpr const char* kLabel2Reset = "Home Team: ";
constexpr const char* kLabel3Reset = "Away Team: ";

// The text of a game buffer up to its first zero byte.
std::string UpToNul(const std::string& buffer) {
  return buffer.substr(0, buffer.find('\0'));
}

class BusyGuard {
 public:
  explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyGuard() { flag_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Monitor::Monitor(MonitorEnv env, MonitorOps ops)
    : env_(std::move(env)),
      ops_(std::move(ops)),
      settings_(rt, env_.registry),
      logCheck_(env_.ui, env_.locale, &rt.Text) {}

void Monitor::FormCreate() {
  rt.LogFormatVersion = kLogFormatVersion;
  rt.Text = env_.text;
  window.Enable(CommandId::Update, false);
  rt.GameActiveLatch = false;
  checkwindow();

  // The user's name: read from the machine's branch, the key opened without being created.
  const std::string key = env_.win9x ? kWindowsVersionKey : kWinlogonKey;
  const std::string value = env_.win9x ? "RegisteredOwner" : "DefaultUserName";
  rt.UserName.clear();
  if (env_.registry.OpenKey(RootKey::LocalMachine, key, false)) {
    if (auto v = env_.registry.GetValue(RootKey::LocalMachine, key, value);
        v && v->type == RegValue::Type::String) {
      // On a UTF-8 host the name is the host's text: it must become a text of the code page
      // before it names files and fills log headers.
      if (auto name = env_.text.FromHost(v->text)) {
        rt.UserName = std::move(*name);
      } else {
        ShowKindMessage(env_.ui,
                        "The user name cannot be written in code page " + std::to_string(env_.text.codePage) +
                            "; logs are written without a user name. Set the code page that holds it "
                            "(TextCodePage in the settings) or choose another name.",
                        kKindError);
      }
    }
  }

  rt.TempFolder = env_.programFolder + "Temp\\";
  CreateFolder(rt.TempFolder);

  InitLogFolder(rt, env_.registry, env_.programFolder);
}

void Monitor::FormShow() {
  if (!checkwindow()) return;
  env_.ui.ShowPleaseWait();
  ops_.findaddresses(*this);
  env_.ui.HidePleaseWait();
  CheckPeriod();
}

bool Monitor::checkwindow() {
  if (!env_.link.WindowExists(kGameWindowClass, kGameWindowTitle)) {
    window.Enable(CommandId::Update, false);
    rt.GameActiveLatch = false;
    window.SetPanel(StatusPanel::GameStatus, kStatusNotRunning);
    // A loaded log keeps its own "Game Info" until the game fills the tables again.
    if (!loaded_) {
      window.SetLabel(LabelId::Label1, kLabel1Reset);
      window.SetLabel(LabelId::Label2, kLabel2Reset);
      window.SetLabel(LabelId::Label3, kLabel3Reset);
    }
    return false;
  }
  if (window.Panel(StatusPanel::GameStatus) == kStatusNotRunning) {
    rt.GameActiveLatch = false;
    ops_.findaddresses(*this);
    CheckPeriod();
  }
  window.Enable(CommandId::Update, true);
  window.SetPanel(StatusPanel::GameStatus, kStatusRunning);
  return true;
}

void Monitor::CheckPeriod() {
  IGameLink& link = env_.link;
  const GameStatusSink status = [this](bool running) { window.ShowGameStatus(running); };
  std::string buf;
  const std::uint32_t team = addresses.TeamBlockAddress;
  ReadNHLMem(link, status, team, 32, buf);
  rt.HomeTeamName = UpToNul(buf);
  ReadNHLMem(link, status, team + kTeamRecordStride, 32, buf);
  rt.AwayTeamName = UpToNul(buf);
  ReadNHLMem(link, status, team + 32, 3, buf);
  rt.HomeTeamAbbr = UpToNul(buf);
  ReadNHLMem(link, status, team + kTeamRecordStride + 32, 3, buf);
  rt.AwayTeamAbbr = UpToNul(buf);

  if (ReadNHLMem(link, status, addresses.PeriodAddress, 1, buf) != 1) return;
  const unsigned period = static_cast<unsigned char>(buf[0]);
  if (!loaded_) {
    window.SetLabel(LabelId::Label1, kLabel1Reset + std::to_string(period + 1));
    window.SetLabel(LabelId::Label2, kLabel2Reset + rt.HomeTeamName);
    window.SetLabel(LabelId::Label3, kLabel3Reset + rt.AwayTeamName);
  }
  rt.GameFolder = GetNHLPath(link);
  rt.RosterArchivePath = rt.GameFolder + "db\\db.viv";
  if (FileExists(rt.RosterArchivePath))
    window.SetPanel(StatusPanel::RosterArchive, " " + rt.RosterArchivePath);
}

void Monitor::Timer1Timer() {
  if (!checkwindow()) return;
  CheckPeriod();
  std::string buf;
  // Only a byte actually read can end the game: when the game closes between the window check
  // and this read, the zero-filled buffer would otherwise pass for "game over" and write a log
  // of a game that was abandoned. The next tick finds the window gone and clears the latch.
  if (ReadNHLMem(
          env_.link, [this](bool running) { window.ShowGameStatus(running); }, addresses.InGameFlagAddress, 1,
          buf) < 1)
    return;
  const auto inGame = static_cast<unsigned char>(buf[0]);
  if (inGame == 1) {
    if (!rt.GameActiveLatch) {
      // A new game: the last game's notice is history now.
      window.SetNotice({});
      liveTicks_ = 0;
    }
    rt.GameActiveLatch = true;
    // The tables follow the game while it is played; the log is still written only at its end.
    if (!loaded_ && ops_.readstat && ++liveTicks_ % kLiveRefreshTicks == 0 &&
        ReadLiveStatistics(env_.registry)) {
      ops_.readstat(*this);
      ++liveRefreshes_;
    }
  }
  if (inGame == 0 && rt.GameActiveLatch) GameEndSequence();
}

void Monitor::GameEndSequence() {
  rt.GameActiveLatch = false;
  ++gameEnds_;
  EndLoadedView();
  window.ShowPlayerGrid(false);
  RunCheckRoster();
  window.ShowPlayerGrid(true);
  rt.GameEndTime = env_.clock.Now();
  // A log that no folder can take reaches the general error handler; that game's statistics
  // export is then skipped, as it follows the log.
  auto written = ops_.SaveLog(*this);
  if (!written) {
    if (SaveLogElsewhere(written.error())) {
      TellRosterRefusals();
      return;
    }
    GameOverNotice("its log was not written: " + written.error().Describe());
    HandleError(written.error().Describe());
    TellRosterRefusals();
    return;
  }
  lastLogName_ = *written;
  currentLogPath_ = JoinSystemPath(rt.LogFolder, rt.Text.HostFileName(*written));
  if (Status st = ops_.SaveStat(*this); !st) {
    GameOverNotice("its statistics were not written: " + st.error().Describe());
    HandleError(st.error().Describe());
  } else {
    GameOverNotice({});
  }
  TellRosterRefusals();
}

void Monitor::RunCheckRoster() {
  rosterRefusals.clear();
  try {
    ops_.CheckRoster(*this);
  } catch (const std::exception& e) {
    rosterRefusals.push_back(std::string("the roster read stopped: ") + e.what());
  } catch (...) {
    rosterRefusals.push_back("the roster read stopped: unknown error");
  }
}

void Monitor::TellRosterRefusals() {
  if (rosterRefusals.empty()) return;
  std::string text = "The rosters were not read:";
  for (const std::string& r : rosterRefusals) text += "\n" + r;
  env_.ui.ShowMessage(text, "Warning!", MessageIcon::Warning);
}

void Monitor::GameOverNotice(const std::string& failure) {
  GameNotice n;
  n.folder = rt.LogFolder;
  if (failure.empty()) {
    n.text = "The game is over. Its log and statistics were written to:";
  } else {
    n.failed = true;
    n.text = "The game is over, but " + failure;
  }
  window.SetNotice(std::move(n));
}

void Monitor::EndLoadedView() {
  if (!loaded_) return;
  loaded_.reset();
  window.ShowLogCreated(false);
  window.SetLabel(LabelId::LogCreated, MainWindowState::StartCaption(LabelId::LogCreated));
  window.SetLabel(LabelId::Label1, kLabel1Reset);
  window.SetLabel(LabelId::Label2, kLabel2Reset + rt.HomeTeamName);
  window.SetLabel(LabelId::Label3, kLabel3Reset + rt.AwayTeamName);
}

void Monitor::OpenNoticeFolder() {
  const std::string& folder = window.Notice().folder;
  if (folder.empty()) return;
  if (!env_.shell.Open(folder))
    ShowKindMessage(env_.ui, ShellFailureText("the folder", folder), kKindWarning);
}

bool Monitor::SaveLogElsewhere(const Error& failure) {
  // The log folder is gone, read-only or full: the game's log (and its statistics files, which
  // belong beside it) go to the program's own Logs folder, in the user's data, and the user is
  // told where. The log folder stays as set for the next game.
  std::string fallback = env_.programFolder;
  if (fallback.empty()) return false;
  if (fallback.back() != '\\' && fallback.back() != '/') fallback += '\\';
  fallback += "Logs";
  (void)CreateFolder(fallback);
  if (!FolderExists(fallback)) return false;
  const std::string wanted = rt.LogFolder;
  rt.LogFolder = fallback;
  auto written = ops_.SaveLog(*this);
  if (written) {
    lastLogName_ = *written;
    currentLogPath_ = JoinSystemPath(fallback, rt.Text.HostFileName(*written));
    ShowKindMessage(
        env_.ui, failure.Describe() + " The log was written into \"" + fallback + "\" instead: " + *written,
        kKindWarning);
    if (Status st = ops_.SaveStat(*this); !st) {
      GameOverNotice("its statistics were not written: " + st.error().Describe());
      HandleError(st.error().Describe());
    } else {
      GameOverNotice({});  // names the folder the files went to
    }
  }
  rt.LogFolder = wanted;
  return written.ok();
}

bool Monitor::Tick() {
  return RunCommand([this] { Timer1Timer(); });
}

bool Monitor::RunCommand(const std::function<void()>& command) {
  if (busy_) return false;
  BusyGuard guard(busy_);
  try {
    command();
  } catch (const std::exception& e) {
    HandleError(e.what());
  } catch (...) {
    HandleError("Unknown error.");
  }
  return true;
}

void Monitor::MailLog() {
  MailCommand(window, env_.ui, env_.shell, rt.Text, currentLogPath_);
}

std::string Monitor::SeasonReport() {
  SeasonReportOptions o;
  o.out = rt.TempFolder + "Season";
  // The title is the report's own UTF-8 text; the user's name is in the logs' code page, as
  // every log's header holds it.
  o.title = "Season of " + rt.Text.ToUtf8(rt.UserName);
  o.season.text = rt.Text;
  const auto report = WriteSeasonReport(rt.LogFolder, o);
  if (!report) {
    env_.ui.ShowMessage(
        "The season report of " + rt.LogFolder + " could not be written: " + report.error().Describe(),
        "Season report", MessageIcon::Warning);
    return {};
  }
  const std::string index = report->files.empty() ? std::string() : report->files.front();
  if (!env_.shell.Open(index)) {
    env_.ui.ShowMessage("The season report was written to " + index + " but could not be opened.",
                        "Season report", MessageIcon::Warning);
  }
  return index;
}

void Monitor::LoadLog(const std::string& path) {
  WindowLogDisplay display(window);
  TLogHeader header;
  LoadLogCommand(WindowLogTables(window), display, path, env_.ui, &header);
  // A log whose header did not decode showed nothing of its own: the window stays as it was.
  if (header.Version != rt.LogFormatVersion && header.Version != kLogFormatVersion) return;
  loaded_ = header;
  currentLogPath_ = path;
  window.SetNotice({});
  // "Game Info" tells whose game the tables show, as the log-check report names it.
  window.SetLabel(LabelId::Label1, "Log from user: " + header.User);
  window.SetLabel(LabelId::Label2, kLabel2Reset + header.HomeAbbr);
  window.SetLabel(LabelId::Label3, kLabel3Reset + header.AwayAbbr);
  window.SetLabel(LabelId::LogCreated,
                  "Log was created: " + env_.locale.FormatDateTime(FromOleDate(header.WrittenAt)));
  window.ShowLogCreated(true);
}

void Monitor::LoadLog(IDialogs& dialogs) {
  // The dialog first, outside the command guard: ticks go on while it is open.
  if (auto path = dialogs.OpenFile(LogOpenFileRequest())) RunCommand([&] { LoadLog(*path); });
}

void Monitor::ManualStatSave() {
  if (Status st = ops_.SaveStat(*this); !st) {
    HandleError(st.error().Describe());
    return;
  }
  env_.ui.ShowMessage("Stat was succesfully saved!", "Rinkwarden", MessageIcon::None);
}

void Monitor::UpdateStatAndLog() {
  EndLoadedView();
  RunCheckRoster();
  TellRosterRefusals();
}

WindowPlacement Monitor::WindowShown(const WindowPlacement& current) {
  return ReadWindowPlacement(env_.registry, current);
}

void Monitor::WindowClosing(const WindowPlacement& placement) {
  WriteWindowPlacement(env_.registry, placement);
}

void Monitor::HandleError(const std::string& text) {
  env_.ui.ShowMessage(text, "Rinkwarden", MessageIcon::Error);
}

}  // namespace rw
