#include <windows.h>

#include <string>

#include "common/native_path.h"
#include "common/paths.h"

namespace rw {

std::filesystem::path NativePath(std::string_view systemPath) {
  const std::string path = ToHostPath(systemPath);
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), length, out.data(), wide);
  return std::filesystem::path(std::move(out));
}

std::FILE* OpenNativeFile(const std::filesystem::path& path, const char* mode) {
  std::wstring wideMode;
  for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
  return _wfopen(path.c_str(), wideMode.c_str());
}

}  // namespace rw
