// The comparison of two logs: two fuzzed logs never break it, a log compared with an exact copy
// of itself never shows a cheat, the differences it keeps stay within their bounds and are the
// texts of the loaded tables, and no text it shows on a terminal keeps a control character.
#include "logs/log_check.h"
#include "common/terminal_text.h"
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
  std::size_t kept = 0;
  for (const ColumnDifference& d : r.differences) {
    RW_FUZZ_CHECK(d.rows.size() <= kMaxDifferingRows);
    kept += d.rows.size();
    for (const CellDifference& c : d.rows) {
      const auto t = static_cast<std::size_t>(d.table);
      RW_FUZZ_CHECK(c.own == r.ownTables[t]->CellView(d.column, c.row));
      RW_FUZZ_CHECK(c.opponent == r.opponentTables[t]->CellView(d.column, c.row));
      RW_FUZZ_CHECK(c.own != c.opponent);
      for (const std::string& shown : {TerminalSafe(c.own), TerminalSafe(r.Identity(d, c))}) {
        for (char ch : shown) RW_FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
      }
    }
  }
  RW_FUZZ_CHECK(kept <= kMaxDifferingRecords);

  const std::string copy = fuzz::ScratchFile("copy.log", parts.first);
  LogCheckState same;
  const LogCheckResult self = CheckLogs(same, own, copy, ui, locale);
  RW_FUZZ_CHECK(self.cheats == 0);
  RW_FUZZ_CHECK(self.verdict != LogCheckVerdict::AlarmCheats);
  return 0;
}
