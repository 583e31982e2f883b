#include <utility>

#include "platform/host.h"
#include "platform/system.h"
#include "platform/win32.h"

namespace rw {
namespace {

std::string ProgramFolder(const HostOptions& options) {
  std::string folder = options.programFolder;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  if (folder.empty()) {
    // Temp\ and the default Logs\ sit beside the program; installed where it cannot write (under
    // Program Files), they go to the user's application data folder so that no log is lost.
    folder = ExecutableFolder();
    if (folder.empty() || !FolderWritable(folder)) {
      if (std::string appData = LocalAppDataFolder(); !appData.empty()) {
        if (options.errors && !folder.empty()) {
          *options.errors << "The program's folder \"" << folder << "\" cannot be written; using \""
                          << appData << "\" for Temp and Logs.\n";
        }
        folder = std::move(appData);
      }
    }
  }
  return folder;
}

}  // namespace

PathMap HostPathMap() {
  return PathMap();  // Windows opens Windows paths
}

Host MakeHost(const HostOptions& options) {
  Host host;
  host.programFolder = ProgramFolder(options);
  if (!options.realGame) return MakeStandInHost(options, std::move(host.programFolder));
  host.win9x = IsWin9xFamily();
  host.link = MakeWin32GameLink(host.win9x);
  host.registry = MakeWin32Registry();
  host.shell = MakeWin32Shell();
  host.locale = MakeWin32Locale();
  host.clock = std::make_unique<SystemClock>();
  return host;
}

std::unique_ptr<IRegistry> MakeUserSettingsStore(std::ostream&) {
  return MakeWin32Registry();
}

}  // namespace rw
