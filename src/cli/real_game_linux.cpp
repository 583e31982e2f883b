#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/cli_ui.h"
#include "cli/real_game.h"
#include "common/paths.h"
#include "platform/system.h"
#include "platform/user.h"
#include "platform/wine_game_link.h"
#include "shell/portable_registry.h"
#include "shell/wine_registry.h"

namespace rw::cli {

Host MakeRealGameHost(const RealGameOptions& o, std::ostream& out, std::ostream& err) {
  Host host;
  const std::string& folder = o.programFolder;
  host.programFolder = folder.empty()                                    ? o.defaultProgramFolder
                       : (folder.back() == '/' || folder.back() == '\\') ? folder
                                                                         : folder + "/";
  // The program folder stands for the installed program's own: it is there before start-up makes
  // its Temp/ below it.
  std::error_code ec;
  std::filesystem::create_directories(host.programFolder, ec);
  auto link = std::make_unique<WineGameLink>(
      WineGameLinkOptions{o.gameExe.empty() ? std::string("nhl2007.exe") : o.gameExe, true});

  // What Windows would answer the game's companion comes from the game's prefix: the user's
  // name and the documents folder, and the drives every Windows path goes through.
  PortableMachineValues machine = HostMachineValues();
  char decimalSeparator = '.';
  if (const std::string prefix = FindWinePrefix(*link); !prefix.empty()) {
    SetWinePrefix(prefix);
    const WinePrefixValues values = ReadWinePrefixValues(prefix);
    machine.loginName = values.userName;
    machine.documentsFolder = values.documentsFolder;
    // The roster's heights and weights are written with the user's separator: the same as the
    // Windows program beside the game would use, or the two players' logs would differ.
    if (values.decimalSeparator) decimalSeparator = values.decimalSeparator;
  }
  host.registry = std::make_unique<PortableRegistry>(DefaultPortableStoreFolder(), machine, err);
  host.shell = std::make_unique<PrintingShell>(out);
  host.locale = std::make_unique<PlainLocale>(decimalSeparator);
  host.clock = std::make_unique<SystemClock>();
  host.link = std::move(link);
  return host;
}

}  // namespace rw::cli
