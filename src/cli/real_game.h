#pragma once
// The host for `watch` on the real game: the platform's game link, registry, shell and locale
// where the platform has a game link; elsewhere a Host without a link that says why.

#include <ostream>
#include <string>

#include "platform/host.h"

namespace rw::cli {

Host MakeRealGameHost(const std::string& programFolder, std::ostream& err);

}  // namespace rw::cli
