#pragma once
// The machine the program runs on, as the front ends need it at start-up: the game link, the
// registry, the shell, the user's locale, the clock, the program's folder and the platform
// family. The CLI and the GUI both start through MakeHost, so they follow the same rules; one
// implementation per platform (host_win.cpp, host_linux.cpp), chosen by the build.

#include <memory>
#include <ostream>
#include <string>

#include "common/outside.h"
#include "common/paths.h"
#include "gamelink/game_link.h"
#include "shell/registry.h"

namespace rw {

struct HostOptions {
  // The folder that holds Temp\ and the default Logs\ (with or without a trailing separator);
  // empty: the platform's rule (the executable's folder when it can be written, else the
  // per-user application data folder).
  std::string programFolder;
  // Where damaged-settings notices and similar one-line warnings go; nullptr: nowhere.
  std::ostream* errors = nullptr;
  // Where a platform without a desktop shell prints what the shell would open ("open " and
  // the target, one line each); nullptr: nowhere. Ignored where a real shell opens it.
  std::ostream* shellOutput = nullptr;
  // Non-empty: the documents folder (system path) the registry reports in place of the user's,
  // for a simulated game whose save files lie there. Only where the registry is the program's
  // own store; ignored where it is the system's.
  std::string documentsFolder;
  // The game the program follows: the real one (the platform's game link; on Windows also the
  // system's registry, shell and locale; on Linux the user's values of the Wine prefix the game
  // runs in), or a stand-in (the simulator, a memory image), which gets no link, the program's
  // own settings store, the plain locale and the printing shell on every platform, so trying
  // the program never touches the user's real settings.
  bool realGame = true;
  // The game's executable name, where the game is found by its process (a Wine game on Linux
  // without an X display); empty: the game's own name.
  std::string gameExe;
};

struct Host {
  std::unique_ptr<IGameLink> link;  // the real game; nullptr where the platform cannot reach one
  std::unique_ptr<IRegistry> registry;
  std::unique_ptr<IShell> shell;
  std::unique_ptr<ILocale> locale;
  std::unique_ptr<IClock> clock;
  std::string programFolder;  // system path, with its trailing separator
  // How Windows paths become the machine's own (the real game's Wine prefix, where there is
  // one); the front end makes it the map in use (UsePathMap) when it starts.
  PathMap paths;
  bool win9x = false;  // the Windows 9x platform family
  // Why `link` is missing, for the front end to tell the user; empty when it is there.
  std::string noLinkReason;
};

Host MakeHost(const HostOptions& options);

// The host's path map where no game names its own: paths as they are on Windows; elsewhere the
// drives of the Wine prefix $WINEPREFIX, else ~/.wine. For front ends before or without a host.
PathMap HostPathMap();

// The store of the user's settings that the real game's monitor reads (the system's registry on
// Windows, the program's settings store elsewhere), for commands that only read or write settings.
// Notices about a damaged store go to `errors`.
std::unique_ptr<IRegistry> MakeUserSettingsStore(std::ostream& errors);

}  // namespace rw
