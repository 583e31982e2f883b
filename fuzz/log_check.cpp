// The comparison of two logs: two fuzzed logs never break it, and a log compared with an exact
// copy of itself never shows a cheat.
#include "logs/log_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  const auto parts = fuzz::SplitTwo(fuzz::Span(data, size));
  const std::string own = fuzz::ScratchFile("own.log", parts.first);
  const std::string opponent = fuzz::ScratchFile("opponent.log", parts.second);
  fuzz::QuietUi ui;
  fuzz::FixedLocale locale;

  LogCheckState state;
  const LogCheckResult r = CheckLogs(state, own, opponent, ui, locale);
  RW_FUZZ_CHECK(r.outcome == LogCheckOutcome::Report || r.lines.empty());
  RW_FUZZ_CHECK(r.warnings >= 0 && r.errors >= 0 && r.cheats >= 0);

  const std::string copy = fuzz::ScratchFile("copy.log", parts.first);
  LogCheckState same;
  const LogCheckResult self = CheckLogs(same, own, copy, ui, locale);
  RW_FUZZ_CHECK(self.cheats == 0);
  RW_FUZZ_CHECK(self.verdict != LogCheckVerdict::AlarmCheats);
  return 0;
}
