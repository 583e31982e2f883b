#pragma once
// The one place where a system path (bytes in the system's ANSI code page, "\" separators)
// becomes a path of the host's file API. On Windows the bytes are converted from the ANSI code
// page to UTF-16, so the wide file functions open folders with any letters (a user profile
// named "Иван"); elsewhere the path goes through ToHostPath (paths.h). One implementation per
// platform, chosen by the build.

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/paths.h"

namespace rw {

// The path map in use until the front end sets its host's: paths as they are where the file
// API takes Windows paths, else "\" as "/" with no drive letter mapped.
PathMap PlainPathMap();

std::filesystem::path NativePath(std::string_view systemPath);

// fopen for a native path; `mode` is one of fopen's ASCII modes ("wb", "rb").
std::FILE* OpenNativeFile(const std::filesystem::path& path, const char* mode);

// Opens a file for reading ("rb") only when it is a regular file, and finds out what it is without
// waiting: opening a FIFO for reading would block until some writer comes. Null when it cannot be
// opened (errno says why) or is no regular file (`notRegular` set).
std::FILE* OpenRegularFileForReading(const std::filesystem::path& path, bool& notRegular);

// Renames `from` to `to` when nothing is named `to`, never replacing it; a taken name fails with
// std::errc::file_exists.
void RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                            std::error_code& ec);

}  // namespace rw
