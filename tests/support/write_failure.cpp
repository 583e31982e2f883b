/*
 * Two ways to make a file write fail, chosen at compile time and undone by the destructor; the
 * platform state to restore lives in Saved, declared only here, so the header needs no platform
 * includes.
 */
#include "support/write_failure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>

#include <csignal>
#endif

namespace rw::test {

#ifdef _WIN32
struct ScopedWriteFailure::Saved {
  HANDLE file = INVALID_HANDLE_VALUE;
};

ScopedWriteFailure::ScopedWriteFailure(const std::filesystem::path& existingTarget)
    : saved_(std::make_unique<Saved>()) {
  saved_->file = CreateFileW(existingTarget.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // Sharing mode 0 keeps any other opener out while the handle is held.
  active_ = saved_->file != INVALID_HANDLE_VALUE;
}

ScopedWriteFailure::~ScopedWriteFailure() {
  if (saved_->file != INVALID_HANDLE_VALUE) CloseHandle(saved_->file);
}
#else
struct ScopedWriteFailure::Saved {
  rlimit old{};
  void (*oldHandler)(int) = SIG_DFL;
};

ScopedWriteFailure::ScopedWriteFailure(const std::filesystem::path&) : saved_(std::make_unique<Saved>()) {
  if (getrlimit(RLIMIT_FSIZE, &saved_->old) != 0) return;
  // A write past the size limit raises SIGXFSZ, which ends the process by default; ignored, the
  // write fails instead.
  saved_->oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved_->old;
  small.rlim_cur = 4096;
  active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

ScopedWriteFailure::~ScopedWriteFailure() {
  if (active_) setrlimit(RLIMIT_FSIZE, &saved_->old);
  std::signal(SIGXFSZ, saved_->oldHandler);
}
#endif

}  // namespace rw::test
