/*
 * Joins the core's monitor to its Win32 windows. The constructor builds the monitor's surroundings
 * from the program's, adding the UI object and the host's text encoding, and builds the main frame
 * on the monitor's window state. Start creates the windows in a fixed order; each call into the
 * core's handlers goes through RunCommand, except loading a log, which is called directly with the
 * dialogs. Run pumps messages for as long as the main frame has a handle, and the frame's timer
 * and toolbar reach Tick and Command.
 */
#include "gui/app.h"

#include "platform/text_code_page.h"

namespace rw::gui {

// The initialisers depend on declaration order: env_ is filled first and later ones read the
// member, not the moved-from parameter; ui_ exists before monitor_ is given it; and frame_,
// declared after monitor_, takes the monitor's window state.
GuiApp::GuiApp(GuiEnv env, MonitorOps ops)
    : env_(std::move(env)),
      monitor_(MonitorEnv{env_.link, env_.registry, ui_, env_.clock, env_.shell, env_.locale,
                          env_.programFolder, env_.win9x, HostTextEncoding(env_.registry)},
               std::move(ops)),
      frame_(monitor_.window) {
  // The executable's icon resource 1, falling back to the system's standard application icon when
  // it is absent.
  icon_ = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
  if (!icon_) icon_ = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
}

bool GuiApp::Start(int showCmd, unsigned tickMs) {
  MainFrame::Handlers handlers;
  handlers.command = [this](CommandId id) { Command(id); };
  handlers.tick = [this] { Tick(); };
  // The current placement goes to the core on closing, so it can be stored and passed back to
  // WindowShown on a later start.
  handlers.closing = [this] { monitor_.WindowClosing(frame_.Placement()); };
  handlers.seasonReport = [this] { monitor_.RunCommand([this] { monitor_.SeasonReport(); }); };
  handlers.openFolder = [this] { monitor_.RunCommand([this] { monitor_.OpenNoticeFolder(); }); };
  // The texts' code page is known before the creation handler runs: the window shows them right
  // from its first paint.
  monitor_.rt.Text = HostTextEncoding(env_.registry);
  if (!frame_.Create(std::move(handlers), icon_, &monitor_.rt.Text)) return false;
  // Two items are appended to the window menu: a separator, then the season report under its own
  // command ID.
  if (HMENU system = GetSystemMenu(frame_.Handle(), FALSE)) {
    AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(system, MF_STRING, MainFrame::kSeasonReportSysId, MainFrame::kSeasonReportCaption);
  }
  // The UI learns the main window before the creation handler runs inside RunCommand.
  ui_.SetMainWindow(frame_.Handle());
  monitor_.RunCommand([this] { monitor_.FormCreate(); });

  // A failure at any step returns false and leaves the windows created so far in place.
  if (!wait_.Create(frame_.Handle())) return false;
  ui_.SetPleaseWait(&wait_);
  auto check = [this] { monitor_.RunCommand([this] { monitor_.LogCheck().Check(); }); };
  if (!logCheck_.Create(frame_.Handle(), monitor_.LogCheck(), env_.dialogs, check, &monitor_.rt.Text,
                        &env_.registry))
    return false;
  if (!settings_.Create(frame_.Handle(), monitor_.Settings(), env_.dialogs)) return false;

  // The core gets the frame's placement and returns the one to show it with, before the show
  // handler runs.
  frame_.ShowWithPlacement(monitor_.WindowShown(frame_.Placement()), showCmd);
  monitor_.RunCommand([this] { monitor_.FormShow(); });
  // The timer starts last, so no tick reaches the core before FormShow has run.
  frame_.StartTimer(tickMs);
  return true;
}

int GuiApp::Run() {
  MSG msg;
  while (frame_.Handle()) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and -1 on error; both end the loop.
    if (got <= 0) break;
    // The handle is checked again for each message because dispatching an earlier one can destroy
    // the main window.
    if (frame_.Handle() && TranslateAcceleratorA(frame_.Handle(), frame_.Accelerators(), &msg)) continue;
    // Tab and Shift+Tab move between the tables.
    if (frame_.Handle() && IsDialogMessageA(frame_.Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

void GuiApp::Tick() {
  monitor_.Tick();
  // afterTick is optional; when set, it runs after the core's tick, in the same timer callback.
  if (afterTick) afterTick();
}

void GuiApp::Command(CommandId id) {
  HWND main = frame_.Handle();
  switch (id) {
    case CommandId::Mail:
      monitor_.RunCommand([this] { monitor_.MailLog(); });
      break;
    case CommandId::LoadLog:
      monitor_.LoadLog(env_.dialogs);
      break;
    case CommandId::ManualSave:
      monitor_.RunCommand([this] { monitor_.ManualStatSave(); });
      break;
    case CommandId::Update:
      monitor_.RunCommand([this] { monitor_.UpdateStatAndLog(); });
      break;
    case CommandId::CheckLogs:
      logCheck_.ShowCentred(main);
      break;
    case CommandId::Settings:
      settings_.ShowCentred(main);
      break;
    case CommandId::Help: {
      // Created anew on each use.
      HelpWindow help;
      if (help.Create(main, env_.shell, icon_, env_.programFolder)) help.ShowModal(main);
      break;
    }
    case CommandId::Exit:
      // Posted rather than sent, so the window is closed after this command has returned.
      PostMessageA(main, WM_CLOSE, 0, 0);
      break;
  }
}

}  // namespace rw::gui
