/*
 * Translates between Windows paths and host paths through a Wine prefix's dosdevices drive links.
 * WinePrefixPathMap builds the Windows-to-host map from names alone, for every letter.
 * WindowsPathInPrefix resolves the links on disk and picks the drive with the deepest root that
 * holds the file.
 */
#include "platform/wine_prefix.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/ascii.h"

namespace rw {

std::string DefaultWinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.wine";
  return ".wine";
}

PathMap WinePrefixPathMap(std::string prefixHostFolder) {
  while (prefixHostFolder.size() > 1 && prefixHostFolder.back() == '/') prefixHostFolder.pop_back();
  PathMap map = PathMap::WithSlashes();
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    map.SetDriveRoot(letter, prefixHostFolder + "/dosdevices/" + letter + ":");
  }
  return map;
}

std::optional<std::string> WindowsPathInPrefix(std::string_view hostPath,
                                               const std::string& prefixHostFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Resolves the symlinks of the existing leading part; an error gives nullopt.
  const fs::path file = fs::weakly_canonical(fs::path(std::string(hostPath)), ec);
  if (ec) return std::nullopt;
  const std::string fileText = file.generic_string();
  std::optional<std::string> best;
  std::size_t bestLength = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path link = fs::path(prefixHostFolder) / "dosdevices" / std::string{letter, ':'};
    // canonical needs the link to exist, so missing drives are skipped.
    const fs::path root = fs::canonical(link, ec);
    if (ec) continue;
    std::string rootText = root.generic_string();
    if (rootText.size() > 1 && rootText.back() == '/') rootText.pop_back();
    // Root "/" holds every path. Other roots need a '/' right after them, so "/srv/pa/x" is not
    // inside "/srv/p".
    const bool inside = rootText == "/" ? true
                                        : fileText.size() > rootText.size() &&
                                              fileText.compare(0, rootText.size(), rootText) == 0 &&
                                              fileText[rootText.size()] == '/';
    const std::size_t length = rootText == "/" ? 0 : rootText.size();
    // Root "/" counts as length 0, so z: wins only when no deeper drive matches, and on ties the
    // earlier letter stays. With c: -> /srv/p/drive_c, "/srv/p/drive_c/Games/a.exe" gives
    // "C:\Games\a.exe".
    if (!inside || (best && length <= bestLength)) continue;
    // Under root "/", the whole path is kept: "/srv/x" becomes "Z:\srv\x".
    std::string rest = fileText.substr(rootText == "/" ? 0 : rootText.size());
    for (char& c : rest) c = c == '/' ? '\\' : c;
    if (rest.empty() || rest.front() != '\\') rest.insert(rest.begin(), '\\');
    best = std::string{UpperAscii(letter), ':'} + rest;
    bestLength = length;
  }
  return best;
}

}  // namespace rw
