#include "cli/real_game.h"

namespace rw::cli {

Host MakeRealGameHost(const std::string&, std::ostream&) {
  Host host;
  host.noLinkReason =
      "there is no game link on Linux yet: run rinkwarden-cli.exe under Wine in the game's prefix, or use "
      "--simulate or --image";
  return host;
}

}  // namespace rw::cli
