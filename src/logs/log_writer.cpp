/*
 * Turns a game's header values and five cell streams into log bytes, and writes them under a name
 * that no existing file holds. BuildLogBytes lays out the version and two OLE dates, then the
 * encoded header block (four length-prefixed string fields and five 32-bit lengths), then the
 * encoded streams. SaveLog fills LogContents from the tables, runtime values and clock. It then
 * tries the plain name and its numbered forms until WriteNewFileAtomic creates one.
 */
#include "logs/log_writer.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "common/files.h"
#include "common/paths.h"

namespace rw {
namespace {

// Each byte of `plain` is read as 0-255, shifted by `key` and written as one 16-bit little-endian
// word, so the output is twice the input's length: 'A' (65) with key 3 gives the bytes 0x44 0x00.
void PutEncoded(ByteWriter& out, std::string_view plain, int key) {
  for (char ch : plain) out.U16Le(static_cast<std::uint16_t>(static_cast<unsigned char>(ch) + key));
}

// A length byte, the characters (cut to width - 1), zero bytes up to the width.
void PutStringField(std::string& block, const std::string& text, std::uint64_t width) {
  // Only width - 1 characters fit beside the length byte: with a width of 65, a 70-character user
  // name keeps 64 and the field still takes 65 bytes.
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(width - 1));
  block += static_cast<char>(n);
  block.append(text, 0, n);
  block.append(static_cast<std::size_t>(width - 1) - n, '\0');
}

void PutI32(std::string& block, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // The least significant byte comes first; a negative value goes in as its two's-complement bit
  // pattern.
  for (int i = 0; i < 4; ++i) block += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

Result<Bytes> BuildLogBytes(const LogContents& c) {
  std::array<std::int32_t, kLogTableCount> lengths{};
  for (int k = 0; k < kLogTableCount; ++k) {
    const std::uint64_t n = c.Streams[static_cast<std::size_t>(k)].size();
    // A length field holds twice the stream's whole size, so a stream of 1073741824 bytes or more
    // cannot be stored, and the build fails before anything is encoded.
    if (2 * n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return MakeError(ErrorCode::TooLarge, "Table " + std::to_string(k + 1) + " is too large for a log (" +
                                                std::to_string(n) + " bytes).");
    }
    lengths[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(2 * n);
  }

  std::string block;
  block.reserve(kLogHeaderBlockSize);
  PutStringField(block, c.User, kLogUserWidth);
  PutStringField(block, c.HomeAbbr, kLogAbbrWidth);
  PutStringField(block, c.AwayAbbr, kLogAbbrWidth);
  PutStringField(block, c.LogName, kLogNameWidth);
  // The five lengths sit inside the header block, so they are encoded with the same key as the
  // text fields.
  for (std::int32_t len : lengths) PutI32(block, len);

  const int key = LogKey(c.WrittenAt, c.GameEndAt);
  ByteWriter out;
  std::uint64_t total = kLogTablesOffset;
  // This is the exact output size: 1726 bytes of fixed part (4 + 8 + 8 + 2 × 853), then two bytes
  // for each stored stream byte; an empty stream stores nothing.
  for (const auto& s : c.Streams) total += s.empty() ? 0 : 2 * (s.size() - 1);
  out.bytes().reserve(static_cast<std::size_t>(total));

  out.I32Le(c.Version);
  out.F64Le(c.WrittenAt);
  out.F64Le(c.GameEndAt);
  PutEncoded(out, block, key);
  for (const auto& s : c.Streams) {
    if (!s.empty()) PutEncoded(out, std::string_view(s).substr(0, s.size() - 1), key);
  }
  return out.Take();
}

std::string LogFileName(const std::string& user, const std::string& homeAbbr, const std::string& awayAbbr,
                        const LocalDateTime& at) {
  return SafeFileName(user + "__" + homeAbbr + "-" + awayAbbr + "__" + FileTimeStamp(at) + ".log");
}

Result<std::string> SaveLog(const LogTables& tables, ILogDisplay& display, const RuntimeValues& rt,
                            IClock& clock) {
  display.EnableMail();
  const std::string name = LogFileName(rt.UserName, rt.HomeTeamAbbr, rt.AwayTeamAbbr, clock.Now());

  LogContents c;
  for (std::size_t k = 0; k < tables.size(); ++k) tables[k]->SaveCells(c.Streams[k]);

  display.SetLogLabel("Log: " + name);

  c.User = rt.UserName;
  c.HomeAbbr = rt.HomeTeamAbbr;
  c.AwayAbbr = rt.AwayTeamAbbr;
  c.WrittenAt = ToOleDate(clock.Now());
  c.GameEndAt = ToOleDate(rt.GameEndTime);
  c.Version = rt.LogFormatVersion;

  // A log is never replaced: when its name is taken (two games ending in one second, the hour
  // that repeats when summer time ends), it gets the first free numbered name, which its header
  // then carries, so the name check still passes.
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    // The bytes are rebuilt on each try because the header block carries LogName.
    c.LogName = n == 1 ? name : NumberedFileName(name, n);
    auto bytes = BuildLogBytes(c);
    if (!bytes) return bytes.error();
    // The header keeps the name in the code page; the host may want it in its own form (UTF-8).
    const std::string path = JoinSystemPath(rt.LogFolder, rt.Text.HostFileName(c.LogName));
    auto written = WriteNewFileAtomic(path, *bytes);
    if (!written) return written.error();
    // A false result means a file of that name already exists, so the next numbered name is tried.
    if (!*written) continue;
    // The label already shows the plain name from before the loop; it is rewritten only when a
    // numbered name was used.
    if (n > 1) display.SetLogLabel("Log: " + c.LogName);
    display.SetCurrentLog(" " + c.LogName);
    return c.LogName;
  }
  // The message gives the path of the plain name, not of the last numbered form tried.
  return MakeError(ErrorCode::Io, "Cannot create file \"" +
                                      JoinSystemPath(rt.LogFolder, rt.Text.HostFileName(name)) +
                                      "\". The name and its numbered forms up to " +
                                      std::to_string(kMaxNumberedNames) + " are all taken.");
}

}  // namespace rw
