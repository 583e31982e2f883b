/*
 * Builds the Windows host through MakeHost from the given program folder, with errors going to
 * `err`.
 */
#include "cli/real_game.h"

namespace rw::cli {

Host MakeRealGameHost(const RealGameOptions& o, std::ostream&, std::ostream& err) {
  HostOptions options;
  options.programFolder = o.programFolder;
  options.errors = &err;
  return MakeHost(options);
}

}  // namespace rw::cli
