#pragma once
// The desktop program: the core's monitor and the windows around it, started in the system's
// order (main window and its creation handler, "Please wait", log-check window, settings dialog;
// then the main window is shown, its placement first, then the show handler), and driven by a
// timer that calls the core's tick. The toolbar's commands end here; what they do is the core's.

#include <functional>
#include <memory>
#include <string>

#include "gui/dialogs.h"
#include "gui/main_frame.h"
#include "gui/win_ui.h"
#include "monitor/monitor.h"

namespace rw::gui {

struct GuiEnv {
  IGameLink& link;
  IRegistry& registry;
  IShell& shell;
  ILocale& locale;
  IClock& clock;
  IDialogs& dialogs;
  std::string programFolder;  // system path, with its trailing "\"
  bool win9x = false;
};

class GuiApp {
 public:
  explicit GuiApp(GuiEnv env, MonitorOps ops = MakeDefaultOps());
  GuiApp(const GuiApp&) = delete;
  GuiApp& operator=(const GuiApp&) = delete;

  // Creates the windows, shows the main window with `showCmd` and starts the timer.
  bool Start(int showCmd, unsigned tickMs = 1000);
  // The message loop, until the main window is closed.
  int Run();

  // One tick of the timer: the core's tick, then `afterTick` (the demo's next game step).
  void Tick();
  // A toolbar command (also reached by its accelerator).
  void Command(CommandId id);

  std::function<void()> afterTick;

  Monitor& Core() { return monitor_; }
  MainFrame& Frame() { return frame_; }
  WinUi& Ui() { return ui_; }
  PleaseWaitWindow& PleaseWait() { return wait_; }
  LogCheckWindow& LogCheck() { return logCheck_; }
  SettingsWindow& Settings() { return settings_; }
  HICON Icon() const { return icon_; }

 private:
  GuiEnv env_;
  WinUi ui_;
  Monitor monitor_;
  HICON icon_ = nullptr;
  // Windows after the monitor: they are destroyed first and never outlive the state they show.
  MainFrame frame_;
  PleaseWaitWindow wait_;
  LogCheckWindow logCheck_;
  SettingsWindow settings_;
};

}  // namespace rw::gui
