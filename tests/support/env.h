#pragma once
// Sets an environment variable for the lifetime of the object and restores the earlier value
// (or its absence) afterwards; the same on POSIX and Windows.

#include <cstdlib>
#include <optional>
#include <string>

namespace rw::test {

void SetEnvVar(const std::string& name, const std::optional<std::string>& value);

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    SetEnvVar(name_, value);
  }
  ~ScopedEnv() { SetEnvVar(name_, saved_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace rw::test
