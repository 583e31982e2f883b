/*
 * Implements the portable clock, the plain locale's date text and the printing shell. Local time
 * comes from each platform's thread-safe localtime variant.
 */
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/system.h"

namespace rw {

LocalDateTime SystemClock::Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // Milliseconds within the current second; a negative remainder, before the epoch, is shifted
  // into 0 to 999 below.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &secs);
#else
  localtime_r(&secs, &tm);
#endif
  return LocalDateTime{tm.tm_year + 1900,
                       tm.tm_mon + 1,
                       tm.tm_mday,
                       tm.tm_hour,
                       tm.tm_min,
                       tm.tm_sec,
                       static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

std::string PlainLocale::FormatDateTime(const LocalDateTime& t) {
  return PlainDateTimeText(t);
}

bool PrintingShell::Open(const std::string& target) {
  if (out_) *out_ << "open " << target << "\n";
  // Reports success even when there is no stream to print to.
  return true;
}

}  // namespace rw
