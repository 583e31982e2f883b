#pragma once
// What writing and loading a log change beyond the tables and files: the main window's "Log:"
// label, status panel 2 (the current log) and the mail command. The writer and the reader see
// only this, not the window; the monitor binds it to the main window's state, tests record it.

#include <array>
#include <cstddef>
#include <string>

#include "logs/log_format.h"
#include "model/cell_table.h"

namespace rw {

// The five tables a log is written from or loaded into, in the log's order: rosters, player
// statistics, team statistics, game summary, rules.
using LogTables = std::array<TCellTable*, kLogTableCount>;

class ILogDisplay {
 public:
  virtual ~ILogDisplay() = default;
  virtual void SetLogLabel(const std::string& text) = 0;    // the "Log:" label
  virtual void SetCurrentLog(const std::string& text) = 0;  // status panel 2
  virtual void EnableMail() = 0;                            // the mail command
  virtual void TableChanged(std::size_t logTable) = 0;      // table 0..4 of LogTables was refilled
};

}  // namespace rw
