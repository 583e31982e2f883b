/*
 * Windows versions of the native-path functions: a system path goes through ToHostPath and is
 * converted from the ANSI code page to UTF-16, and the wide file functions open and rename the
 * result.
 */
#include <windows.h>

#include <string>

#include "common/native_path.h"
#include "common/paths.h"

namespace rw {

PathMap PlainPathMap() {
  return PathMap();
}

std::filesystem::path NativePath(std::string_view systemPath) {
  const std::string path = ToHostPath(systemPath);
  // An empty path, or one the code page cannot convert, becomes an empty path, which no later open
  // finds.
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  // The first call only measures the UTF-16 length; the second fills the buffer of that size.
  const int wide = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), length, out.data(), wide);
  return std::filesystem::path(std::move(out));
}

std::FILE* OpenNativeFile(const std::filesystem::path& path, const char* mode) {
  std::wstring wideMode;
  // Modes are ASCII, so each byte widens to one wchar_t unchanged.
  for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
  return _wfopen(path.c_str(), wideMode.c_str());
}

std::FILE* OpenRegularFileForReading(const std::filesystem::path& path, bool& notRegular) {
  // Windows file names reach no FIFOs or devices that block an open; a folder is refused here.
  std::error_code ec;
  // A path that does not exist is left to _wfopen, which fails and sets errno for the caller's
  // message.
  notRegular = std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec);
  if (notRegular) return nullptr;
  return _wfopen(path.c_str(), L"rb");
}

void RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                            std::error_code& ec) {
  ec.clear();
  // Without MOVEFILE_REPLACE_EXISTING a taken name fails.
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return;
  const DWORD err = GetLastError();
  // Both Windows codes map to std::errc::file_exists, so callers compare against one portable
  // value.
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) {
    ec = std::make_error_code(std::errc::file_exists);
  } else {
    ec.assign(static_cast<int>(err), std::system_category());
  }
}

}  // namespace rw
