/*
 * Builds the demo around a simulated game. Make picks a game, sets it up under the demo folder,
 * seeds two in-memory registries with each player's log folder, save format and user name, and
 * creates a second Monitor for the opponent that uses a UI which shows nothing. Env gives the
 * player's program the simulator's link and the player's registry. Attach runs the opponent's
 * creation and show handlers, then hooks AfterTick; each tick then runs the player's monitor, the
 * opponent's monitor and one game step, in that order. Once both monitors have written a log, the
 * log-check window is filled with both paths, one time only.
 */
#include "gui/demo.h"

#include "common/files.h"
#include "common/paths.h"
#include "common/registry_keys.h"
#include "logs/log_reader.h"
#include "logs/log_writer.h"
#include "sim/simulated_game.h"

namespace rw::gui {

Result<std::unique_ptr<Demo>> Demo::Make(const std::string& gameFile, const std::string& folder,
                                         IShell& shell, ILocale& locale, IClock& clock, std::uint32_t seed,
                                         int codePage) {
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<Demo> demo(new Demo(shell, locale, clock));
  demo->folder_ = folder;
  CreateFolder(folder);
  // A named game or a description file as given; else the generated game of the seed.
  auto chosen = sim::ChooseGame(
      gameFile, gameFile.empty() ? std::optional<std::uint64_t>(seed) : std::nullopt, "", codePage);
  // A failure from choosing or setting up the game is returned as the error of the Result, and no
  // Demo is kept.
  if (!chosen) return chosen.error();
  auto game = sim::SetUpSimulatedGame(std::move(*chosen), JoinSystemPath(folder, "game"), seed);
  if (!game) return game.error();
  // Only the simulator is moved out; the rest of game stays alive for the lambda below, which
  // reads its documents folder.
  demo->simulator_ = std::move(game->simulator);

  // Each player's settings: the logs folder inside the demo folder; the opponent exports HTML.
  const auto seedPlayer = [&](MemoryRegistry& reg, const std::string& name, const std::string& user,
                              int format) {
    // For example, the player gets folder\Player1 and its LogPath folder\Player1\Logs, with save
    // format 0; the opponent gets folder\Player2\Logs with format 2.
    const std::string home = JoinSystemPath(folder, name);
    CreateFolder(home);
    WriteRegString(reg, "HCU", kSettingsKey, "LogPath", JoinSystemPath(home, "Logs"));
    WriteRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat", format);
    // Each key is opened with creation allowed before its value is set, because a fresh
    // MemoryRegistry starts without the key.
    reg.OpenKey(RootKey::LocalMachine, kWinlogonKey, true);
    reg.SetValue(RootKey::LocalMachine, kWinlogonKey, "DefaultUserName", RegValue::String(user));
    reg.OpenKey(RootKey::CurrentUser, kShellFoldersKey, true);
    reg.SetValue(RootKey::CurrentUser, kShellFoldersKey, "Personal", RegValue::String(game->documentsFolder));
  };
  seedPlayer(demo->playerRegistry_, "Player1", "Player1", 0);
  seedPlayer(demo->opponentRegistry_, "Player2", "Player2", 2);

  // The opponent watches the same simulator link as the player and uses the quiet UI. Its program
  // folder ends in a backslash, as GuiEnv's programFolder does.
  demo->opponent_ =
      std::make_unique<Monitor>(MonitorEnv{demo->simulator_->Link(), demo->opponentRegistry_, demo->quiet_,
                                           clock, shell, locale, JoinSystemPath(folder, "Player2") + "\\"});
  return demo;
}

GuiEnv Demo::Env(IDialogs& dialogs) {
  return GuiEnv{simulator_->Link(),
                playerRegistry_,
                shell_,
                locale_,
                clock_,
                dialogs,
                JoinSystemPath(folder_, "Player1") + "\\"};
}

void Demo::Attach(GuiApp& app) {
  // The opponent has no window, so its creation and show handlers are run here, in the order
  // GuiApp::Start uses.
  opponent_->RunCommand([this] { opponent_->FormCreate(); });
  opponent_->RunCommand([this] { opponent_->FormShow(); });
  // The hook captures app by reference, so app must outlive every tick that can still reach it.
  app.afterTick = [this, &app] { AfterTick(app); };
}

std::string Demo::PlayerLog(const Monitor& m) const {
  // Empty until the monitor has handled at least one game end and has a log name; AfterTick waits
  // until both players' paths are non-empty.
  if (m.GameEndsHandled() == 0 || m.LastLogName().empty()) return {};
  return JoinSystemPath(m.rt.LogFolder, m.LastLogName());
}

Status Demo::TamperedCopy(const std::string& from, const std::string& to, int table, std::int32_t col,
                          std::int32_t row, const std::string& text) {
  // The log is read into five cell tables through pointers in file order, and the header comes
  // back in h.
  std::array<TCellTable, kLogTableCount> tables;
  LogTables ptrs{&tables[0], &tables[1], &tables[2], &tables[3], &tables[4]};
  TLogHeader h;
  QuietUi quiet;
  // The log is read as the log-check window reads it, with a UI that shows nothing; a read failure
  // is returned unchanged.
  if (Status st = EnCoding(LogCaller::LogCheckWindow, from, ptrs, h, nullptr, quiet); !st) return st;
  // A table index outside 0..kLogTableCount-1 changes nothing, and the copy is then written with
  // the same cells.
  if (table >= 0 && table < kLogTableCount) tables[static_cast<std::size_t>(table)].SetCell(col, row, text);
  LogContents c;
  c.WrittenAt = h.WrittenAt;
  c.GameEndAt = h.GameEndAt;
  c.User = h.User;
  c.HomeAbbr = h.HomeAbbr;
  c.AwayAbbr = h.AwayAbbr;
  c.LogName = h.LogName;
  for (int k = 0; k < kLogTableCount; ++k)
    c.Streams[static_cast<std::size_t>(k)] = tables[static_cast<std::size_t>(k)].SaveCells();
  // The copy is rebuilt from the header's fields and each table's saved cells, so it goes through
  // the same writer as a genuine log.
  auto bytes = BuildLogBytes(c);
  if (!bytes) return bytes.error();
  return WriteFileAtomic(to, *bytes);
}

void Demo::AfterTick(GuiApp& app) {
  // The player's monitor has already ticked in GuiApp::Tick, so each game event comes after both
  // monitors have looked at the previous state.
  opponent_->Tick();
  simulator_->Step();
  // Filled only once, so a path the user chooses later is never overwritten.
  if (filled_) return;
  const std::string own = PlayerLog(app.Core()), opp = PlayerLog(*opponent_);
  if (own.empty() || opp.empty()) return;
  filled_ = true;
  app.Core().LogCheck().ChooseOwn(own);
  app.Core().LogCheck().ChooseOpponent(opp);
  // Sync shows the two paths just chosen in the window's fields.
  app.LogCheck().Sync();
}

}  // namespace rw::gui
