/*
 * The fake locale's date text, and a temporary folder made under a fresh random name and removed
 * afterwards.
 */
#include "support/fakes.h"

#include <cstdio>
#include <random>

namespace rw::test {

std::string FakeLocale::FormatDateTime(const LocalDateTime& t) {
  return PlainDateTimeText(t, false);
}

TempDir::TempDir() {
  std::random_device rd;
  // A taken name makes create_directory fail, so another random name is tried, up to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("rw-test-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace rw::test
