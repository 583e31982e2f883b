#pragma once
// The roster reader: fills PlayerGrid with the roster data of every player listed in
// PlayerStat, taken from the user's exhibition save and the game's roster database (both TDB
// databases; the database is extracted from the game's archive first), and writes each found
// player's ID into column 12 of PlayerStat.

#include <cstdint>
#include <string>
#include <vector>

#include "common/outside.h"
#include "common/registry_keys.h"
#include "gamedata/tdb_access.h"
#include "gamelink/addresses.h"
#include "gamelink/game_link.h"
#include "model/main_window.h"
#include "model/runtime.h"
#include "shell/registry.h"

namespace rw {

// One roster entry as gathered from one database.
struct TPlayerRec {
  std::int32_t RosterIndex = 0;  // "INDX" of the "ROST" record: key into "PLAY"
  std::int32_t PlayerId = 0;     // "ID__" of that "PLAY" record: key into "SPAI", "SGAI", "SPBT"
  std::int32_t TeamIndex = 0;
  std::string TeamAbbr;
  std::string FirstName, LastName;
  std::string Position;  // "Player" or "Goalie"
  std::string PlayerIdText;
  std::string Rating[17];   // Rating1 .. Rating17, the stored value plus 50
  std::int32_t Height = 0;  // as stored: inches minus 54
  std::int32_t Weight = 0;  // as stored: pounds minus 150
  std::string PenaltyResistance, Aggressiveness, DefenseOffense;
};

// Archive member and working-copy names.
inline constexpr const char* kRosterMember = "nhl2007PC.tdb";
inline constexpr const char* kExhibitionFile = "exhibition.exh";

// The largest roster database or exhibition save the game end copies into the scratch folder
// and reads. The game's own roster database is a few megabytes (the largest EA roster
// databases known hold about 10 MB); a member or save far beyond that is a damaged or hostile
// file, and copying it would fill the disk and hold the game end for as long as the copy takes.
inline constexpr std::uint64_t kMaxRosterFileSize = 64ull * 1024 * 1024;
// The roster entries one file may add: the two teams of a game dress 20 players each and keep
// a few dozen under contract; more entries for two teams only come from a damaged or crafted
// database, whose every entry would cost a pass over the other tables.
inline constexpr std::size_t kMaxRosterEntriesPerFile = 2 * 128;

// The files a roster read works on.
struct RosterSources {
  std::string archivePath;  // the game's db\db.viv
  std::string savePath;     // the exhibition save
  std::string tempFolder;   // the scratch folder, ending in "\"
  std::string homeAbbr, awayAbbr;
};

// What a roster read did, for the user and the inspection tools.
struct RosterReadReport {
  bool complete = false;  // every step ran (the roster table holds what the files give)
  // Files that are there but were refused (too large, damaged, not writable as working copies),
  // each naming the file and the reason: these are said to the user.
  std::vector<std::string> refusals;
  // Why the roster may stay empty although nothing was refused: no archive, no save, a team
  // not found, no player matched.
  std::vector<std::string> notes;
  std::vector<TPlayerRec> entries;  // every entry gathered, in list order
};

// Whole inches as feet and inches: 74 gives 6'2" (quotient truncated toward zero).
std::string inttoftinc(std::int64_t inches);

// A value rounded to one decimal (half to even on value / 0.1) in the general number format
// with up to 15 significant digits and the given decimal separator: 187.96 gives "188".
std::string OneDecimalText(double value, char decimalSeparator);

// The roster part of a run: prepares PlayerGrid, extracts the roster database into TempFolder,
// copies the exhibition save beside it, reads both and fills PlayerGrid and column 12 of
// PlayerStat (which must already hold this game's players). Enables ManualSave after a complete
// run; a database that cannot be opened ends the run early and silently.
RosterReadReport ReadRosters(MainWindowState& window, const RuntimeValues& rt, IRegistry& registry,
                             ILocale& locale, TdbLibrary& library);
RosterReadReport ReadRosters(MainWindowState& window, const RuntimeValues& rt, IRegistry& registry,
                             ILocale& locale);
// The same on explicit files. With `everyEntry` the roster table gets the first entry of every
// name gathered, in list order, instead of the players of PlayerStat (an inspection of the
// files without a game).
RosterReadReport ReadRosterFiles(MainWindowState& window, const RosterSources& src, ILocale& locale,
                                 TdbLibrary& library, bool everyEntry = false);

// One run of the roster reader: readstat first, then ReadRosters.
RosterReadReport CheckRoster(IGameLink& link, MainWindowState& window, const DataAddresses& addresses,
                             const RuntimeValues& rt, IRegistry& registry, ILocale& locale);

}  // namespace rw
