#pragma once
// Makes writing a file fail while the object lives, as a full disk would: on POSIX a small file
// size limit (the write stops half way), on Windows the existing target held open without
// sharing (the final replace is refused, so it fails only writes that replace a file). Either
// way the writer must keep the earlier file and leave no temporary file behind.

#include <filesystem>
#include <memory>

namespace rw::test {

class ScopedWriteFailure {
 public:
  explicit ScopedWriteFailure(const std::filesystem::path& existingTarget);
  ~ScopedWriteFailure();
  ScopedWriteFailure(const ScopedWriteFailure&) = delete;
  ScopedWriteFailure& operator=(const ScopedWriteFailure&) = delete;
  bool active() const { return active_; }

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
  bool active_ = false;
};

}  // namespace rw::test
