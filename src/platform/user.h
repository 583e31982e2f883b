#pragma once
// What the host says about its user, for the portable registry's machine values, and where the
// program's own settings store lives.

#include <optional>
#include <string>
#include <string_view>

#include "shell/portable_registry.h"

namespace rw {

// The login name and the documents folder of the user: the system's on Windows; elsewhere
// $USER (else $LOGNAME, else the password database's entry for the real user id) and the XDG
// documents folder ($XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR in user-dirs.dirs of the
// configuration home, else $HOME/Documents).
PortableMachineValues HostMachineValues();

// The configuration folder of the program's own settings store: $XDG_CONFIG_HOME/rinkwarden,
// else $HOME/.config/rinkwarden; "" when neither variable is set.
std::string DefaultPortableStoreFolder();

// Where the user's folders follow XDG: the documents folder named by the text of a
// user-dirs.dirs file (XDG_DOCUMENTS_DIR="..." with "$HOME" expanded), or nullopt when the text
// names none.
std::optional<std::string> DocumentsDirFromUserDirs(std::string_view text, const std::string& home);

}  // namespace rw
