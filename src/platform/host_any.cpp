// The host of a stand-in game, the same on every platform.

#include <memory>
#include <ostream>
#include <streambuf>
#include <utility>

#include "platform/host.h"
#include "platform/system.h"
#include "platform/user.h"
#include "shell/portable_registry.h"

namespace rw {
namespace {

// Swallows every character written to it, so a stream over it discards its output.
class NullBuffer : public std::streambuf {
 protected:
  // Returning the character instead of EOF reports success, so the stream never enters a failed
  // state.
  int overflow(int c) override { return c; }
};

}  // namespace

std::ostream& ErrorsOrNowhere(const HostOptions& options) {
  // Static, so the returned reference outlives the call and every caller shares the one sink.
  static NullBuffer discard;
  static std::ostream nowhere(&discard);
  return options.errors ? *options.errors : nowhere;
}

Host MakeStandInHost(const HostOptions& options, std::string programFolder) {
  Host host;
  host.programFolder = std::move(programFolder);
  host.paths = HostPathMap();
  PortableMachineValues machine = HostMachineValues();
  // A given documents folder replaces only the user's own; the login name stays the host's.
  if (!options.documentsFolder.empty()) machine.documentsFolder = options.documentsFolder;
  host.registry =
      std::make_unique<PortableRegistry>(DefaultPortableStoreFolder(), machine, ErrorsOrNowhere(options));
  host.shell = std::make_unique<PrintingShell>(options.shellOutput);
  host.locale = std::make_unique<PlainLocale>();
  host.clock = std::make_unique<SystemClock>();
  host.win9x = false;
  host.noLinkReason = "the program follows a simulated game or a memory image";
  return host;
}

}  // namespace rw
