#pragma once
// A folder of logs, as a league admin fills it: every ".log" entry, each read on its own, so one
// entry that cannot be read (a dangling link, a link loop, a FIFO, a device, a sub-folder) is
// listed with its reason and the others are still read.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/outside.h"
#include "common/result.h"
#include "logs/log_check.h"
#include "logs/log_format.h"
#include "logs/log_pairing.h"
#include "model/cell_table.h"

namespace rw {

// The reader's messages are the caller's to tell, with the file they are about.
class SilentUi : public IUi {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
  void Beep() override {}
  void ShowPleaseWait() override {}
  void HidePleaseWait() override {}
};

using LogTableSet = std::array<TCellTable, kLogTableCount>;

struct LogFolderEntry {
  std::string path;  // the folder's path joined with the entry's name
  Status usable;     // why the entry is not a file to read, if it is not
};

// The ".log" entries of `folder` (a system path), sorted by path. Fails only when the folder
// itself cannot be listed.
Result<std::vector<LogFolderEntry>> ListLogFolder(const std::string& folder);

// Reads a log whole, without messages: the header, the five tables as far as they loaded and
// what the reader said.
Status ReadLogQuietly(const std::string& path, TLogHeader& header, LogTableSet& tables);

// Reads an entry for pairing: what pairing needs and nothing more. An entry that is not a file
// to read comes back unreadable with its reason. `withTables`, when given, sees the tables of a
// readable log (damaged ones as far as they loaded) before they are let go, so a caller that
// needs more of each log than pairing does reads it once.
PairingEntry ReadPairingEntry(
    const LogFolderEntry& entry,
    const std::function<void(const PairingEntry&, const LogTableSet&)>& withTables = nullptr);

// A pair's check: both logs read again, into the caller's tables, and compared. The result's
// differences point into those tables: they must outlive its use.
LogCheckResult CheckPairedLogs(const std::string& ownPath, const std::string& opponentPath, IUi& ui,
                               ILocale& locale, const TextEncoding& text, LogTableSet& ownTables,
                               LogTableSet& opponentTables);

}  // namespace rw
