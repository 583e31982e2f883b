/*
 * Gathers the Linux user's login name and documents folder for the portable registry; an
 * environment variable set but empty counts as unset. The password database name is looked up
 * first but used only when USER and LOGNAME give nothing. The documents folder comes from
 * XDG_DOCUMENTS_DIR, then the user-dirs.dirs file, then HOME/Documents.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "common/bytes.h"
#include "common/files.h"
#include "common/text_lines.h"
#include "platform/user.h"

namespace rw {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

PortableMachineValues MachineValuesFromEnvironment(const std::string& fallbackLogin) {
  PortableMachineValues m;
  m.loginName = Env("USER");
  if (m.loginName.empty()) m.loginName = Env("LOGNAME");
  if (m.loginName.empty()) m.loginName = fallbackLogin;

  const std::string home = Env("HOME");
  m.documentsFolder = Env("XDG_DOCUMENTS_DIR");
  if (m.documentsFolder.empty()) {
    std::string configHome = Env("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    if (!configHome.empty()) {
      auto text = ReadWholeFile(configHome + "/user-dirs.dirs", 1024 * 1024);
      if (text) {
        if (auto dir = DocumentsDirFromUserDirs(ToString(*text), home)) m.documentsFolder = *dir;
      }
    }
  }
  if (m.documentsFolder.empty() && !home.empty()) m.documentsFolder = home + "/Documents";
  return m;
}

}  // namespace

std::optional<std::string> DocumentsDirFromUserDirs(std::string_view text, const std::string& home) {
  std::optional<std::string> found;
  for (std::size_t start = 0; const auto next = NextLine(text, start);) {
    std::string_view line = SkipLeadingBlanks(*next);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    // The last quote on the line ends the value, so quotes inside it stay part of it.
    const auto close = line.rfind('"');
    if (close == std::string_view::npos) continue;
    std::string value(line.substr(0, close));
    // Example: with home /home/u, "$HOME/Docs" becomes "/home/u/Docs".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') continue;  // the file format allows only these forms
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    found = value;  // the last assignment wins, as in a shell
  }
  return found;
}

PortableMachineValues HostMachineValues() {
  std::string passwdName;
  // The name is copied at once, since a later getpwuid call may overwrite the record it points
  // into.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) passwdName = pw->pw_name;
  return MachineValuesFromEnvironment(passwdName);
}

}  // namespace rw
