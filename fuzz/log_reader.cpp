// The log reader: a log that loads whole re-encodes to a log that loads to the same header and
// tables, and encoding that again gives the same bytes.
#include <array>
#include <cstring>

#include "fuzz_support.h"
#include "logs/log_reader.h"
#include "logs/log_writer.h"

namespace {

using namespace rw;

// The outcome of one load: the status plus the header and one table per log slot, which the reader
// fills in place.
struct Loaded {
  Status status;
  TLogHeader header;
  std::array<TCellTable, kLogTableCount> tables;
};

Loaded Load(const std::string& path, fuzz::QuietUi& ui) {
  Loaded out;
  LogTables targets{};
  // Each target points at the matching table of out, and EnCoding fills those tables during the
  // call.
  for (std::size_t k = 0; k < targets.size(); ++k) targets[k] = &out.tables[k];
  out.status = EnCoding(LogCaller::LogCheckWindow, path, targets, out.header, nullptr, ui);
  return out;
}

// Compares raw bits, so a NaN time still matches itself even though == would say otherwise, while
// 0.0 and -0.0 count as different.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

LogContents Contents(const Loaded& l) {
  LogContents c;
  c.Version = l.header.Version;
  c.WrittenAt = l.header.WrittenAt;
  c.GameEndAt = l.header.GameEndAt;
  c.User = l.header.User;
  c.HomeAbbr = l.header.HomeAbbr;
  c.AwayAbbr = l.header.AwayAbbr;
  c.LogName = l.header.LogName;
  // Each table goes back as its own saved cell stream, so the rebuilt log carries exactly what the
  // reader loaded.
  for (std::size_t k = 0; k < l.tables.size(); ++k) c.Streams[k] = l.tables[k].SaveCells();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietUi ui;
  const Loaded first = Load(fuzz::ScratchFile("fuzzed.log", fuzz::Span(data, size)), ui);
  // Only logs the reader accepts are round-tripped; a rejected input has nothing to check here.
  if (!first.status) return 0;

  const auto bytes = BuildLogBytes(Contents(first));
  RW_FUZZ_CHECK(bytes.ok());
  const Loaded second = Load(fuzz::ScratchFile("again.log", *bytes), ui);
  RW_FUZZ_CHECK(second.status.ok());
  RW_FUZZ_CHECK(second.header.Version == first.header.Version);
  RW_FUZZ_CHECK(SameBits(second.header.WrittenAt, first.header.WrittenAt));
  RW_FUZZ_CHECK(SameBits(second.header.GameEndAt, first.header.GameEndAt));
  RW_FUZZ_CHECK(second.header.User == first.header.User);
  RW_FUZZ_CHECK(second.header.HomeAbbr == first.header.HomeAbbr);
  RW_FUZZ_CHECK(second.header.AwayAbbr == first.header.AwayAbbr);
  RW_FUZZ_CHECK(second.header.LogName == first.header.LogName);
  RW_FUZZ_CHECK(second.tables == first.tables);
  const auto again = BuildLogBytes(Contents(second));
  // Equal bytes from the second encoding show the writer is stable once its contents have passed
  // through the reader.
  RW_FUZZ_CHECK(again.ok() && *again == *bytes);
  return 0;
}
