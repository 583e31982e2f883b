/*
 * Finds the folders the host may use for Temp and Logs, which are the executable's folder and the
 * per-user local application data folder (created when missing), and tests whether a folder takes
 * a new file. Failures give an empty string or false, and folders end with a separator.
 */
#include <windows.h>

#include <shlobj.h>  // after windows.h, which it needs

#include "common/files.h"
#include "common/paths.h"
#include "platform/win32.h"

namespace rw {

std::string ExecutableFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A count of MAX_PATH may mean the path was truncated, so it is treated as failure.
  if (n == 0 || n >= MAX_PATH) return {};
  std::string folder(path, n);
  const auto cut = folder.find_last_of("\\/:");
  if (cut == std::string::npos) return {};
  folder.resize(cut + 1);
  return folder;
}

std::string LocalAppDataFolder() {
  char base[MAX_PATH + 1] = {};
  if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, base) !=
      S_OK) {
    return {};
  }
  const std::string folder = JoinSystemPath(base, "Rinkwarden");
  if (!CreateFolder(folder)) return {};
  return folder + "\\";
}

bool FolderWritable(const std::string& folder) {
  const std::string probe = folder + "rinkwarden-write-test.tmp";
  if (!WriteFileAtomic(probe, {}).ok()) return false;
  DeleteFileAt(probe);
  return true;
}

}  // namespace rw
