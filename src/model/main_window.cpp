/*
 * Holds the main window's observable state: five cell tables, label captions, status panel texts,
 * command enabled flags, player grid visibility, the log-created flag and a notice. Each setter
 * changes its slot only when the new value differs, then passes a WindowChange naming what changed
 * to every registered listener. Tables are reached by GridId, or all at once in log order. Tooltip
 * and StartCaption map ids to fixed texts.
 */
#include "model/main_window.h"

namespace rw {

MainWindowState::MainWindowState() {
  // Each of the five grids starts at one column and two rows.
  for (TCellTable* t : {&RulesGrid, &StatGrid, &PlayerStat, &SummaryGrid, &PlayerGrid}) {
    t->ColCount(1);
    t->RowCount(2);
  }
  for (int i = 0; i < kLabelCount; ++i)
    labels_[static_cast<std::size_t>(i)] = StartCaption(static_cast<LabelId>(i));
  for (int i = 0; i < kCommandCount; ++i) {
    const auto id = static_cast<CommandId>(i);
    // Every command starts enabled except Mail, ManualSave and Update.
    enabled_[static_cast<std::size_t>(i)] =
        !(id == CommandId::Mail || id == CommandId::ManualSave || id == CommandId::Update);
  }
}

TCellTable& MainWindowState::Grid(GridId id) {
  switch (id) {
    case GridId::RulesGrid:
      return RulesGrid;
    case GridId::StatGrid:
      return StatGrid;
    case GridId::PlayerStat:
      return PlayerStat;
    case GridId::SummaryGrid:
      return SummaryGrid;
    case GridId::PlayerGrid:
      // PlayerGrid breaks to the final return, which also catches any value outside the
      // enumerators.
      break;
  }
  return PlayerGrid;
}

const TCellTable& MainWindowState::Grid(GridId id) const {
  // Reuses the non-const lookup, which only picks a member and modifies nothing.
  return const_cast<MainWindowState*>(this)->Grid(id);
}

std::array<TCellTable*, kGridCount> MainWindowState::TablesInLogOrder() {
  std::array<TCellTable*, kGridCount> tables{};
  // The pointers follow kLogTableOrder position by position.
  for (std::size_t k = 0; k < tables.size(); ++k) tables[k] = &Grid(kLogTableOrder[k]);
  return tables;
}

void MainWindowState::SetLabel(LabelId id, std::string text) {
  auto& slot = labels_[static_cast<std::size_t>(id)];
  // An equal value returns before announcing, so listeners hear only real changes; each setter
  // below does the same.
  if (slot == text) return;
  slot = std::move(text);
  Announce(WindowChange{id});
}

void MainWindowState::SetPanel(StatusPanel id, std::string text) {
  auto& slot = panels_[static_cast<std::size_t>(id)];
  if (slot == text) return;
  slot = std::move(text);
  Announce(WindowChange{id});
}

void MainWindowState::Enable(CommandId id, bool on) {
  auto& slot = enabled_[static_cast<std::size_t>(id)];
  if (slot == on) return;
  slot = on;
  Announce(WindowChange{id});
}

void MainWindowState::ShowPlayerGrid(bool visible) {
  if (playerGridVisible_ == visible) return;
  playerGridVisible_ = visible;
  Announce(WindowChange{PlayerGridVisibility{}});
}

void MainWindowState::ShowLogCreated(bool shown) {
  if (logCreatedShown_ == shown) return;
  logCreatedShown_ = shown;
  // Announced as a change of the LogCreated label, not as its own kind of change.
  Announce(WindowChange{LabelId::LogCreated});
}

void MainWindowState::SetNotice(GameNotice notice) {
  // Two notices count as equal when their text, folder and failed flag all match.
  if (notice_.text == notice.text && notice_.folder == notice.folder && notice_.failed == notice.failed)
    return;
  notice_ = std::move(notice);
  Announce(WindowChange{NoticeChange{}});
}

void MainWindowState::Announce(const WindowChange& change) {
  // Listeners are called one after another, in the order listeners_ holds them, after the state
  // has already changed.
  for (const auto& l : listeners_) l(change);
}

const char* MainWindowState::Tooltip(CommandId id) {
  switch (id) {
    case CommandId::Mail:
      return "Send Rinkwarden Log to opponent E-mail";
    case CommandId::LoadLog:
      return "Load Rinkwarden Log";
    case CommandId::ManualSave:
      return "Manual Stat Save (Not Rinkwarden Log)";
    case CommandId::Update:
      return "Update Stat and Log Info";
    case CommandId::CheckLogs:
      return "Check logs";
    case CommandId::Settings:
      return "Settings";
    case CommandId::Help:
      return "Help / Support";
    case CommandId::Exit:
      return "Exit";
  }
  // Fallback for a value outside the enumerators.
  return "";
}

const char* MainWindowState::StartCaption(LabelId id) {
  switch (id) {
    case LabelId::Label1:
      return "Now in Game Period #:";
    case LabelId::Label2:
      return "Home Team:";
    case LabelId::Label3:
      return "Away Team:";
    case LabelId::Label4:
      return "Team stat:";
    case LabelId::Label7:
      return "Player stat:";
    case LabelId::Label8:
      return "Summary stat:";
    case LabelId::Label11:
      return "Log:";
    case LabelId::LogCreated:
      return "Log was created:";
  }
  return "";
}

}  // namespace rw
