// The host on Linux: the game running under Wine, found and read natively; the program's own
// settings store in place of the registry, answering with the user's values of the game's Wine
// prefix; the plain locale with the prefix user's decimal separator; a shell that prints what it
// would open.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/host.h"
#include "platform/system.h"
#include "platform/user.h"
#include "platform/wine_game_link.h"
#include "platform/wine_prefix.h"
#include "platform/wine_registry.h"
#include "shell/portable_registry.h"

namespace rw {
namespace {

// The folder that stands for the program's own folder (Temp\ and the default Logs): the user's
// data folder, since an installed binary's folder is not writable.
std::string DefaultProgramFolder() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    base = x;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  std::error_code ec;
  fs::create_directories(base / "rinkwarden", ec);
  return (base / "rinkwarden").string() + "/";
}

}  // namespace

PathMap HostPathMap() {
  return WinePrefixPathMap(DefaultWinePrefix());
}

Host MakeHost(const HostOptions& options) {
  const std::string& given = options.programFolder;
  std::string folder = given.empty()                                   ? DefaultProgramFolder()
                       : (given.back() == '/' || given.back() == '\\') ? given
                                                                       : given + "/";
  // A given program folder stands for the installed program's own: it is there before start-up
  // makes its Temp/ below it.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!options.realGame) return MakeStandInHost(options, std::move(folder));

  Host host;
  host.programFolder = std::move(folder);
  WineGameLinkOptions linkOptions;
  linkOptions.gameExe = options.gameExe.empty() ? std::string("nhl2007.exe") : options.gameExe;
  auto link = std::make_unique<WineGameLink>(std::move(linkOptions));

  // What Windows would answer the game's companion comes from the game's prefix: the user's
  // name, the documents folder and the decimal separator, and the drives every Windows path
  // goes through. The heights and weights of the roster are written with that separator, as the
  // Windows program beside the game writes them, or the two players' logs would differ.
  PortableMachineValues machine = HostMachineValues();
  char decimalSeparator = '.';
  host.paths = HostPathMap();
  if (const std::string prefix = FindWinePrefix(*link); !prefix.empty()) {
    host.paths = WinePrefixPathMap(prefix);
    const WinePrefixValues values = ReadWinePrefixValues(prefix);
    machine.loginName = values.userName;
    machine.documentsFolder = values.documentsFolder;
    if (values.decimalSeparator) decimalSeparator = values.decimalSeparator;
  }
  host.registry =
      std::make_unique<PortableRegistry>(DefaultPortableStoreFolder(), machine, ErrorsOrNowhere(options));
  host.shell = std::make_unique<PrintingShell>(options.shellOutput);
  host.locale = std::make_unique<PlainLocale>(decimalSeparator);
  host.clock = std::make_unique<SystemClock>();
  host.win9x = false;
  host.link = std::move(link);
  return host;
}

std::unique_ptr<IRegistry> MakeUserSettingsStore(std::ostream& errors) {
  return std::make_unique<PortableRegistry>(DefaultPortableStoreFolder(), PortableMachineValues{}, errors);
}

}  // namespace rw
