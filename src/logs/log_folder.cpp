/*
 * Lists a folder's ".log" entries, tests each entry before it is opened, and reads logs without
 * showing messages, for pairing and for checking pairs. ListLogFolder gives every entry its joined
 * path and a Status from Usable. ReadPairingEntry reads only usable entries, through
 * ReadLogQuietly, and fingerprints the logs that loaded whole. CheckPairedLogs reads both logs
 * into the caller's tables and passes them to CompareLoadedLogs, so the result's cell views point
 * into those caller-owned tables.
 */
#include "logs/log_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/native_path.h"
#include "logs/log_reader.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Any other type, such as an unknown one, falls to "not a regular file".
const char* KindOf(fs::file_type t) {
  switch (t) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    default:
      return "not a regular file";
  }
}

// Reading a FIFO or a device would wait or never end: only regular files are opened, and a
// link is followed only to see what it leads to.
Status Usable(const fs::directory_entry& entry) {
  std::error_code ec;
  // symlink_status describes the entry itself rather than its target, which lets a dangling link
  // be told apart from an unreadable path.
  const fs::file_status linkStatus = entry.symlink_status(ec);
  if (ec) return MakeError(ErrorCode::Io, "cannot read the entry: " + ec.message());
  // fs::status follows links, so a link to a regular file passes, and a FIFO reached through a
  // link is still refused.
  const fs::file_status target = fs::status(entry.path(), ec);
  if (ec || !fs::exists(target)) {
    if (fs::is_symlink(linkStatus)) {
      return MakeError(ErrorCode::NotFound,
                       "a link that leads nowhere" + (ec ? " (" + ec.message() + ")" : std::string()));
    }
    return MakeError(ErrorCode::Io, "cannot read the entry: " + ec.message());
  }
  if (!fs::is_regular_file(target))
    return MakeError(ErrorCode::Invalid, std::string(KindOf(target.type())) + ", not a log file");
  return {};
}

}  // namespace

Result<std::vector<LogFolderEntry>> ListLogFolder(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(NativePath(folder), ec);
  if (ec) return MakeError(ErrorCode::Io, ec.message());
  // Joined as the folder was written: with "/" when it uses "/" only, else with "\".
  const bool slash = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
  std::string prefix = folder;
  // An empty folder string gets no separator, and one already ending in either separator gets none
  // added.
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += slash ? '/' : '\\';
  std::vector<LogFolderEntry> entries;
  // increment(ec) reports a failure through ec instead of throwing, and the check at the top of
  // the loop ends the listing.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    if (entry.path().extension() != ".log") continue;
    // Unusable entries are still listed, each with its reason.
    entries.push_back({prefix + entry.path().filename().string(), Usable(entry)});
  }
  // A failure part-way through the listing discards the entries already gathered.
  if (ec) return MakeError(ErrorCode::Io, ec.message());
  std::sort(entries.begin(), entries.end(),
            [](const LogFolderEntry& a, const LogFolderEntry& b) { return a.path < b.path; });
  return entries;
}

Status ReadLogQuietly(const std::string& path, TLogHeader& header, LogTableSet& tables) {
  SilentUi ui;
  // The header is reset so no field of a previously read log survives if the reader stops early.
  header = TLogHeader{};
  LogTables t{&tables[0], &tables[1], &tables[2], &tables[3], &tables[4]};
  // SilentUi drops the reader's messages, and the returned Status carries what it said.
  return EnCoding(LogCaller::LogCheckWindow, path, t, header, nullptr, ui);
}

PairingEntry ReadPairingEntry(
    const LogFolderEntry& entry,
    const std::function<void(const PairingEntry&, const LogTableSet&)>& withTables) {
  PairingEntry e;
  e.path = entry.path;
  if (!entry.usable) {
    // Unusable entries are not opened: the reason becomes the load result.
    e.load = entry.usable;
    return e;
  }
  LogTableSet tables;
  e.load = ReadLogQuietly(entry.path, e.header, tables);
  // Only logs that loaded whole get a fingerprint; damaged ones keep an empty content.
  if (e.Readable() && !e.Damaged()) e.content = ContentFingerprint(tables);
  // Called while the local tables are still alive; they are destroyed when this function returns.
  if (withTables && e.Readable()) withTables(e, tables);
  return e;
}

LogCheckResult CheckPairedLogs(const std::string& ownPath, const std::string& opponentPath, IUi& ui,
                               ILocale& locale, const TextEncoding& text, LogTableSet& ownTables,
                               LogTableSet& opponentTables) {
  TLogHeader ownHeader, opponentHeader;
  // Both logs are read even when the first fails, and each Status goes to the comparison.
  const Status ownLoad = ReadLogQuietly(ownPath, ownHeader, ownTables);
  const Status opponentLoad = ReadLogQuietly(opponentPath, opponentHeader, opponentTables);
  auto tablesOf = [](const LogTableSet& l) {
    return std::array<const TCellTable*, kLogTableCount>{&l[0], &l[1], &l[2], &l[3], &l[4]};
  };
  // LogUnderCheck holds references to these locals, which outlive the call. The result's
  // differences point only into the caller's ownTables and opponentTables.
  return CompareLoadedLogs({ownPath, ownHeader, tablesOf(ownTables), ownLoad},
                           {opponentPath, opponentHeader, tablesOf(opponentTables), opponentLoad}, ui, locale,
                           text);
}

}  // namespace rw
