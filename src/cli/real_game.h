#pragma once
// The host for `watch` on the real game: the platform's game link, registry, shell and locale.
// On Windows the game itself; on Linux the game running under Wine, with the user's name and
// documents folder from the game's Wine prefix.

#include <ostream>
#include <string>

#include "platform/host.h"

namespace rw::cli {

struct RealGameOptions {
  std::string programFolder;         // as given with --program-folder; empty: the platform's rule
  std::string defaultProgramFolder;  // the CLI's own rule, where the platform has none
  std::string gameExe;               // the game's executable name, where it is found by name
};

Host MakeRealGameHost(const RealGameOptions& options, std::ostream& out, std::ostream& err);

}  // namespace rw::cli
