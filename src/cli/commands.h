#pragma once
// The CLI's commands. Each takes its options and the output and error streams, and returns
// the process exit code.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/codepage.h"

#include "cli/app.h"

namespace rw {
struct LogCheckResult;
}

namespace rw::cli {

// Exit codes of `check` beyond the shared ones (app.h).
inline constexpr int kExitCheckWarnings = 3;            // warnings or errors, no cheats
inline constexpr int kExitCheckCheats = 4;              // "ALARM CHEATS!!!!"
inline constexpr int kExitCheckRefused = 5;             // the check was refused (message on stderr)
inline constexpr int kExitCheckDamaged = kExitDamaged;  // the report shows only what loaded

struct CheckOptions {
  std::string own, opponent;
  std::string pairsDir;  // non-empty: pair the logs in this folder by game and check each pair
  bool details = false;  // after the report: the records of every column that differs
  bool raw = false;
  bool json = false;
  TextEncoding text;  // the installation's text code page
};
int RunCheck(const CheckOptions& o, std::ostream& out, std::ostream& err);

// The exit code a check's outcome and counters call for.
int CheckExitCode(const LogCheckResult& result);

struct ShowOptions {
  std::string log;
  std::string format = "text";      // text, csv, json, stream
  std::vector<std::string> tables;  // keys or grid names; empty: all five
  int width = 0;                    // text layout width; 0: $COLUMNS, else 100
  TextEncoding text;                // the installation's text code page
};
int RunShow(const ShowOptions& o, std::ostream& out, std::ostream& err);

struct ExportOptions {
  std::string log;
  std::string format = "xls";  // xls, csv, html
  std::string outDir;
  std::string exportStyle;  // classic or portable; empty: the stored setting
  TextEncoding text;        // the installation's text code page
};
int RunExport(const ExportOptions& o, std::ostream& out, std::ostream& err);

struct WatchOptions {
  bool simulate = false;
  std::string gameFile;               // with simulate: a built-in game's name or a description file
  std::optional<std::uint64_t> seed;  // with simulate: the generated game of this seed
  std::string teams;                  // with seed: "HOME:AWAY" abbreviations
  std::string imageFile;              // a memory image
  bool end = false;                   // with an image: the in-game byte reads 0 after the first tick
  std::string documentsFolder;        // in place of the user's (where NHL07\exhibition.exh lies)
  std::string captureImage;           // at each game end, before the readers: an image of what they read
  int tickMs = 1000;
  std::string logFolder;
  std::string user;
  int games = 0;              // stop after this many game ends; 0: run until the source ends
  std::string programFolder;  // where Temp\ and the default Logs folder go
  std::string gameExe;        // the real game's executable name, to find it under Wine without X
  std::string exportStyle;    // classic or portable; empty: the stored setting
  TextEncoding text;          // the installation's text code page
};
int RunWatch(const WatchOptions& o, std::ostream& out, std::ostream& err);

struct SimulateOptions {
  std::string outDir;
  std::string gameFile;               // a built-in game's name or a description file
  std::optional<std::uint64_t> seed;  // without gameFile: the generated game of this seed
  std::string teams;                  // with seed: "HOME:AWAY" abbreviations
  bool printGame = false;             // write the game's description to the output and stop
  std::string tamper;                 // TABLE:COL:ROW=TEXT
  bool raw = false;
  std::string exportStyle;  // classic or portable; empty: classic
  TextEncoding text;        // the installation's text code page
};
int RunSimulate(const SimulateOptions& o, std::ostream& out, std::ostream& err);

struct SeasonCliOptions {
  std::string folder;
  std::string out;              // empty: FOLDER/season
  std::string format = "html";  // html, json, csv
  std::string title;
  std::string points;  // "W,OTL,L"; empty: 2,1,0
  bool countAll = false;
  int minGoalieGames = 1;
  TextEncoding text;
};
int RunSeason(const SeasonCliOptions& o, std::ostream& out, std::ostream& err);

// Dumps a TDB database: every table (or the named ones) with its fields and live records.
struct TdbOptions {
  std::string file;
  std::vector<std::string> tables;
  std::string format = "text";  // text or json
  int width = 0;                // text layout width; 0: $COLUMNS, else 100
  TextEncoding text;
};
int RunTdb(const TdbOptions& o, std::ostream& out, std::ostream& err);

// Lists a VIV archive's members, or writes one of them unpacked.
struct VivOptions {
  std::string archive;
  std::string extract;  // a member's name; empty: list
  std::string outDir;
  TextEncoding text;
};
int RunViv(const VivOptions& o, std::ostream& out, std::ostream& err);

// Runs the roster read of a game's end on the given files and shows its table, or why it
// stays empty.
struct RosterOptions {
  std::string gameFolder;  // holds db\db.viv
  std::string archive;     // or the archive itself
  std::string save;        // the exhibition save; empty: the documents folder's
  std::string teams;       // HOME:AWAY abbreviations
  TextEncoding text;
};
int RunRoster(const RosterOptions& o, std::ostream& out, std::ostream& err);

// Shows the stored settings; with codePage (not 0) stores the text code page first, with
// exportStyle (not empty) the export style.
struct SettingsOptions {
  int codePage = 0;
  std::string exportStyle;
};
int RunSettings(const SettingsOptions& o, std::ostream& out, std::ostream& err);

}  // namespace rw::cli
