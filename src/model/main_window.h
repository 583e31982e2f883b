#pragma once
// The main window's state, free of any UI toolkit: the five tables, the labels, the three
// status panels, the toolbar commands' enabled states and the roster table's visibility.
// Every change is announced to listeners, so a GUI redraws only what changed and the CLI's
// `watch` prints it; the core never reaches into a view.
//
// Tables are plain TCellTable members that readers fill directly; whoever changes a table
// calls TableChanged afterwards.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "model/cell_table.h"

namespace rw {

// The five tables, under the names the original window gave them.
enum class GridId {
  RulesGrid,    // the game's rules and settings
  StatGrid,     // team statistics
  PlayerStat,   // player statistics
  SummaryGrid,  // the game summary: goals and penalties
  PlayerGrid,   // the rosters of both teams
};
// The window's labels, under the names the original window gave them.
enum class LabelId {
  Label1,      // Game Info: "Now in Game Period #:"
  Label2,      // Game Info: "Home Team:"
  Label3,      // Game Info: "Away Team:"
  Label4,      // Stat and Log: the team statistics file written ("Team stat:")
  Label7,      // Stat and Log: the player statistics file written ("Player stat:")
  Label8,      // Stat and Log: the summary file written ("Summary stat:")
  Label11,     // Stat and Log: the log written or loaded ("Log:")
  LogCreated,  // Game Info: "Log was created:", hidden until a loaded log is shown
};
// The eight toolbar commands, left to right.
enum class CommandId {
  Mail,        // RzToolButton1 "Send Rinkwarden Log to opponent E-mail"
  LoadLog,     // RzToolButton2 "Load Rinkwarden Log"
  ManualSave,  // RzToolButton3 "Manual Stat Save (Not Rinkwarden Log)"
  Update,      // RzToolButton4 "Update Stat and Log Info"
  CheckLogs,   // RzToolButton5 "Check logs"
  Settings,    // BtnUtilities "Settings"
  Help,        // RzToolButton6 "Help / Support"
  Exit,        // RzToolButton7 "Exit"
};
// The status bar's three panels, left to right.
enum class StatusPanel {
  RosterArchive,  // " " + the roster archive's path, once it exists
  GameStatus,     // kStatusRunning or kStatusNotRunning
  CurrentLog,     // " " + the log last written (its name) or loaded (its path)
};
inline constexpr int kCommandCount = 8;
inline constexpr int kLabelCount = 8;
inline constexpr int kGridCount = 5;
inline constexpr int kPanelCount = 3;

// The five tables in the order a log stores them (tables 1 to 5: rosters, player statistics,
// team statistics, game summary, rules). Writers, readers and views all take the order from here.
inline constexpr std::array<GridId, kGridCount> kLogTableOrder = {
    GridId::PlayerGrid, GridId::PlayerStat, GridId::StatGrid, GridId::SummaryGrid, GridId::RulesGrid};

// Status panel 1's two texts: whether the game's process could be reached.
inline constexpr const char* kStatusRunning = " NHL07 status: Running";
inline constexpr const char* kStatusNotRunning = " NHL07 status: Not Running";

// The roster table was shown or hidden (PlayerGridVisible() tells which).
struct PlayerGridVisibility {
  friend bool operator==(PlayerGridVisibility, PlayerGridVisibility) = default;
};

// The notice of the "Stat and Log" group changed (GameNotice() tells what it says).
struct NoticeChange {
  friend bool operator==(NoticeChange, NoticeChange) = default;
};

// What a finished game left behind, said in words: shown in the "Stat and Log" group until the
// next game starts or a log is loaded.
struct GameNotice {
  std::string text;     // one or two sentences; empty: no notice
  std::string folder;   // the folder the link opens (system path); empty: no link
  bool failed = false;  // something was not written: shown as a warning
};

// What changed: a table, a label (its text or, for LogCreated, whether it shows), a status
// panel, a command's enabled state, the roster table's visibility or the notice. Compare with a
// value (`change == WindowChange{LabelId::Label1}`) or take the kind with std::get_if.
using WindowChange =
    std::variant<GridId, LabelId, StatusPanel, CommandId, PlayerGridVisibility, NoticeChange>;

class MainWindowState {
 public:
  using Listener = std::function<void(const WindowChange&)>;

  MainWindowState();

  TCellTable RulesGrid, StatGrid, PlayerStat, SummaryGrid, PlayerGrid;
  TCellTable& Grid(GridId id);
  const TCellTable& Grid(GridId id) const;
  // The five tables in kLogTableOrder.
  std::array<TCellTable*, kGridCount> TablesInLogOrder();
  void TableChanged(GridId id) { Announce(WindowChange{id}); }

  const std::string& Label(LabelId id) const { return labels_[static_cast<std::size_t>(id)]; }
  void SetLabel(LabelId id, std::string text);

  // The status bar's panels; empty at start.
  const std::string& Panel(StatusPanel id) const { return panels_[static_cast<std::size_t>(id)]; }
  void SetPanel(StatusPanel id, std::string text);
  // Status panel 1 after an attempt to reach the game's process.
  void ShowGameStatus(bool running) {
    SetPanel(StatusPanel::GameStatus, running ? kStatusRunning : kStatusNotRunning);
  }

  bool Enabled(CommandId id) const { return enabled_[static_cast<std::size_t>(id)]; }
  void Enable(CommandId id, bool on);

  bool PlayerGridVisible() const { return playerGridVisible_; }
  void ShowPlayerGrid(bool visible);

  // The "Log was created:" label shows only while a loaded log is on display.
  bool LogCreatedShown() const { return logCreatedShown_; }
  void ShowLogCreated(bool shown);

  const GameNotice& Notice() const { return notice_; }
  void SetNotice(GameNotice notice);

  // Listeners are called synchronously after each change, in the order they subscribed.
  void Subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }

  static const char* Tooltip(CommandId id);
  static const char* StartCaption(LabelId id);

 private:
  void Announce(const WindowChange& change);

  std::array<std::string, kLabelCount> labels_;
  std::array<std::string, kPanelCount> panels_;
  std::array<bool, kCommandCount> enabled_{};
  bool playerGridVisible_ = true;
  bool logCreatedShown_ = false;
  GameNotice notice_;
  std::vector<Listener> listeners_;
};

}  // namespace rw
