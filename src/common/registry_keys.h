#pragma once
// Every registry key the system reads or writes, defined once. Key paths compare without
// regard to case, as Windows compares them.

namespace rw {

// The user's settings (HKEY_CURRENT_USER): "LogPath", "StatSaveFormat".
inline constexpr const char* kSettingsKey = "Software\\Brevikon";
// The main window's placement (HKEY_CURRENT_USER).
inline constexpr const char* kPlacementKey = "Software\\Brevikon\\Rinkwarden";
// The user's name on the NT family (HKEY_LOCAL_MACHINE, "DefaultUserName").
inline constexpr const char* kWinlogonKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// The user's name on the 9x family (HKEY_LOCAL_MACHINE, "RegisteredOwner").
inline constexpr const char* kWindowsVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
// The documents folder (HKEY_CURRENT_USER, "Personal").
inline constexpr const char* kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace rw
