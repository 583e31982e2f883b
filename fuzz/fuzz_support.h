#pragma once
// Helpers shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput; with clang's
// -fsanitize=fuzzer it becomes a libFuzzer binary, otherwise replay_main.cpp feeds it every file
// of its corpus as an ordinary test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/datetime.h"
#include "common/outside.h"

namespace rw::fuzz {

// A property that must hold; a violation stops the process so that libFuzzer keeps the input.
[[noreturn]] inline void Violated(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

#define RW_FUZZ_CHECK(cond) ((cond) ? static_cast<void>(0) : ::rw::fuzz::Violated(#cond, __FILE__, __LINE__))

inline ByteSpan Span(const std::uint8_t* data, std::size_t size) {
  return ByteSpan(data, size);
}

// A folder of this process for the readers that take a path; removed at exit.
const std::string& ScratchFolder();
// Writes `bytes` as the file `name` in the scratch folder and returns its path.
std::string ScratchFile(const std::string& name, ByteSpan bytes);
std::string ReadScratch(const std::string& path);

// Splits the input into two parts: the first four bytes (little-endian) give the length of the
// first part, the rest follows. Short inputs give two empty parts.
struct TwoParts {
  ByteSpan first, second;
};
TwoParts SplitTwo(ByteSpan data);

// Message boxes and the beep do nothing; the locale is fixed.
class QuietUi : public IUi {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override { ++messages; }
  void Beep() override { ++beeps; }
  void ShowPleaseWait() override {}
  void HidePleaseWait() override {}
  int messages = 0, beeps = 0;
};

class FixedLocale : public ILocale {
 public:
  char DecimalSeparator() override { return '.'; }
  std::string FormatDateTime(const LocalDateTime& t) override;
};

}  // namespace rw::fuzz
