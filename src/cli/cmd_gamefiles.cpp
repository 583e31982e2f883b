// Looking inside the game's files: its databases (tdb), its archive (viv) and the roster read
// of a game's end on given files (roster). For players whose roster stays empty, for modders
// and for bug reports.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>

#include "cli/aligned_table.h"
#include "cli/app.h"
#include "cli/commands.h"
#include "cli/text.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/registry_keys.h"
#include "common/terminal_text.h"
#include "gamedata/refpack.h"
#include "gamedata/roster_reader.h"
#include "gamedata/tdb.h"
#include "gamedata/viv.h"
#include "platform/host.h"
#include "platform/system.h"
#include "shell/registry.h"

namespace rw::cli {
namespace {

// ---- Output helpers --------------------------------------------------------------------

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      static const char* const kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, std::int64_t v) {
  // 24 bytes hold any int64 in decimal, since the longest, -9223372036854775808, is 20 characters.
  // to_chars writes no terminator, so the text ends at r.ptr.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Writes two lowercase digits per byte, high nibble first: bytes 0x1A, 0x05 give 1a05, and an
// empty span gives an empty string.
std::string Hex(ByteSpan bytes) {
  static const char* const kHex = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
  return s;
}

// A text for an aligned terminal table: control characters would move the cursor or break
// the rows, so they show as escapes.
std::string TerminalCell(const std::string& utf8) {
  return TerminalSafe(utf8);
}

// ---- tdb -------------------------------------------------------------------------------

// A field's value as the dump shows it: numbers as the integer call returns them, texts as
// UTF-8 (a text that cannot be read is empty and its reason goes to `problems`), binary as hex;
// nullopt for a type the format does not define.
struct FieldValue {
  // Set for signed, unsigned and float fields, whose value is then in `number`; otherwise the
  // value is in `text`, as UTF-8 or hex.
  bool isNumber = false;
  // Set for any field type ValueOf does not handle; the JSON dump writes null for it and the text
  // dump a dash.
  bool isNull = false;
  std::int64_t number = 0;
  std::string text;
};

FieldValue ValueOf(const TdbDatabase& db, const TdbTable& t, const TdbField& f, std::uint32_t r,
                   const TextEncoding& enc, std::string& problem) {
  FieldValue v;
  switch (f.type) {
    case kTdbSigned:
    case kTdbUnsigned:
    case kTdbFloat: {
      const auto n = GetInteger(db, t, f, r);
      v.isNumber = true;
      // Float fields go through the same integer read, so their raw bits show as an integer. Only
      // the low 32 bits are kept, read as signed: a raw 4294967295 shows as -1, and a failed read
      // shows as 0.
      v.number =
          n ? static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n))) : 0;
      return v;
    }
    case kTdbString:
    case kTdbVarText8:
    case kTdbVarText16: {
      auto text = GetText(db, t, f, r);
      // A text that cannot be read leaves `text` empty and passes the error's message back in
      // `problem`.
      if (text) {
        v.text = enc.ToUtf8(*text);
      } else {
        problem = text.error().message;
      }
      return v;
    }
    case kTdbBinary: {
      // A record that cannot be had gives an empty hex text, not null.
      const auto rec = t.Record(r);
      if (!rec) return v;
      // A byte-aligned field is one contiguous span: offset 16 with width 32 bits takes bytes 2 to
      // 5. A span beyond the record leaves the text empty.
      if (f.bitOffset % 8 == 0 && f.bitWidth % 8 == 0) {
        if (const auto bytes = ByteReader(*rec).SpanAt(f.bitOffset / 8, f.bitWidth / 8)) v.text = Hex(*bytes);
      } else {
        Bytes bytes;
        // Otherwise the bits are read eight at a time, with a shorter last chunk when the width is
        // not a multiple of 8: a width of 12 reads 8 bits and then 4, giving two bytes. A failed
        // read stops with the bytes gathered so far.
        for (std::uint32_t at = 0; at < f.bitWidth; at += 8) {
          const auto b =
              ReadBits(*rec, db.endian, f.bitOffset + at, std::min<std::uint32_t>(8, f.bitWidth - at));
          if (!b) break;
          bytes.push_back(static_cast<std::uint8_t>(*b));
        }
        v.text = Hex(bytes);
      }
      return v;
    }
    default:
      v.isNull = true;
      return v;
  }
}

// With no names, every table is chosen. Otherwise tables come in the database's order, not the
// order given, each at most once however often it is named. Names without a table are joined into
// `missing` with commas: names B and X over tables A and B choose B and set missing to X.
std::vector<const TdbTable*> ChosenTables(const TdbDatabase& db, const std::vector<std::string>& names,
                                          std::string& missing) {
  std::vector<const TdbTable*> chosen;
  if (names.empty()) {
    for (const TdbTable& t : db.tables) chosen.push_back(&t);
    return chosen;
  }
  for (const TdbTable& t : db.tables) {
    if (std::find(names.begin(), names.end(), t.name) != names.end()) chosen.push_back(&t);
  }
  for (const std::string& n : names) {
    if (!db.FindTable(n)) missing += (missing.empty() ? "" : ", ") + n;
  }
  return chosen;
}

std::string ShownName(const std::string& name) {
  // Cuts the name at its first NUL, keeping a name without one whole, then makes it safe for the
  // terminal: TEAM followed by NUL padding shows as TEAM.
  return TerminalCell(name.substr(0, name.find('\0')));
}

// Problems the dump meets, said on stderr after it: a broken free list per table, and a text that
// cannot be read once per table and field (a damaged heap would otherwise repeat itself per record).
struct DumpProblems {
  // Holds the free-list lines that RunTdb adds first, then the text lines, in the order they are
  // printed.
  std::vector<std::string> lines;

  void NoteText(const TdbTable& t, const TdbField& f, std::uint32_t r, const std::string& why) {
    const std::string head = "table " + ShownName(t.name) + " field " + ShownName(f.name) + ": ";
    for (const std::string& p : lines) {
      // This is a starts-with test. Once a line for this table and field exists, later failing
      // records add nothing, so only the first failing record is named. Free-list lines have a
      // colon right after the table name rather than " field ", so they never match.
      if (p.rfind(head, 0) == 0) return;
    }
    lines.push_back(head + "the text of record " + std::to_string(r) + " cannot be read (" + why +
                    "); such texts show empty");
  }
};

// A record's field as the dump shows it, with a text's problem noted.
FieldValue DumpValue(const TdbDatabase& db, const TdbTable& t, const TdbField& f, std::uint32_t r,
                     const TextEncoding& enc, DumpProblems& problems) {
  std::string why;
  // `why` stays empty unless the text read failed, so only failures are noted.
  FieldValue v = ValueOf(db, t, f, r, enc, why);
  if (!why.empty()) problems.NoteText(t, f, r, why);
  return v;
}

// One table as a JSON object: name, capacity, count, deleted slots, fields and live records.
void AppendTableJson(std::string& s, const TdbDatabase& db, const TdbTable& t, const TextEncoding& enc,
                     DumpProblems& problems) {
  s += "{\"name\":";
  // Names are cut at the first NUL like ShownName but go through JSON escaping instead of
  // TerminalCell.
  AppendJsonString(s, enc.ToUtf8(t.name.substr(0, t.name.find('\0'))));
  s += ",\"capacity\":";
  AppendNumber(s, t.capacity);
  s += ",\"count\":";
  AppendNumber(s, t.recordCount);
  s += ",\"deleted\":[";
  bool first = true;
  // Deleted slots are listed by index within 0 to count-1. The records below skip those same
  // slots, so the remaining slot numbers keep their gaps.
  for (std::uint32_t r = 0; r < t.recordCount; ++r) {
    if (!t.IsDeleted(r)) continue;
    if (!first) s += ',';
    first = false;
    AppendNumber(s, r);
  }
  s += "],\"fields\":[";
  for (std::size_t fi = 0; fi < t.fields.size(); ++fi) {
    const TdbField& f = t.fields[fi];
    if (fi) s += ',';
    s += "{\"name\":";
    AppendJsonString(s, enc.ToUtf8(f.name.substr(0, f.name.find('\0'))));
    s += ",\"type\":";
    AppendNumber(s, f.type);
    s += ",\"offset\":";
    AppendNumber(s, f.bitOffset);
    s += ",\"bits\":";
    AppendNumber(s, f.bitWidth);
    s += '}';
  }
  s += "],\"records\":[";
  first = true;
  for (std::uint32_t r = 0; r < t.recordCount; ++r) {
    if (t.IsDeleted(r)) continue;
    if (!first) s += ',';
    first = false;
    s += "{\"slot\":";
    AppendNumber(s, r);
    s += ",\"values\":[";
    // Values follow the order of the fields array, so value i belongs to field i.
    for (std::size_t fi = 0; fi < t.fields.size(); ++fi) {
      if (fi) s += ',';
      const FieldValue v = DumpValue(db, t, t.fields[fi], r, enc, problems);
      if (v.isNull) {
        s += "null";
      } else if (v.isNumber) {
        AppendNumber(s, v.number);
      } else {
        AppendJsonString(s, v.text);
      }
    }
    s += "]}";
  }
  s += "]}";
}

// One table as text: its line of counts, its fields and its live records, aligned.
void PrintTableText(const TdbDatabase& db, const TdbTable& t, std::size_t width, const TextEncoding& enc,
                    DumpProblems& problems, std::ostream& out) {
  std::string deleted;
  std::uint32_t nDeleted = 0;
  // nDeleted++ is tested before it grows, so the first slot gets no leading comma: slots 2 and 5
  // give "2, 5".
  for (std::uint32_t r = 0; r < t.recordCount; ++r) {
    if (!t.IsDeleted(r)) continue;
    deleted += (nDeleted++ ? ", " : "") + std::to_string(r);
  }
  out << "\n"
      << ShownName(t.name) << ": capacity " << t.capacity << ", count " << t.recordCount << ", deleted "
      << nDeleted << (nDeleted ? " (slots " + deleted + ")" : std::string()) << ", flags 0x"
      << Hex(Bytes{static_cast<std::uint8_t>(t.flags >> 8), static_cast<std::uint8_t>(t.flags)}) << ", "
      << t.fields.size() << " fields\n";
  std::vector<std::vector<std::string>> defs = {{"field", "type", "offset", "bits"}};
  for (const TdbField& f : t.fields)
    defs.push_back(
        {ShownName(f.name), std::to_string(f.type), std::to_string(f.bitOffset), std::to_string(f.bitWidth)});
  // A table without fields prints only its line of counts.
  if (!t.fields.empty()) PrintAligned(defs, width, out);
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"slot"});
  for (const TdbField& f : t.fields) rows[0].push_back(ShownName(f.name));
  for (std::uint32_t r = 0; r < t.recordCount; ++r) {
    if (t.IsDeleted(r)) continue;
    std::vector<std::string> row = {std::to_string(r)};
    for (const TdbField& f : t.fields) {
      const FieldValue v = DumpValue(db, t, f, r, enc, problems);
      row.push_back(v.isNull ? "-" : v.isNumber ? std::to_string(v.number) : TerminalCell(v.text));
    }
    rows.push_back(std::move(row));
  }
  // rows always holds the header, so more than one row means at least one live record.
  if (!t.fields.empty() && rows.size() > 1) {
    out << "\n";
    PrintAligned(rows, width, out);
  }
}

// The file at `path` read whole (into `file`) and parsed; nullopt after saying on `err` why not,
// with the command's name and what the file should have been.
template <typename Parse>
auto ReadAndParse(const char* command, const std::string& path, const char* what, Bytes& file, Parse parse,
                  std::ostream& err) -> std::optional<std::decay_t<decltype(*parse(ByteSpan()))>> {
  // `file` belongs to the caller, so the bytes outlive this call. RunViv reads members from them
  // afterwards, and RunTdb sizes its JSON buffer by them. The result type is whatever the parser's
  // result holds.
  auto read = ReadWholeFile(path);
  if (!read) {
    err << command << ": cannot read " << ShownPath(path) << ": " << read.error().Describe() << "\n";
    return std::nullopt;
  }
  file = std::move(*read);
  auto parsed = parse(ByteSpan(file));
  if (!parsed) {
    err << command << ": " << ShownPath(path) << " is not " << what
        << " that can be read: " << parsed.error().Describe() << "\n";
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace

int RunTdb(const TdbOptions& o, std::ostream& out, std::ostream& err) {
  Bytes file;
  const auto parsed = ReadAndParse("tdb", o.file, "a database", file, ParseTdb, err);
  if (!parsed) return kExitFailed;
  const TdbDatabase& db = *parsed;
  std::string missing;
  // An unknown table name fails the command before anything is printed.
  const auto tables = ChosenTables(db, o.tables, missing);
  if (!missing.empty()) {
    err << "tdb: " << ShownPath(o.file) << " has no table " << missing << "\n";
    return kExitFailed;
  }
  DumpProblems problems;
  // Free-list problems are gathered first so that they print before any text problems.
  for (const TdbTable* t : tables) {
    if (!t->freeListProblem.empty())
      problems.lines.push_back("table " + ShownName(t->name) + ": " + t->freeListProblem);
  }
  if (o.format == "json") {
    std::string s;
    // Three times the file size is only a first guess at the JSON's length.
    s.reserve(file.size() * 3);
    s += "{\"endian\":";
    s += db.endian == TdbEndian::Little ? "\"LE\"" : "\"BE\"";
    s += ",\"tables\":[";
    for (std::size_t ti = 0; ti < tables.size(); ++ti) {
      if (ti) s += ',';
      AppendTableJson(s, db, *tables[ti], o.text, problems);
    }
    s += "]}\n";
    out << s;
  } else {
    const std::size_t width = TerminalWidth(o.width);
    // The count covers all tables in the database, even when only some are chosen.
    out << ShownPath(o.file) << ": " << (db.endian == TdbEndian::Little ? "little" : "big") << "-endian, "
        << db.tables.size() << " tables\n";
    for (const TdbTable* t : tables) PrintTableText(db, *t, width, o.text, problems, out);
  }
  // Problems go to stderr only after the dump and do not change the exit code.
  for (const std::string& p : problems.lines) err << "tdb: " << ShownPath(o.file) << ": " << p << "\n";
  return kExitOk;
}

// ---- viv -------------------------------------------------------------------------------

namespace {

// The unpacked size a RefPack header declares.
std::optional<std::uint64_t> RefPackSize(ByteSpan data) {
  if (!IsRefPack(data)) return std::nullopt;
  // The first header byte carries flags. With 0x80, each size field is 4 bytes instead of 3. With
  // 0x01, another size field comes first and is skipped. Sizes are big-endian: with first byte
  // 0x10, bytes 2 to 4 holding 00 10 00 give 4096; with 0x11 the size starts at byte 5.
  const std::size_t len = (data[0] & 0x80) ? 4 : 3;
  const std::size_t at = 2 + ((data[0] & 0x01) ? len : 0);
  // A header cut short yields nullopt rather than a size.
  if (at + len > data.size()) return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < len; ++i) v = v << 8 | data[at + i];
  return v;
}

}  // namespace

int RunViv(const VivOptions& o, std::ostream& out, std::ostream& err) {
  Bytes archive;
  const auto entries = ReadAndParse("viv", o.archive, "an archive", archive, ParseVivDirectory, err);
  if (!entries) return kExitFailed;
  // Giving a member name switches to extraction: that one member is written and nothing is listed.
  if (!o.extract.empty()) {
    auto member = ExtractVivMember(archive, o.extract, true, kMaxReadFileSize);
    if (!member) {
      err << "viv: " << ShownPath(o.archive) << ": " << member.error().Describe() << "\n";
      return kExitFailed;
    }
    // The member's own name may hold folders (or "..") of the machine that packed it: only its
    // last part names the file written.
    const std::string name = SafeFileName(FileNameOf(FindVivEntry(*entries, o.extract)->name));
    const std::string dest = JoinSystemPath(o.outDir, name);
    if (Status st = WriteFileAtomic(dest, *member); !st) {
      err << "viv: cannot write " << ShownPath(dest) << ": " << st.error().Describe() << "\n";
      return kExitFailed;
    }
    // The size reported is the length of the extracted data.
    out << "wrote " << ShownPath(dest) << " (" << member->size() << " bytes)\n";
    return kExitOk;
  }
  std::vector<std::vector<std::string>> rows = {{"member", "offset", "size", "RefPack", "unpacked"}};
  bool outside = false;
  for (const VivEntry& e : *entries) {
    // Each member's offset and size are checked against the archive's bytes, and RefPack sizes are
    // read only from members that fit.
    const auto data = ByteReader(archive).SpanAt(e.offset, e.size);
    const auto unpacked = data ? RefPackSize(*data) : std::nullopt;
    outside = outside || !data;
    // The last column shows the size the RefPack header declares, or else the stored size; a
    // member outside the archive also shows its stored size there.
    rows.push_back({TerminalCell(o.text.ToUtf8(e.name)), std::to_string(e.offset), std::to_string(e.size),
                    !data      ? "outside the archive"
                    : unpacked ? "yes"
                               : "no",
                    unpacked ? std::to_string(*unpacked) : std::to_string(e.size)});
  }
  PrintAligned(rows, TerminalWidth(0), out);
  // The table is printed in full before the failure is reported.
  if (outside) {
    err << "viv: " << ShownPath(o.archive) << ": members lie outside the archive (cut short?)\n";
    return kExitFailed;
  }
  return kExitOk;
}

// ---- roster ----------------------------------------------------------------------------

int RunRoster(const RosterOptions& o, std::ostream& out, std::ostream& err) {
  // The archive, save, teams and scratch folder are gathered first. One read then fills a window
  // state, whose grid is printed.
  RosterSources src;
  if (!o.archive.empty()) {
    src.archivePath = o.archive;
  } else {
    std::string folder = o.gameFolder;
    // A backslash is added unless the folder already ends in a separator: C:\Games\NHL becomes
    // C:\Games\NHL\db\db.viv. An empty folder leaves the relative path db\db.viv.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '\\';
    src.archivePath = folder + "db\\db.viv";
  }
  src.savePath = o.save;
  // Without --save, the save is the exhibition file in a fixed subfolder of the documents folder.
  // That folder comes from the Personal value under the shell folders key in HCU.
  if (src.savePath.empty()) {
    HostOptions hostOptions;
    hostOptions.errors = nullptr;
    Host host = MakeHost(hostOptions);
    UsePathMap(host.paths);
    const std::string documents = ReadRegString(*host.registry, "HCU", kShellFoldersKey, "Personal");
    if (documents.empty()) {
      err << "roster: the documents folder is not known here: give the exhibition save with --save FILE\n";
      return kExitUsage;
    }
    src.savePath = documents + "\\NHL07\\" + kExhibitionFile;
  }
  // The split is at the first colon: DET:CHI gives home DET and away CHI, and ":" alone gives two
  // empty abbreviations. Without --teams, both keep the values RosterSources starts with.
  if (const auto colon = o.teams.find(':'); colon != std::string::npos) {
    src.homeAbbr = o.teams.substr(0, colon);
    src.awayAbbr = o.teams.substr(colon + 1);
  } else if (!o.teams.empty()) {
    err << "roster: --teams wants HOME:AWAY, e.g. DET:CHI\n";
    return kExitUsage;
  }
  // A scratch folder of our own, removed afterwards: the working copies are the read's own.
  std::error_code ec;
  // The folder's name uses a random number below one billion. One error_code serves the temp
  // lookup, the creation and the removal, and it is checked only after creation.
  std::mt19937_64 rng(std::random_device{}());
  const auto scratch =
      std::filesystem::temp_directory_path(ec) / ("rinkwarden-roster-" + std::to_string(rng() % 1000000000));
  std::filesystem::create_directories(scratch, ec);
  if (ec) {
    err << "roster: cannot create a scratch folder " << scratch.string() << ": " << ec.message() << "\n";
    return kExitFailed;
  }
  // tempFolder is given a trailing slash.
  src.tempFolder = scratch.string() + "/";

  MainWindowState window;
  PlainLocale locale;
  TdbLibrary lib;
  const RosterReadReport report = ReadRosterFiles(window, src, locale, lib, true);
  // The scratch folder is removed whatever the read gave, and a failed removal is not reported.
  std::filesystem::remove_all(scratch, ec);

  // Refusals are shown in either case. Notes go to stderr with a failure, or to stdout after the
  // table on success.
  for (const std::string& r : report.refusals) err << "roster: " << TerminalCell(o.text.ToUtf8(r)) << "\n";
  if (!report.complete) {
    for (const std::string& n : report.notes) err << "roster: " << TerminalCell(o.text.ToUtf8(n)) << "\n";
    err << "roster: the game end would show an empty roster table\n";
    return kExitFailed;
  }
  std::vector<std::vector<std::string>> rows;
  const TCellTable& g = window.PlayerGrid;
  // Every grid row is printed, with each cell converted to UTF-8 and made safe for the terminal.
  for (std::int32_t r = 0; r < g.RowCount(); ++r) {
    std::vector<std::string> row;
    for (std::int32_t c = 0; c < g.ColCount(); ++c) {
      if (c == 3) continue;  // hidden in the window
      row.push_back(TerminalCell(o.text.ToUtf8(g.GetCell(c, r))));
    }
    rows.push_back(std::move(row));
  }
  PrintAligned(rows, TerminalWidth(0), out);
  for (const std::string& n : report.notes) out << "note: " << TerminalCell(o.text.ToUtf8(n)) << "\n";
  return kExitOk;
}

}  // namespace rw::cli
