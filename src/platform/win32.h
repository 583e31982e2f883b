#pragma once
// The Win32 platform layer: one factory per concern, each implemented in its own *_win.cpp.
// Front ends reach them through MakeHost (host.h); tests of the layer use them directly.

#include <memory>
#include <string>

#include "common/outside.h"
#include "gamelink/game_link.h"
#include "shell/registry.h"

namespace rw {

// Whether the operating system reports the Windows 9x platform identifier (1).
bool IsWin9xFamily();

// The game's window, process and memory through FindWindowA, GetWindowThreadProcessId,
// OpenProcess, ReadProcessMemory and CloseHandle; `win9x` selects how the executable's path is
// found (the window's module on 9x, the process's first module through PSAPI.dll on NT).
std::unique_ptr<IGameLink> MakeWin32GameLink(bool win9x);

// The Windows registry.
std::unique_ptr<IRegistry> MakeWin32Registry();

// ShellExecuteA with the "open" verb, no owner window, normal display.
std::unique_ptr<IShell> MakeWin32Shell();

// The user's short date and long time formats and decimal separator.
std::unique_ptr<ILocale> MakeWin32Locale();

// The system's default sound (MessageBeep).
void Win32Beep();

// The folder of the running executable, with its trailing "\" (GetModuleFileNameA).
std::string ExecutableFolder();

// %LOCALAPPDATA%\Rinkwarden\ (created when missing); empty when the folder is unknown.
std::string LocalAppDataFolder();

// Whether a file can be created in `folder` (a system path ending in "\"); the probe file is
// removed again.
bool FolderWritable(const std::string& folder);

}  // namespace rw
