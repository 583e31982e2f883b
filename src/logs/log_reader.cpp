#include "logs/log_reader.h"

#include <algorithm>
#include <optional>

#include "common/files.h"
#include "common/paths.h"

namespace rw {
namespace {

std::uint8_t DecodeWord(std::uint8_t low, int key) {
  return static_cast<std::uint8_t>((low - (key & 0xFF)) & 0xFF);
}

// A string field of the plain header block: the length byte, cut to the characters the field
// can hold, so a crafted length byte never reads into the next field.
std::string StringField(const std::string& block, std::uint64_t offset, std::uint64_t width) {
  const auto n =
      std::min<std::uint64_t>(static_cast<unsigned char>(block[static_cast<std::size_t>(offset)]), width - 1);
  return block.substr(static_cast<std::size_t>(offset + 1), static_cast<std::size_t>(n));
}

std::int32_t I32Field(const std::string& block, std::uint64_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) |
        static_cast<unsigned char>(block[static_cast<std::size_t>(offset) + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

Status Fail(IUi& ui, ErrorCode code, std::string message, std::int64_t offset = -1) {
  ui.Beep();
  return MakeError(code, std::move(message), offset);
}

}  // namespace

namespace {

struct DecodedTables {
  std::array<std::string, kLogTableCount> streams;
  std::array<std::uint64_t, kLogTableCount> starts{};  // file offset of each stream's first word
};

DecodedTables DecodeTables(ByteSpan file, int key, const std::array<std::int32_t, kLogTableCount>& lengths) {
  // Boundaries in 64 bits: a stored length may be anything from -2^31 to 2^31 - 1.
  std::array<std::int64_t, kLogTableCount> bounds{};
  bounds[0] = static_cast<std::int64_t>(kLogTablesOffset);
  for (int k = 1; k < kLogTableCount; ++k) {
    bounds[static_cast<std::size_t>(k)] =
        bounds[static_cast<std::size_t>(k - 1)] +
        static_cast<std::int64_t>(lengths[static_cast<std::size_t>(k - 1)]) - 2;
  }

  DecodedTables out;
  const std::uint64_t size = file.size();
  const std::uint64_t end = size - (size - kLogTablesOffset) % 2;  // the last whole word's end
  // Whole runs of words between boundaries at a time. Stream k+1 starts at the word whose
  // offset equals bounds[k+1]; a boundary that no later word offset meets (odd, behind, or on
  // the word that started stream k: one switch per word) ends the switching.
  std::size_t k = 0;
  std::uint64_t o = kLogTablesOffset;
  while (o < end) {
    std::uint64_t runEnd = end;
    const bool next = k + 1 < static_cast<std::size_t>(kLogTableCount) &&
                      bounds[k + 1] > static_cast<std::int64_t>(o) &&
                      (static_cast<std::uint64_t>(bounds[k + 1]) - o) % 2 == 0;
    if (next) runEnd = std::min<std::uint64_t>(end, static_cast<std::uint64_t>(bounds[k + 1]));
    std::string& stream = out.streams[k];
    stream.reserve(stream.size() + static_cast<std::size_t>((runEnd - o) / 2));
    for (; o < runEnd; o += 2)
      stream += static_cast<char>(DecodeWord(file[static_cast<std::size_t>(o)], key));
    if (!next || o != static_cast<std::uint64_t>(bounds[k + 1])) break;
    ++k;
    out.starts[k] = o;
  }
  for (std::size_t j = k + 1; j < out.starts.size(); ++j) out.starts[j] = o;
  for (; o < end; o += 2)
    out.streams[k] += static_cast<char>(DecodeWord(file[static_cast<std::size_t>(o)], key));
  out.starts[0] = kLogTablesOffset;
  return out;
}

// The fields of the plain header block.
struct HeaderFields {
  std::string user, homeAbbr, awayAbbr, logName;
  std::array<std::int32_t, kLogTableCount> lengths{};
};

// The header block decoded with `key` (the word's high byte carries nothing), and its fields.
// The file holds the whole block.
HeaderFields DecodeHeaderBlock(const Bytes& file, int key) {
  std::string block(static_cast<std::size_t>(kLogHeaderBlockSize), '\0');
  for (std::uint64_t i = 0; i < kLogHeaderBlockSize; ++i) {
    block[static_cast<std::size_t>(i)] =
        static_cast<char>(DecodeWord(file[static_cast<std::size_t>(kLogHeaderOffset + 2 * i)], key));
  }
  HeaderFields f;
  f.user = StringField(block, kLogUserField, kLogUserWidth);
  f.homeAbbr = StringField(block, kLogHomeAbbrField, kLogAbbrWidth);
  f.awayAbbr = StringField(block, kLogAwayAbbrField, kLogAbbrWidth);
  f.logName = StringField(block, kLogNameField, kLogNameWidth);
  for (std::size_t k = 0; k < f.lengths.size(); ++k) f.lengths[k] = I32Field(block, kLogLengthsField + 4 * k);
  return f;
}

// Each table from its own stream; the first rejected stream ends the load, and its error names
// the table and where its failing line starts in the file.
std::optional<Error> LoadTables(const LogTables& tables, DecodedTables& decoded, const std::string& path) {
  for (std::size_t k = 0; k < tables.size(); ++k) {
    CellStream s{std::move(decoded.streams[k]), 0};
    if (Status st = tables[k]->LoadCells(s); !st) {
      // Each plain byte is one word.
      const std::int64_t at =
          st.error().offset < 0 ? -1 : static_cast<std::int64_t>(decoded.starts[k]) + 2 * st.error().offset;
      return MakeError(
          st.error().code,
          "Table " + std::to_string(k + 1) + " of the log \"" + path + "\": " + st.error().message, at);
    }
  }
  return std::nullopt;
}

// A writer's log ends exactly where its stored lengths say. A log cut short (or with bytes
// added) still loads as far as its bytes go, but it is damaged: say so rather than let the
// comparison present the missing records as a cheat. The size tells the cause better than the
// broken line a cut leaves behind.
Status CheckDeclaredSize(const std::array<std::int32_t, kLogTableCount>& lengths, std::uint64_t size,
                         const std::string& path) {
  std::int64_t expected = static_cast<std::int64_t>(kLogTablesOffset);
  for (const std::int32_t l : lengths) expected += static_cast<std::int64_t>(l) - 2;
  const auto actual = static_cast<std::int64_t>(size);
  if (actual < expected) {
    return MakeError(ErrorCode::Truncated,
                     "The log \"" + path + "\" is cut short: its header announces " +
                         std::to_string(expected) + " bytes, the file has " + std::to_string(actual) + ".",
                     actual);
  }
  if (actual > expected) {
    return MakeError(ErrorCode::Invalid,
                     "The log \"" + path + "\" has " + std::to_string(actual - expected) +
                         " bytes more than its header announces.",
                     expected);
  }
  return Status::Ok();
}

}  // namespace

std::array<std::string, kLogTableCount> DecodeLogTables(
    ByteSpan file, int key, const std::array<std::int32_t, kLogTableCount>& lengths) {
  return DecodeTables(file, key, lengths).streams;
}

Status EnCoding(LogCaller caller, const std::string& path, const LogTables& tables, TLogHeader& header,
                ILogDisplay* display, IUi& ui, std::int32_t expectedVersion,
                std::array<std::string, kLogTableCount>* streamsOut) {
  // 1. Whatever happens next, no table keeps anything of an earlier log.
  for (TCellTable* t : tables) {
    t->RowCount(2);
    t->ColCount(1);
  }
  for (TCellTable* t : tables) t->ClearCells();

  // 2-3. The file and its version.
  auto file = ReadWholeFile(path);
  if (!file) {
    ui.Beep();
    return file.error();
  }
  const ByteReader in(*file);
  const auto version = in.I32LeAt(kLogVersionOffset);
  if (!version) return Fail(ui, ErrorCode::Truncated, "The log \"" + path + "\" has no version.", 0);
  if (*version != expectedVersion) {
    ui.ShowMessage(kWrongLogVersionText, "Warning!", MessageIcon::Warning);
    return MakeError(ErrorCode::Invalid,
                     "The log \"" + path + "\" has version " + std::to_string(*version) + ", not " +
                         std::to_string(expectedVersion) + ".",
                     0);
  }

  // 4. The key from exactly the two stored date-times.
  const auto writtenAt = in.F64LeAt(kLogWrittenAtOffset);
  const auto gameEndAt = in.F64LeAt(kLogGameEndAtOffset);
  if (!writtenAt || !gameEndAt) {
    return Fail(ui, ErrorCode::Truncated, "The log \"" + path + "\" ends inside its date-times.",
                static_cast<std::int64_t>(in.size()));
  }
  const int key = LogKey(*writtenAt, *gameEndAt);

  // 5-6. The header block and its fields.
  if (in.size() < kLogTablesOffset) {
    return Fail(ui, ErrorCode::Truncated, "The log \"" + path + "\" ends inside its header.",
                static_cast<std::int64_t>(in.size()));
  }
  const HeaderFields fields = DecodeHeaderBlock(*file, key);
  const auto& lengths = fields.lengths;

  // 7-8. The label and the header record, Version last.
  if (caller != LogCaller::LogCheckWindow && display) {
    display->SetLogLabel("Log from " + fields.user + ": " + FileNameOf(path));
  }
  header.LogName = fields.logName;
  header.User = fields.user;
  header.HomeAbbr = fields.homeAbbr;
  header.AwayAbbr = fields.awayAbbr;
  header.WrittenAt = *writtenAt;
  header.GameEndAt = *gameEndAt;
  header.Version = *version;

  // 9-10. The tables' streams.
  if ((in.size() - kLogTablesOffset) % 2 != 0) {
    return Fail(ui, ErrorCode::Truncated, "The log \"" + path + "\" ends inside a word.",
                static_cast<std::int64_t>(in.size() - 1));
  }
  auto decoded = DecodeTables(*file, key, lengths);
  if (streamsOut) *streamsOut = decoded.streams;

  // 11. Each table from its own stream; the first rejected stream ends the load.
  const std::optional<Error> tableError = LoadTables(tables, decoded, path);
  if (Status st = CheckDeclaredSize(lengths, in.size(), path); !st) {
    ui.Beep();
    return st;
  }
  if (tableError) return Fail(ui, tableError->code, tableError->message, tableError->offset);
  return Status::Ok();
}

Status LoadLogCommand(const LogTables& tables, ILogDisplay& display, const std::string& path, IUi& ui,
                      TLogHeader* header) {
  TLogHeader unused;
  const Status loaded =
      EnCoding(LogCaller::MainWindow, path, tables, header ? *header : unused, &display, ui);
  for (std::size_t k = 0; k < tables.size(); ++k) display.TableChanged(k);
  // The three steps below run even after a failed load, exactly as far as they can: a load
  // that left the roster table with fewer than 4 columns stops them at the first.
  if (Status st = tables[0]->ColWidths(3, -1); !st) return loaded ? st : loaded;
  display.TableChanged(0);
  display.SetCurrentLog(" " + path);
  display.EnableMail();
  return loaded;
}

}  // namespace rw
