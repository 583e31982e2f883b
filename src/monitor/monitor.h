#pragma once
// The monitor: start-up and the polling cycle that follows the game, on top of the main
// window's state. The front end owns the timer (1000 ms in the GUI) and calls Tick; the core
// offers one tick at a time and never blocks waiting for the game.
//
// The operations that run at a game's end (roster read, log, statistics export) and address
// discovery are reached through MonitorOps, so tests can record their order; MakeDefaultOps
// wires the real ones.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/outside.h"
#include "common/result.h"
#include "gamelink/addresses.h"
#include "gamelink/game_access.h"
#include "gamelink/game_link.h"
#include "logs/log_check.h"
#include "logs/log_check_dialog.h"
#include "model/main_window.h"
#include "model/runtime.h"
#include "shell/export_settings.h"
#include "shell/registry.h"
#include "shell/settings.h"
#include "shell/window_placement.h"

namespace rw {

struct MonitorEnv {
  IGameLink& link;
  IRegistry& registry;
  IUi& ui;
  IClock& clock;
  IShell& shell;
  ILocale& locale;
  std::string programFolder;  // system path of the program's folder, with its trailing "\"
  bool win9x = false;         // the Windows 9x platform family (user name from another key)
  TextEncoding text{};        // the installation's text code page (becomes rt.Text)
};

class Monitor;

struct MonitorOps {
  std::function<void(Monitor&)> findaddresses;
  // The statistics reader alone (rules, statistics, summary), for the refresh during a game.
  std::function<void(Monitor&)> readstat;
  std::function<void(Monitor&)> CheckRoster;
  std::function<Result<std::string>(Monitor&)> SaveLog;  // the written file's name
  std::function<Status(Monitor&)> SaveStat;
};

// The operations of the real system. The statistics are written in the stored StatSaveFormat
// and, unless `style` chooses one for this run, the stored ExportStyle, both read at each save.
MonitorOps MakeDefaultOps(std::optional<ExportStyle> style = std::nullopt);

class Monitor {
 public:
  explicit Monitor(MonitorEnv env, MonitorOps ops = MakeDefaultOps());

  MainWindowState window;
  RuntimeValues rt;
  DataAddresses addresses;
  ReadBuffer codeBuffer;  // the game's code section, kept between discoveries

  MonitorEnv& env() { return env_; }

  // Start-up: the creation handler, then the show handler.
  void FormCreate();
  void FormShow();

  // True when the game window exists; keeps status panel 1, the labels and the update
  // command in step, and discovers the addresses when the game has just appeared.
  bool checkwindow();
  // One tick of the polling timer.
  void Timer1Timer();
  // Reads team names, abbreviations and the period; updates labels, GameFolder,
  // RosterArchivePath and status panel 0.
  void CheckPeriod();

  // What the front end calls on each timer tick: runs Timer1Timer under the general error
  // handler. A tick that arrives while another tick or a command is still running (a modal
  // message box is open) is dropped and returns false.
  bool Tick();
  // Runs a command under the same guard and error handler; false when it was dropped. Nothing
  // escapes: an exception that is not a std::exception is reported as an unknown error, since
  // one leaving a window procedure would end a Windows program.
  bool RunCommand(const std::function<void()>& command);

  // The general error handler: a message box with the error's text.
  void HandleError(const std::string& text);

  int GameEndsHandled() const { return gameEnds_; }
  // Files the last roster read refused (the game's archive or the exhibition save), each with
  // the file and the reason; the roster operation fills it, the monitor tells the user once the
  // log and statistics are written.
  std::vector<std::string> rosterRefusals;
  // While a game is played the statistics reader runs every this many ticks (10 s at one tick a
  // second), unless the setting "LiveStatistics" is off or a loaded log is on display.
  static constexpr int kLiveRefreshTicks = 10;
  int LiveRefreshes() const { return liveRefreshes_; }
  // The log on display after "Load Rinkwarden Log", until a game's end or "Update Stat and Log
  // Info" fills the tables from the game again; null while the tables are the game's.
  const TLogHeader* LoadedLog() const { return loaded_ ? &*loaded_ : nullptr; }
  // The full path of the log on display (written or loaded); empty before there is one.
  const std::string& CurrentLogPath() const { return currentLogPath_; }
  // Opens the folder of the last game's files (the notice's link); says so when it cannot.
  void OpenNoticeFolder();
  // The file name of the log written at the last game end; empty until one was written.
  const std::string& LastLogName() const { return lastLogName_; }

  // The toolbar's commands. Each runs to its end; errors reach the caller's error handler
  // (run them through RunCommand).
  void MailLog();  // "Send Rinkwarden Log to opponent E-mail"
  // The season report of the player's own logs (LogFolder), written as a site into the scratch
  // folder ("Season" in TempFolder) and opened through the shell. Returns the index's path, or
  // empty when the report could not be written (the user was told why).
  std::string SeasonReport();
  void LoadLog(const std::string& path);  // "Load Rinkwarden Log", after the open dialog
  // The same, asking for the log first (cancel does nothing); runs the load through RunCommand
  // itself, so that ticks go on while the dialog is open: call it outside RunCommand.
  void LoadLog(IDialogs& dialogs);
  void ManualStatSave();                            // "Manual Stat Save (Not Rinkwarden Log)"
  void UpdateStatAndLog();                          // "Update Stat and Log Info"
  LogCheckDialog& LogCheck() { return logCheck_; }  // "Check logs": the window's logic, shown by the UI
  SettingsDialog& Settings() { return settings_; }  // "Settings": the dialog's logic, shown by the UI

  // The window placement: read when the window is shown, written when it closes ("Exit").
  WindowPlacement WindowShown(const WindowPlacement& current);
  void WindowClosing(const WindowPlacement& placement);

 private:
  void GameEndSequence();
  bool SaveLogElsewhere(const Error& failure);
  // The roster operation under its own guard: whatever it throws is kept for the user and the
  // game end goes on to the log and the statistics.
  void RunCheckRoster();
  void TellRosterRefusals();
  void EndLoadedView();
  void GameOverNotice(const std::string& failure);

  MonitorEnv env_;
  MonitorOps ops_;
  SettingsDialog settings_;
  LogCheckDialog logCheck_;
  std::string lastLogName_;
  std::string currentLogPath_;
  std::optional<TLogHeader> loaded_;
  int liveTicks_ = 0, liveRefreshes_ = 0;
  bool busy_ = false;
  int gameEnds_ = 0;
};

}  // namespace rw
