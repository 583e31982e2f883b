#pragma once
// The one place where a system path (bytes in the system's ANSI code page, "\" separators)
// becomes a path of the host's file API. On Windows the bytes are converted from the ANSI code
// page to UTF-16, so the wide file functions open folders with any letters (a user profile
// named "Иван"); elsewhere the path goes through ToHostPath (paths.h). One implementation per
// platform, chosen by the build.

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace rw {

std::filesystem::path NativePath(std::string_view systemPath);

// fopen for a native path; `mode` is one of fopen's ASCII modes ("wb", "rb").
std::FILE* OpenNativeFile(const std::filesystem::path& path, const char* mode);

}  // namespace rw
