/*
 * Writes, reads and checks files named by system paths, each turned into a host path by
 * NativePath. WriteFileAtomic and WriteNewFileAtomic go through WriteTemp, which first sweeps old
 * temporary files from the target's folder and then writes a uniquely named temporary file beside
 * the target. The temporary file is then renamed onto the target, replacing it or not, and is
 * removed when the rename fails. The staging writers skip the temporary file and write in place
 * through WriteInPlace. Both readers go through ReadWhole, which opens only regular files, turns a
 * refused open into a message from WhyNotRegular and checks the size before allocating.
 */
#include "common/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "common/native_path.h"

namespace rw {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempEnding = ".tmp";
constexpr std::size_t kTempDigits = 16;
// The suffix is 21 units long, so a target name is cut to 255 - 21 = 234 units before the suffix
// is added.
constexpr std::size_t kTempSuffixSize = 1 + kTempDigits + 4;  // ".%016llx.tmp"
// The longest file name the file systems we write to take (bytes on Linux, UTF-16 units on
// Windows).
constexpr std::size_t kMaxNameLength = 255;
// Links followed before a path counts as a loop.
constexpr int kMaxLinkHops = 40;
// Folder entries looked at when removing stale temporary files.
constexpr int kMaxEntriesSwept = 100'000;

std::string Reason(const std::error_code& ec) {
  return ec.message();
}

// Cuts a name to `max` units without splitting a character (UTF-8 bytes or UTF-16 units).
template <typename Char>
std::basic_string<Char> CutName(std::basic_string<Char> name, std::size_t max) {
  if (name.size() <= max) return name;
  std::size_t n = max;
  // A UTF-8 continuation byte has the form 10xxxxxx; backing up past them puts the cut before the
  // lead byte of the split character.
  if constexpr (sizeof(Char) == 1) {
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  } else {
    // A low surrogate at the cut means a pair would be split, so the high surrogate before it goes
    // too.
    if (n > 0 && name[n] >= 0xDC00 && name[n] <= 0xDFFF) --n;
  }
  name.resize(n);
  return name;
}

fs::path TempNameFor(const fs::path& target) {
  // One generator per process, seeded once, so successive names differ; "%016llx" always gives
  // exactly the 16 lowercase hex digits that IsTempFileName expects.
  static std::mt19937_64 rng{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
  fs::path name = CutName(target.filename().native(), kMaxNameLength - kTempSuffixSize);
  name += suffix;
  return target.parent_path() / name;
}

// The file a path names once its symbolic links are followed; the path itself when it is no
// link (or a loop, which the write then reports).
fs::path FollowLinks(fs::path p) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return p;
    // A relative link target is resolved against the folder that holds the link, not against the
    // working directory.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

// The temporary files of ours in `folder` that a killed write left: older than a minute, so no
// write of ours is still busy with them.
std::vector<fs::path> StaleTemps(const fs::path& folder) {
  std::vector<fs::path> stale;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // An empty folder stands for the working directory, so a bare file name still gets its folder
  // swept.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  int seen = 0;
  // The sweep stops after 100,000 entries, so a huge folder bounds the cost of every write into
  // it; an error while iterating ends the sweep quietly.
  for (; !ec && it != fs::directory_iterator() && seen < kMaxEntriesSwept; it.increment(ec), ++seen) {
    const fs::path& p = it->path();
    if (!IsTempFileName(p.filename().string())) continue;
    std::error_code e;
    // symlink_status keeps links out: a link whose name looks like a temporary file is never
    // removed.
    if (!fs::is_regular_file(fs::symlink_status(p, e))) continue;
    const auto written = fs::last_write_time(p, e);
    // A file whose time cannot be read is kept, and so is one younger than the limit, which may
    // belong to a write still running.
    if (e || now - written < std::chrono::seconds(kStaleTempSeconds)) continue;
    stale.push_back(p);
  }
  return stale;
}

// Removes temporary files of ours that a killed write left in `folder`.
void SweepStaleTemps(const fs::path& folder) {
  for (const fs::path& p : StaleTemps(folder)) {
    std::error_code e;
    fs::remove(p, e);
  }
}

// Writes `data` into the file at `host` (fopen's `mode`: made or emptied, or added to); a
// failed write removes the file.
Status WriteInPlace(const fs::path& host, const std::string& systemPath, ByteSpan data, const char* mode) {
  std::FILE* f = OpenNativeFile(host, mode);
  if (!f) {
    const int err = errno;
    return MakeErrorWithReason(ErrorCode::Io, "Cannot create file \"" + systemPath + "\". ",
                               std::strerror(err));
  }
  // The data is whole already: one write, not one per stream buffer.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // An empty span skips fwrite, so an empty file is made or emptied without a write call.
  const bool wrote = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // errno is taken right after the write, because fclose may change it.
  const int writeErr = errno;
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed) {
    // The write's own error is reported when the write failed; otherwise the failure came from
    // fclose and errno is still its.
    const int err = wrote ? errno : writeErr;
    std::error_code ignored;
    fs::remove(host, ignored);
    return MakeErrorWithReason(ErrorCode::Io, "Cannot write file \"" + systemPath + "\". ",
                               std::strerror(err));
  }
  return Status::Ok();
}

// Writes `data` into a new temporary file beside `target`.
Result<fs::path> WriteTemp(const fs::path& target, const std::string& systemPath, ByteSpan data) {
  // The sweep runs before the new temporary file exists, and a fresh file is younger than the age
  // limit anyway, so a write never removes its own file.
  SweepStaleTemps(target.parent_path());
  const fs::path temp = TempNameFor(target);
  if (Status ok = WriteInPlace(temp, systemPath, data, "wb"); !ok) return ok.error();
  return temp;
}

std::string WhyNotRegular(const fs::path& host) {
  std::error_code ec;
  // fs::status follows links, so a link to a regular file counts as regular.
  const fs::file_status st = fs::status(host, ec);
  switch (st.type()) {
    case fs::file_type::regular:
      return {};
    case fs::file_type::not_found: {
      std::error_code e;
      // Nothing is found after following, but the name itself is a link, so the link points
      // nowhere.
      if (fs::is_symlink(fs::symlink_status(host, e))) return "is a link to nothing";
      return "does not exist";
    }
    case fs::file_type::directory:
      return "is a folder, not a file";
    case fs::file_type::fifo:
      return "is a FIFO (named pipe), not a file";
    case fs::file_type::block:
    case fs::file_type::character:
      return "is a device, not a file";
    case fs::file_type::socket:
      return "is a socket, not a file";
    default:
      // Unknown or unreadable types with an error code, such as a loop of links or no permission,
      // carry the system's reason.
      if (ec) return "cannot be reached: " + Reason(ec);
      return "is not a regular file";
  }
}

// Reads the file at `host`, named `shown` in messages.
Result<Bytes> ReadWhole(const fs::path& host, const std::string& shown, std::uint64_t maxSize) {
  bool notRegular = false;
  std::FILE* f = OpenRegularFileForReading(host, notRegular);
  if (!f) {
    const int err = errno;
    // The reason from WhyNotRegular takes precedence over errno; when the opener saw no regular
    // file but the path now looks regular, the generic wording is used.
    if (const std::string why = WhyNotRegular(host); !why.empty() || notRegular) {
      // Only a path with nothing there gives NotFound; everything else is Io.
      const ErrorCode code = why == "does not exist" ? ErrorCode::NotFound : ErrorCode::Io;
      return MakeError(code, "File \"" + shown + "\" " + (why.empty() ? "is not a regular file" : why) + ".");
    }
    return MakeError(ErrorCode::Io, "Cannot read file \"" + shown + "\". " + std::strerror(err));
  }
  // Closes the file on every return below, the error returns included.
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  std::error_code ec;
  const auto size = fs::file_size(host, ec);
  if (ec) return MakeError(ErrorCode::Io, "Cannot read file \"" + shown + "\". " + Reason(ec));
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > maxSize) {
    return MakeError(ErrorCode::TooLarge,
                     "File \"" + shown + "\" is too large (" + std::to_string(size) + " bytes).");
  }
  Bytes out(static_cast<std::size_t>(size));
  // A zero-byte file skips fread and yields empty bytes.
  if (size > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) {
    return MakeError(ErrorCode::Io, "Cannot read file \"" + shown + "\".");
  }
  return out;
}

}  // namespace

std::vector<std::string> StaleTempFileNames(const std::string& systemFolder) {
  std::vector<std::string> names;
  for (const fs::path& p : StaleTemps(NativePath(systemFolder))) names.push_back(p.filename().string());
  // Sorted so that callers get the same order whatever order the folder listing gives.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTempFileName(std::string_view name) {
  // A name no longer than the suffix alone is refused, so at least one unit of the target's name
  // must come first.
  if (name.size() <= kTempSuffixSize || name.substr(name.size() - kTempEnding.size()) != kTempEnding)
    return false;
  const std::string_view suffix = name.substr(name.size() - kTempSuffixSize);
  if (suffix[0] != '.') return false;
  // Only lowercase hex digits pass, matching the "%016llx" format.
  for (char c : suffix.substr(1, kTempDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Status WriteFileAtomic(const std::string& systemPath, ByteSpan data) {
  // Following links first makes the rename replace the file the link names, and the link itself
  // stays.
  const fs::path target = FollowLinks(NativePath(systemPath));
  auto temp = WriteTemp(target, systemPath, data);
  if (!temp) return temp.error();
  std::error_code ec;
  // The temporary file lies in the target's own folder, so the rename stays within one file
  // system.
  fs::rename(*temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(*temp, ignored);
    return MakeErrorWithReason(ErrorCode::Io, "Cannot create file \"" + systemPath + "\". ", Reason(ec));
  }
  return Status::Ok();
}

Result<bool> WriteNewFileAtomic(const std::string& systemPath, ByteSpan data) {
  const fs::path target = NativePath(systemPath);
  std::error_code ec;
  // An early look for any entry, a dangling link included; the rename below still refuses a name
  // taken in between.
  if (fs::exists(fs::symlink_status(target, ec))) return false;  // taken: by a file, a folder or a link
  auto temp = WriteTemp(target, systemPath, data);
  if (!temp) return temp.error();
  RenameWithoutReplacing(*temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(*temp, ignored);
    // A name taken between the look and the rename is reported as taken, not as an error.
    if (ec == std::errc::file_exists) return false;
    return MakeErrorWithReason(ErrorCode::Io, "Cannot create file \"" + systemPath + "\". ", Reason(ec));
  }
  return true;
}

Status WriteFileIntoStaging(const std::string& systemPath, ByteSpan data) {
  return WriteInPlace(NativePath(systemPath), systemPath, data, "wb");
}

Status AppendToStagingFile(const std::string& systemPath, ByteSpan data) {
  return WriteInPlace(NativePath(systemPath), systemPath, data, "ab");
}

std::string NumberedFileName(std::string_view name, int n) {
  const auto dot = name.rfind('.');
  // A leading dot counts as no extension: ".profile" gives ".profile-2" and "a.b.log" gives
  // "a.b-2.log".
  const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
  std::string out(name.substr(0, stem));
  out += '-';
  out += std::to_string(n);
  out += name.substr(stem);
  return out;
}

std::string WhyNotAFile(const std::string& systemPath) {
  return WhyNotRegular(NativePath(systemPath));
}

Result<Bytes> ReadWholeHostFile(const std::string& hostPath, std::uint64_t maxSize) {
  return ReadWhole(fs::path(hostPath), hostPath, maxSize);
}

Result<Bytes> ReadWholeFile(const std::string& systemPath, std::uint64_t maxSize) {
  return ReadWhole(NativePath(systemPath), systemPath, maxSize);
}

bool FileExists(const std::string& systemPath) {
  std::error_code ec;
  return fs::is_regular_file(NativePath(systemPath), ec);
}

bool SomethingExists(const std::string& systemPath) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(NativePath(systemPath), ec));
}

bool FolderExists(const std::string& systemPath) {
  std::error_code ec;
  return fs::is_directory(NativePath(systemPath), ec);
}

bool CreateFolder(const std::string& systemPath) {
  std::error_code ec;
  const fs::path host = NativePath(systemPath);
  fs::create_directory(host, ec);
  // The result of create_directory is ignored, so an existing folder also gives true.
  return fs::is_directory(host, ec);
}

bool CopyFileOver(const std::string& fromSystemPath, const std::string& toSystemPath) {
  std::error_code ec;
  fs::copy_file(NativePath(fromSystemPath), NativePath(toSystemPath), fs::copy_options::overwrite_existing,
                ec);
  return !ec;
}

bool DeleteFileAt(const std::string& systemPath) {
  std::error_code ec;
  // This is false when nothing was there to remove, as well as on error.
  return fs::remove(NativePath(systemPath), ec);
}

}  // namespace rw
