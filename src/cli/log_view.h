#pragma once
// A log loaded for the CLI: its header, its five tables and the cell streams as stored.

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "logs/log_format.h"
#include "model/cell_table.h"

namespace rw::cli {

inline constexpr const char* kLogTableNames[kLogTableCount] = {"PlayerGrid", "PlayerStat", "StatGrid",
                                                               "SummaryGrid", "RulesGrid"};
// What `show` calls the tables: a title for people, and the word that picks a table (--table).
inline constexpr const char* kLogTableTitles[kLogTableCount] = {"Roster", "Player statistics",
                                                                "Team statistics", "Game summary", "Rules"};
inline constexpr const char* kLogTableKeys[kLogTableCount] = {"roster", "players", "teams", "summary",
                                                              "rules"};

// The table a word names: its key or its grid name, in any letter case.
std::optional<int> LogTableByName(std::string_view name);

struct LoadedLog {
  TLogHeader header;
  std::array<TCellTable, kLogTableCount> tables;
  std::array<std::string, kLogTableCount> streams;  // each table's stream as stored (no final LF)
};

// Loads a log the way the log-check window does. A log that cannot be read: prints why and
// returns kExitFailed. A damaged log (its header decoded, its tables not whole): prints a
// warning naming the file and the byte, keeps what loaded and returns kExitDamaged, so the
// caller shows or exports that much and still exits non-zero.
int LoadLogForCli(const std::string& path, LoadedLog& log, std::ostream& err);

}  // namespace rw::cli
