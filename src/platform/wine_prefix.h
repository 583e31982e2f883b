#pragma once
// A Wine prefix as the native Linux companion sees it: the folder whose dosdevices/ holds a link
// per Windows drive letter ("c:" -> ../drive_c, "z:" -> /).

#include <optional>
#include <string>
#include <string_view>

#include "common/paths.h"

namespace rw {

// The prefix Wine uses when nothing else names one: $WINEPREFIX, else $HOME/.wine (".wine"
// without a home folder).
std::string DefaultWinePrefix();

// The path map of a prefix: drive X stands for `prefixHostFolder`/dosdevices/x:, and every "\"
// becomes "/".
PathMap WinePrefixPathMap(std::string prefixHostFolder);

// The Windows path under which a Wine prefix shows a host file: the drive of
// `prefixHostFolder`/dosdevices whose target holds the file's real path in its longest leading
// part, then the rest with "\" separators ("/srv/p/drive_c/Games/a.exe" -> "C:\Games\a.exe").
// nullopt when no drive of the prefix leads to the file.
std::optional<std::string> WindowsPathInPrefix(std::string_view hostPath,
                                               const std::string& prefixHostFolder);

}  // namespace rw
