#pragma once
// File operations on system paths (each path goes through NativePath, native_path.h).
// Files are written whole and atomically: the bytes go to a temporary file in the same folder,
// which is then renamed over the target, so a failure never leaves half a file and never
// destroys an earlier file of that name. Files are read only when they are regular files, found
// out without waiting, so a FIFO or a device put in a file's place cannot hang a reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/result.h"

namespace rw {

// Largest file the readers load into memory (logs, TDB databases, archives, memory images).
inline constexpr std::uint64_t kMaxReadFileSize = 512ull * 1024 * 1024;

// Writes `data` as the whole file at `systemPath`, replacing an existing file. A symbolic link
// at the path is followed: its target is replaced, atomically, and the link stays. The error's
// message carries the path and the system's reason.
Status WriteFileAtomic(const std::string& systemPath, ByteSpan data);

// Writes `data` as a new file at `systemPath`, atomically, only while nothing bears that name:
// true when written, false when the name is taken (nothing written, nothing replaced).
Result<bool> WriteNewFileAtomic(const std::string& systemPath, ByteSpan data);

// Writes `data` as the file at `systemPath` in place. Not atomic and no sweep of the folder: for a folder of
// ours that is written whole and then put in place as one step (a report's staging folder), where a temporary
// file per file and a look at the folder per write would cost more than the writing (thousands of files).
Status WriteFileIntoStaging(const std::string& systemPath, ByteSpan data);
// The same, adding `data` at the end of such a file (made when it is not there).
Status AppendToStagingFile(const std::string& systemPath, ByteSpan data);

// The n-th name (n >= 2) for a file whose name is taken: "-n" before the extension
// ("Me__AAA-BBB__05_03_07__21_14_33.log" -> "Me__AAA-BBB__05_03_07__21_14_33-2.log").
std::string NumberedFileName(std::string_view name, int n);
inline constexpr int kMaxNumberedNames = 1000;

// Whether `fileName` (without folder) is a temporary name of the writers above: the target's
// name, cut to fit the file system's name limit, then "." and 16 hexadecimal digits and ".tmp".
// A write killed before its rename leaves one behind; every write into a folder removes those
// there that are older than a minute.
bool IsTempFileName(std::string_view fileName);
inline constexpr int kStaleTempSeconds = 60;
// The names of such files in a folder that are older than a minute, sorted: each may hold the
// whole file its write was making.
std::vector<std::string> StaleTempFileNames(const std::string& systemFolder);

// Reads a whole file; refuses files larger than maxSize before allocating, and anything but a
// regular file (NotFound only when nothing is there; a folder, FIFO or device by what it is).
Result<Bytes> ReadWholeFile(const std::string& systemPath, std::uint64_t maxSize = kMaxReadFileSize);
// The same for a path of the machine we run on (no drive letters, "/" as it is).
Result<Bytes> ReadWholeHostFile(const std::string& hostPath, std::uint64_t maxSize = kMaxReadFileSize);

// Why no regular file can be read at a path, for a message that names it: "" when one can (links
// followed); otherwise "does not exist", "is a folder, not a file", "is a FIFO (named pipe), not
// a file", "is a device, not a file", "is a socket, not a file", "is a link to nothing", or the
// system's reason it cannot be reached (a loop of links, no permission).
std::string WhyNotAFile(const std::string& systemPath);

bool FileExists(const std::string& systemPath);       // a regular file is there
bool SomethingExists(const std::string& systemPath);  // anything, a dangling link included
bool FolderExists(const std::string& systemPath);
bool CreateFolder(const std::string& systemPath);  // one level; true when it exists after
bool CopyFileOver(const std::string& fromSystemPath, const std::string& toSystemPath);
bool DeleteFileAt(const std::string& systemPath);

}  // namespace rw
