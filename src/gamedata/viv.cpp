/*
 * Reads and writes BIGF archives held whole in memory. ParseVivDirectory turns the header and
 * directory into entries, and FindVivEntry picks one of them by name. ExtractVivMember runs both,
 * bounds-checks the member's span and optionally RefPack-decompresses it. WriteViv builds a whole
 * archive from members, compressing those marked for it, and ExportFile adds a size cap and an
 * atomic file write.
 */
#include "gamedata/viv.h"

#include "common/ascii.h"
#include "common/files.h"
#include "gamedata/refpack.h"

namespace rw {
namespace {

constexpr std::uint64_t kHeaderSize = 16;
constexpr std::uint64_t kMinEntrySize = 9;  // offset, size, at least the NUL of the name
// The first member's data and each later member's data start at a multiple of this.
constexpr std::uint64_t kAlignment = 128;

}  // namespace

Result<std::vector<VivEntry>> ParseVivDirectory(ByteSpan archive) {
  const ByteReader in(archive);
  if (archive.size() < kHeaderSize)
    return MakeError(ErrorCode::Truncated, "VIV archive: shorter than its header", 0);
  const std::string magic = ToString(*in.SpanAt(0, 4));
  if (magic != "BIGF" && magic != "BIG4" && magic != "BIGH") {
    return MakeError(ErrorCode::Invalid, "VIV archive: unknown magic", 0);
  }
  const std::uint64_t count = *in.U32BeAt(8);
  // The count is bounded before the reserve because every entry needs at least 9 bytes: a
  // 1,000-byte archive holds at most (1000 - 16) / 9 = 109 entries, so a larger count from a
  // damaged header is refused instead of driving a huge allocation.
  if (count > (archive.size() - kHeaderSize) / kMinEntrySize) {
    return MakeError(ErrorCode::Truncated, "VIV archive: directory longer than the archive", 8);
  }
  std::vector<VivEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::uint64_t pos = kHeaderSize;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto offset = in.U32BeAt(pos), size = in.U32BeAt(pos + 4);
    // Either read running past the archive's end means the directory was cut inside an entry's
    // fixed 8 bytes.
    if (!offset || !size)
      return MakeError(ErrorCode::Truncated, "VIV archive: directory cut", static_cast<std::int64_t>(pos));
    pos += 8;
    // Scans for the name's NUL and fails if the archive ends first, so a name is never read past
    // the data.
    std::uint64_t nameEnd = pos;
    while (nameEnd < archive.size() && archive[static_cast<std::size_t>(nameEnd)] != 0) ++nameEnd;
    if (nameEnd >= archive.size()) {
      return MakeError(ErrorCode::Truncated, "VIV archive: entry name without end",
                       static_cast<std::int64_t>(pos));
    }
    entries.push_back({ToString(*in.SpanAt(pos, nameEnd - pos)), *offset, *size});
    pos = nameEnd + 1;
  }
  return entries;
}

const VivEntry* FindVivEntry(const std::vector<VivEntry>& entries, std::string_view name) {
  for (const VivEntry& e : entries) {
    if (e.name == name) return &e;
  }
  // This pass runs only when there is no exact match, so an exact name wins over an earlier entry
  // that differs only in case.
  for (const VivEntry& e : entries) {
    if (EqualsIgnoringAsciiCase(e.name, name)) return &e;
  }
  return nullptr;
}

Result<Bytes> ExtractVivMember(ByteSpan archive, std::string_view name, bool decompress,
                               std::uint64_t maxOutput) {
  auto entries = ParseVivDirectory(archive);
  if (!entries) return entries.error();
  const VivEntry* e = FindVivEntry(*entries, name);
  if (!e) return MakeError(ErrorCode::NotFound, "VIV archive: no member \"" + std::string(name) + "\"");
  const auto data = ByteReader(archive).SpanAt(e->offset, e->size);
  if (!data) {
    return MakeError(ErrorCode::Truncated, "VIV archive: member \"" + e->name + "\" lies outside the archive",
                     e->offset);
  }
  // A member without a RefPack header is returned as stored even when decompression is asked for.
  if (decompress && IsRefPack(*data)) return RefPackDecompress(*data, maxOutput);
  return Bytes(data->begin(), data->end());
}

Result<Bytes> WriteViv(const std::vector<VivMember>& members) {
  std::vector<Bytes> stored;
  stored.reserve(members.size());
  std::uint64_t dirEnd = kHeaderSize;
  for (const VivMember& m : members) {
    if (m.name.find('\0') != std::string::npos)
      return MakeError(ErrorCode::Usage, "VIV archive: name with a NUL byte");
    // Each directory entry takes 8 bytes of offset and size plus the name and its NUL, so one
    // member named "a" gives 16 + 8 + 1 + 1 = 26.
    dirEnd += 8 + m.name.size() + 1;
    if (m.compress) {
      auto packed = RefPackCompress(m.data);
      if (!packed) return packed.error();
      stored.push_back(std::move(*packed));
    } else {
      stored.push_back(m.data);
    }
  }
  // Data starts after the directory rounded up to 128, so 26 becomes 128. A 300-byte member then
  // ends at 428, which is rounded to 512 only if another member follows, so the last member gets
  // no padding.
  std::uint64_t total = (dirEnd + kAlignment - 1) / kAlignment * kAlignment;
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    offsets.push_back(total);
    total += stored[i].size();
    if (i + 1 < stored.size()) total = (total + kAlignment - 1) / kAlignment * kAlignment;
  }
  // The check comes after the layout because the offsets and the total are written as 32-bit
  // fields.
  if (total > 0xFFFFFFFFull) return MakeError(ErrorCode::TooLarge, "VIV archive: 4 GiB or more");
  ByteWriter w;
  w.Append(std::string_view("BIGF"));
  w.U32Le(static_cast<std::uint32_t>(total));
  w.U32Be(static_cast<std::uint32_t>(members.size()));
  w.U32Be(static_cast<std::uint32_t>(dirEnd));
  for (std::size_t i = 0; i < members.size(); ++i) {
    w.U32Be(static_cast<std::uint32_t>(offsets[i]));
    w.U32Be(static_cast<std::uint32_t>(stored[i].size()));
    w.Append(std::string_view(members[i].name));
    w.U8(0);
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    w.Fill(static_cast<std::size_t>(offsets[i] - w.size()));
    w.Append(stored[i]);
  }
  return w.Take();
}

Status ExportFile(const std::string& archivePath, const std::string& memberName, const std::string& destPath,
                  int mode, std::uint64_t maxMemberSize) {
  auto archive = ReadWholeFile(archivePath);
  if (!archive) return archive.error();
  auto member = ExtractVivMember(*archive, memberName, mode != 0, maxMemberSize);
  // The cap also covers a member returned as stored, whose size ExtractVivMember does not limit.
  if (member && member->size() > maxMemberSize) {
    member = MakeError(ErrorCode::TooLarge, "VIV archive: member \"" + memberName + "\" of " +
                                                std::to_string(member->size()) + " bytes is larger than " +
                                                std::to_string(maxMemberSize));
  }
  if (!member) {
    Error e = member.error();
    e.message = "\"" + archivePath + "\": " + e.message;
    return e;
  }
  return WriteFileAtomic(destPath, *member);
}

}  // namespace rw
