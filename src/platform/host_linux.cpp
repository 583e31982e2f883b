// The host on Linux: the program's own settings store in place of the registry, the plain
// locale, a shell that prints what it would open, and no real game link yet.

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "platform/host.h"
#include "platform/system.h"
#include "platform/user.h"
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

// Where warnings go when the caller wants none.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

}  // namespace

Host MakeHost(const HostOptions& options) {
  Host host;
  const std::string& folder = options.programFolder;
  host.programFolder = folder.empty()                                    ? DefaultProgramFolder()
                       : (folder.back() == '/' || folder.back() == '\\') ? folder
                                                                         : folder + "/";

  PortableMachineValues machine = HostMachineValues();
  if (!options.documentsFolder.empty()) machine.documentsFolder = options.documentsFolder;
  NullBuffer discard;
  std::ostream nowhere(&discard);
  host.registry = std::make_unique<PortableRegistry>(DefaultPortableStoreFolder(), machine,
                                                     options.errors ? *options.errors : nowhere);
  host.shell = std::make_unique<PrintingShell>(options.shellOutput);
  host.locale = std::make_unique<PlainLocale>();
  host.clock = std::make_unique<SystemClock>();
  host.win9x = false;
  host.noLinkReason = "no real game link on this platform yet: use --simulate or --image";
  return host;
}

}  // namespace rw
