#pragma once
// The demo: the desktop program attached to the built-in simulator instead of the game. The
// simulated game is played one event per tick; an opponent's copy of the monitor watches the
// same game unseen, so when the game ends there are two players' logs, and the log-check window
// is filled with both, ready to check.

#include <memory>
#include <string>

#include "common/outside.h"
#include "common/result.h"
#include "gui/app.h"
#include "monitor/monitor.h"
#include "shell/registry.h"
#include "sim/simulator.h"

namespace rw::gui {

class Demo {
 public:
  // Builds the game (the built-in default, or the description in `gameFile`, whose UTF-8 names
  // become texts of `codePage` unless it is 0) and its roster files below `folder` (a system path); the
  // player's files go to folder\Player1\Logs, the opponent's to folder\Player2\Logs.
  static Result<std::unique_ptr<Demo>> Make(const std::string& gameFile, const std::string& folder,
                                            IShell& shell, ILocale& locale, IClock& clock,
                                            std::uint32_t seed = 2007, int codePage = 0);

  // The surroundings of the player's program: the simulated game and a settings store of its own.
  GuiEnv Env(IDialogs& dialogs);
  // Attaches to a started program: each tick plays one game event after the monitors' ticks.
  void Attach(GuiApp& app);

  sim::GameSimulator& Simulator() { return *simulator_; }
  Monitor& Opponent() { return *opponent_; }
  MemoryRegistry& PlayerRegistry() { return playerRegistry_; }
  // Writes a copy of the log `from` to `to` with one cell of table `table` (0..4, file order)
  // changed: what a cheating opponent would send.
  static Status TamperedCopy(const std::string& from, const std::string& to, int table, std::int32_t col,
                             std::int32_t row, const std::string& text);

  // Full paths of the two players' logs, once each has written one ("" before).
  std::string PlayerLog(const Monitor& m) const;

 private:
  class QuietUi : public IUi {
   public:
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    void Beep() override {}
    void ShowPleaseWait() override {}
    void HidePleaseWait() override {}
  };
  Demo(IShell& shell, ILocale& locale, IClock& clock) : shell_(shell), locale_(locale), clock_(clock) {}
  void AfterTick(GuiApp& app);

  IShell& shell_;
  ILocale& locale_;
  IClock& clock_;
  std::string folder_;
  std::unique_ptr<sim::GameSimulator> simulator_;
  MemoryRegistry playerRegistry_, opponentRegistry_;
  QuietUi quiet_;
  std::unique_ptr<Monitor> opponent_;
  bool filled_ = false;
};

}  // namespace rw::gui
