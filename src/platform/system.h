#pragma once
// Platform services that have one portable implementation.

#include <ostream>
#include <string>

#include "common/outside.h"

namespace rw {

// The machine's local time, from the C++ clock and the C library's time zone.
class SystemClock : public IClock {
 public:
  LocalDateTime Now() override;
};

// Dates as dd.mm.yyyy and times as hh:mm:ss, "." as decimal separator: the formats of the
// CLI's reports and of hosts without a user locale the program can ask.
class PlainLocale : public ILocale {
 public:
  char DecimalSeparator() override { return '.'; }
  std::string FormatDateTime(const LocalDateTime& t) override;
};

// The shell's "open" where there is no desktop shell: prints "open " and the target as a line.
class PrintingShell : public IShell {
 public:
  explicit PrintingShell(std::ostream* out) : out_(out) {}
  explicit PrintingShell(std::ostream& out) : out_(&out) {}
  bool Open(const std::string& target) override;

 private:
  std::ostream* out_;
};

}  // namespace rw
