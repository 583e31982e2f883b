/*
 * Locates the program's own settings folder from the environment, without a trailing separator.
 */
#include <cstdlib>

#include "platform/user.h"

namespace rw {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string DefaultPortableStoreFolder() {
  // An XDG_CONFIG_HOME set to an empty string counts as unset.
  if (std::string xdg = Env("XDG_CONFIG_HOME"); !xdg.empty()) return xdg + "/rinkwarden";
  if (std::string home = Env("HOME"); !home.empty()) return home + "/.config/rinkwarden";
  return {};
}

}  // namespace rw
