#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/native_path.h"
#include "common/paths.h"

namespace rw {

PathMap PlainPathMap() {
  return PathMap::WithSlashes();
}

std::filesystem::path NativePath(std::string_view systemPath) {
  return std::filesystem::path(ToHostPath(systemPath));
}

std::FILE* OpenNativeFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* OpenRegularFileForReading(const std::filesystem::path& path, bool& notRegular) {
  notRegular = false;
  // O_NONBLOCK makes the open of a FIFO return at once; fstat then tells what was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    notRegular = true;
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

void RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                            std::error_code& ec) {
  ec.clear();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) {
    ec.assign(errno, std::generic_category());
    return;
  }
  // A file system without that rename: a hard link fails on a taken name just as well.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return;
  }
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) {
    ec.assign(errno, std::generic_category());
    return;
  }
  // Neither (some FUSE and FAT mounts): look, then rename; only a writer racing us could lose.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    ec = std::make_error_code(std::errc::file_exists);
    return;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) ec.assign(errno, std::generic_category());
}

}  // namespace rw
