// Rinkwarden.exe: the desktop program. `Rinkwarden.exe --demo [GAME | SEED]` plays a simulated
// game (the generated game of a seed, a named game or a description file) instead of the real one.

#include "gui/app.h"
#include "gui/demo.h"
#include "platform/host.h"
// After windows.h (through the GUI's headers): the shell's header needs its types.
#include <shellapi.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 1; argv && i < n; ++i) {
    char buf[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, argv[i], -1, buf, sizeof buf, nullptr, nullptr);
    args.emplace_back(buf);
  }
  if (argv) LocalFree(argv);
  return args;
}

void Fail(const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), "Rinkwarden", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCmd) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);

  const std::vector<std::string> args = Arguments();
  const bool demoMode = !args.empty() && args[0] == "--demo";
  if (!args.empty() && !demoMode) {
    Fail("Usage: Rinkwarden.exe [--demo [GAME | SEED]]");
    return 2;
  }

  std::ostringstream notices;
  rw::HostOptions options;
  options.errors = &notices;
  rw::Host host = rw::MakeHost(options);
  rw::UsePathMap(host.paths);
  rw::gui::WinDialogs dialogs;

  if (demoMode) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "Rinkwarden demo";
    // `--demo SEED` plays the generated game of that seed; `--demo GAME` a named game or file.
    std::string game = args.size() > 1 ? args[1] : std::string();
    std::uint32_t seed = 2007;
    if (!game.empty() && game.size() <= 9 && game.find_first_not_of("0123456789") == std::string::npos) {
      seed = static_cast<std::uint32_t>(std::stoul(game));
      game.clear();
    }
    // The description's names become texts of the system's code page, as the game keeps them.
    auto demo = rw::gui::Demo::Make(game, folder, *host.shell, *host.locale, *host.clock, seed,
                                    static_cast<int>(GetACP()));
    if (!demo) {
      Fail("The demo could not start: " + demo.error().Describe());
      return 1;
    }
    rw::gui::GuiApp app((*demo)->Env(dialogs));
    if (!app.Start(showCmd, 250)) return 1;
    dialogs.SetMainWindow(app.Frame().Handle());
    (*demo)->Attach(app);
    return app.Run();
  }

  // One copy watches the game: a second start brings the first one's window to the front
  // (two copies would each write a log of every game).
  HANDLE single = CreateMutexA(nullptr, FALSE, "Local\\Rinkwarden.MainWindow");
  if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
    for (int tries = 0; tries < 50; ++tries) {
      if (HWND first = FindWindowA("RinkwardenMain", nullptr)) {
        if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
        SetForegroundWindow(first);
        return 0;
      }
      Sleep(100);  // the first copy is still starting
    }
    return 0;
  }
  if (!host.link) {
    Fail("Rinkwarden cannot reach the game on this machine: " + host.noLinkReason);
    return 1;
  }
  rw::gui::GuiApp app(rw::gui::GuiEnv{*host.link, *host.registry, *host.shell, *host.locale, *host.clock,
                                      dialogs, host.programFolder, host.win9x});
  if (!app.Start(showCmd)) return 1;
  dialogs.SetMainWindow(app.Frame().Handle());
  return app.Run();
}
