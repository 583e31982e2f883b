#pragma once
// Platform services that have one portable implementation.

#include <ostream>
#include <string>

#include "common/outside.h"
#include "platform/host.h"

namespace rw {

// The machine's local time, from the C++ clock and the C library's time zone.
class SystemClock : public IClock {
 public:
  LocalDateTime Now() override;
};

// Dates as dd.mm.yyyy and times as hh:mm:ss: the formats of the CLI's reports and of hosts
// without a user locale the program can ask. The decimal separator is "." unless the host knows
// the user's (a Wine prefix's, when the tool follows a game there).
class PlainLocale : public ILocale {
 public:
  explicit PlainLocale(char decimalSeparator = '.') : decimal_(decimalSeparator) {}
  char DecimalSeparator() override { return decimal_; }
  std::string FormatDateTime(const LocalDateTime& t) override;

 private:
  char decimal_;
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

// The host of a stand-in game (HostOptions::realGame false), the same on every platform: no game
// link, the program's own settings store (reporting options.documentsFolder when given), the
// plain locale, the printing shell and the system clock. `programFolder` is the platform's,
// with its trailing separator.
Host MakeStandInHost(const HostOptions& options, std::string programFolder);

// Where a warning goes when options.errors is nullptr: nowhere.
std::ostream& ErrorsOrNowhere(const HostOptions& options);

}  // namespace rw
