#include "common/native_path.h"

#include "common/paths.h"

namespace rw {

std::filesystem::path NativePath(std::string_view systemPath) {
  return std::filesystem::path(ToHostPath(systemPath));
}

std::FILE* OpenNativeFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace rw
