#include "cli/real_game.h"

namespace rw::cli {

Host MakeRealGameHost(const std::string& programFolder, std::ostream& err) {
  HostOptions options;
  options.programFolder = programFolder;
  options.errors = &err;
  return MakeHost(options);
}

}  // namespace rw::cli
