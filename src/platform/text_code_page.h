#pragma once
// The installation's text code page as the platform knows it. On Windows it is the system's
// ANSI code page, the one the A functions and the grids use; elsewhere it is the "TextCodePage"
// setting of the settings store, and the host's own texts (file names, command lines, the
// environment, the settings file) are UTF-8. One implementation per platform.

#include "common/codepage.h"
#include "shell/registry.h"

namespace rw {

TextEncoding HostTextEncoding(IRegistry& settings);

// False on Windows, where the system's code page holds and there is nothing to set.
bool TextCodePageIsASetting();

}  // namespace rw
