/*
 * Builds the player roster table from two TDB databases: the exhibition save and the roster
 * database extracted from the game's archive. ReadRosterFiles makes fresh working copies in the
 * scratch folder, finds the home and away team indices in the database's "STEA" table, then runs
 * ReadPass on the save and then on the database. Each pass appends "ROST" entries of the two teams
 * and fills them in through the "INDX" chain "ROST" → "PLAY" → "SPAI"/"SGAI"/"SPBT". The first
 * entry for each name then gives one row of PlayerGrid, either for every name or only for the
 * names already in PlayerStat.
 */
#include "gamedata/roster_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>

#include "common/files.h"
#include "common/native_path.h"
#include "gamedata/viv.h"

namespace rw {
namespace {

// Columns of PlayerGrid: name, team, position, overall, 17 ratings, four size columns, three
// skater-only values and the player ID; kTitles, WriteRow and the column count all follow this
// order.
constexpr std::int32_t kColumns = 29;
constexpr std::int32_t kSteaRecords = 110;  // read whatever the size of the table
constexpr std::size_t kAbbrBuffer = 32;
// Sizes of the text buffers handed to the library; ReadText never reads past them.
constexpr std::size_t kNameBuffer = 248;

const char* const kTitles[kColumns] = {
    "Player Name",
    "Team",
    "Pos",
    "Overall",
    "Speed",
    "Passing",
    "Endurance",
    "Agility",
    "Acceler\\5 Hole",
    "Slap Pwr\\Glove High",
    "Wrist Pwr\\Glove Low",
    "Slap Accur\\Stick High",
    "Wrist Accur\\Stick Low",
    "Cheking\\Recover",
    "Deking\\Rebound",
    "Balance\\Intensity",
    "Puck Control\\Poke Check",
    "Faceoffs\\Breakaways",
    "Hero\\Consistency",
    "Toughness",
    "Potential",
    "Height, ft",
    "Weight, lbs",
    "Height, cm",
    "Weight, kg",
    "Penalty Resistace",
    "Aggressiveness",
    "Defense-Offense",
    "Player ID",
};

// Rating1..Rating17 sources. The goalie's Rating10 ("Recover") has no named recovery field in
// the game's tables; it shows the poke check like Rating13.
const char* const kSkaterFields[17] = {"SPEE", "PASS", "ENDU", "AGIL", "ACCE", "SPOW", "WPOW", "WACC", "SACC",
                                       "CHKG", "DEKG", "BALA", "PUCK", "FACE", "HERO", "TOUG", "POTE"};
// Goalie sources for the same 17 rating slots as kSkaterFields, so Rating[k] means a goalie
// attribute wherever the skater table gives a skater one.
const char* const kGoalieFields[17] = {"SPEE", "PASS", "ENDU", "AGIL", "5HOL", "GSH_", "GSL_", "SSH_", "SSL_",
                                       "POKE", "REBC", "INTE", "POKE", "BRKA", "CONS", "TOUG", "POTE"};
// Which rating each of columns 4..20 shows: wrist accuracy (Rating8) sits in column 12 and slap
// accuracy (Rating9) in column 11.
const int kRatingOfColumn[17] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};

std::string Dec(std::int64_t v) {
  return std::to_string(v);
}

// Reads one text field into `buffer` and keeps the bytes up to the first NUL, or all `size` bytes
// when none is found. The caller's buffer can therefore be reused between calls, as the "SPBT"
// pass does for both names.
std::string ReadText(const TdbLibrary& lib, std::int32_t h, const char* table, const char* field,
                     std::int32_t record, char* buffer, std::size_t size) {
  lib.TDBFieldGetValueAsString(h, table, field, record, buffer, size);
  const void* nul = std::memchr(buffer, 0, size);
  const char* end = nul ? static_cast<const char*>(nul) : buffer + size;
  return std::string(static_cast<const char*>(buffer), end);
}

// State shared by the two passes. `players` grows across both, so indices from the first pass stay
// valid in the second. The home and away indices come from the "STEA" lookup. `counts` holds the
// record count of each table the passes walk.
struct RunState {
  std::vector<TPlayerRec> players;
  std::uint8_t homeIndex = 0, awayIndex = 0;
  std::map<std::string, std::int32_t> counts{{"ROST", 0}, {"SGAI", 0}, {"SPAI", 0}, {"PLAY", 0}, {"SPBT", 0}};
};

// Steps of one pass over a database; false when the file cannot be opened (`why` says why).
bool ReadPass(TdbLibrary& lib, const std::string& path, const std::string& homeAbbr,
              const std::string& awayAbbr, RunState& s, std::string& why) {
  // Entries before this index belong to the earlier pass; the per-entry caps and all lookups below
  // touch only entries added from this file.
  const std::size_t passStart = s.players.size();
  const std::int32_t h = lib.TDBOpen(path);
  if (h < 0) {
    why = lib.LastOpenError();
    return false;
  }

  // Only the five tables named in `counts` are updated; a table with no fields counts as empty.
  const std::int32_t tables = lib.TDBDatabaseGetTableCount(h);
  for (std::int32_t t = 0; t < tables; ++t) {
    TDBTableProperties props;
    lib.TDBTableGetProperties(h, t, props);
    // A table without fields holds nothing to read: its records would all read as zeros and
    // match every key of 0.
    if (auto it = s.counts.find(props.Name); it != s.counts.end())
      it->second = props.FieldCount > 0 ? props.RecordCount : 0;
  }
  // Deleted slots keep their old values (a deleted player's key and name among them): only the
  // free list tells them apart, so every walk below skips them.
  const auto deleted = [&](const char* table, std::int32_t r) {
    return lib.TDBTableRecordDeleted(h, table, r);
  };

  for (std::int32_t r = 0; r < s.counts["ROST"]; ++r) {
    // Caps the entries one file may add, counting only this pass's entries.
    if (s.players.size() - passStart >= kMaxRosterEntriesPerFile) break;
    if (deleted("ROST", r)) continue;
    const std::int32_t team = lib.TDBFieldGetValueAsInteger(h, "ROST", "TEAM", r);
    // Keeps only players of the two teams in this game; `team` is compared against the low-byte
    // indices found in "STEA".
    if (team != s.homeIndex && team != s.awayIndex) continue;
    TPlayerRec p;
    p.RosterIndex = lib.TDBFieldGetValueAsInteger(h, "ROST", "INDX", r);
    p.TeamIndex = team;
    p.TeamAbbr = team == s.homeIndex ? homeAbbr : awayAbbr;
    s.players.push_back(std::move(p));
  }
  // Each lookup below applies the last record whose "INDX" matches an entry's key, exactly as
  // visiting every record for every entry would, but in time linear in the records: a modded
  // file may hold tens of thousands of them and the read runs at a game's end.
  const auto lastRecordByIndex = [&](const char* table) {
    std::unordered_map<std::int32_t, std::int32_t> last;
    for (std::int32_t r = 0; r < s.counts[table]; ++r) {
      if (!deleted(table, r)) last[lib.TDBFieldGetValueAsInteger(h, table, "INDX", r)] = r;
    }
    return last;
  };
  // Runs `apply` on every entry of this pass whose key, chosen through the pointer-to-member
  // `key`, has a record in `last`. Entries without a matching record are left unchanged.
  const auto thisPass = [&](const std::unordered_map<std::int32_t, std::int32_t>& last, auto key,
                            auto&& apply) {
    for (std::size_t i = passStart; i < s.players.size(); ++i) {
      TPlayerRec& p = s.players[i];
      if (const auto it = last.find(p.*key); it != last.end()) apply(p, it->second);
    }
  };

  // "PLAY" must go first, because it sets PlayerId, the key that the three lookups after it use.
  thisPass(lastRecordByIndex("PLAY"), &TPlayerRec::RosterIndex, [&](TPlayerRec& p, std::int32_t r) {
    p.PlayerId = lib.TDBFieldGetValueAsInteger(h, "PLAY", "ID__", r);
    p.PlayerIdText = Dec(p.PlayerId);
  });
  // Skater ratings are stored offset by -50, and the penalty field is inverted. For example, PENA
  // 20 shows as "79", and an AGGR of 10 shows as "60".
  thisPass(lastRecordByIndex("SPAI"), &TPlayerRec::PlayerId, [&](TPlayerRec& p, std::int32_t r) {
    p.Position = "Player";
    p.PlayerIdText = Dec(p.PlayerId);
    for (int k = 0; k < 17; ++k) {
      p.Rating[k] = Dec(std::int64_t{lib.TDBFieldGetValueAsInteger(h, "SPAI", kSkaterFields[k], r)} + 50);
    }
    p.PenaltyResistance = Dec(99 - std::int64_t{lib.TDBFieldGetValueAsInteger(h, "SPAI", "PENA", r)});
    p.Aggressiveness = Dec(std::int64_t{lib.TDBFieldGetValueAsInteger(h, "SPAI", "AGGR", r)} + 50);
    p.DefenseOffense = Dec(lib.TDBFieldGetValueAsInteger(h, "SPAI", "ODBI", r));
  });
  // Runs after the skater pass, so an ID present in both "SPAI" and "SGAI" ends as a Goalie with
  // goalie ratings and "-" for the three skater-only values.
  thisPass(lastRecordByIndex("SGAI"), &TPlayerRec::PlayerId, [&](TPlayerRec& p, std::int32_t r) {
    p.Position = "Goalie";
    p.PlayerIdText = Dec(p.PlayerId);
    for (int k = 0; k < 17; ++k) {
      p.Rating[k] = Dec(std::int64_t{lib.TDBFieldGetValueAsInteger(h, "SGAI", kGoalieFields[k], r)} + 50);
    }
    p.PenaltyResistance = p.Aggressiveness = p.DefenseOffense = "-";
  });
  char name[kNameBuffer];
  // The same `name` buffer serves both reads; each ReadText result is copied into a string before
  // the buffer is reused.
  thisPass(lastRecordByIndex("SPBT"), &TPlayerRec::PlayerId, [&](TPlayerRec& p, std::int32_t r) {
    p.LastName = ReadText(lib, h, "SPBT", "LNME", r, name, sizeof name);
    p.FirstName = ReadText(lib, h, "SPBT", "FNME", r, name, sizeof name);
    p.Height = lib.TDBFieldGetValueAsInteger(h, "SPBT", "HEIG", r);
    p.Weight = lib.TDBFieldGetValueAsInteger(h, "SPBT", "WEIG", r);
    p.PlayerIdText = Dec(p.PlayerId);
  });

  // The working copy is removed once read, so no later run can pick it up.
  lib.TDBClose(h);
  DeleteFileAt(path);
  return true;
}

// The size of a file, or nullopt when there is no regular file.
std::optional<std::uint64_t> RegularFileSize(const std::string& systemPath) {
  std::error_code ec;
  const auto p = NativePath(systemPath);
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  const auto n = std::filesystem::file_size(p, ec);
  if (ec) return std::nullopt;
  return n;
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// Writes one entry to row `w`, which the caller must have already added. Height and weight are
// stored offset. For example, Height 20 gives 74 inches, shown as 6'2" and "188" cm (74 × 2.54 =
// 187.96). Weight 50 gives 200 lbs and 90.7 kg (200 × 0.4536 = 90.72).
void WriteRow(TCellTable& grid, std::int32_t w, const TPlayerRec& p, char separator) {
  const std::int64_t inches = std::int64_t{p.Height} + 54, pounds = std::int64_t{p.Weight} + 150;
  grid.SetCell(0, w, p.LastName + " " + p.FirstName);
  grid.SetCell(1, w, p.TeamAbbr);
  grid.SetCell(2, w, p.Position);
  // The overall column is always "0".
  grid.SetCell(3, w, "0");
  // kRatingOfColumn swaps ratings 7 and 8, so wrist accuracy lands in column 12 and slap accuracy
  // in column 11.
  for (int c = 0; c < 17; ++c) grid.SetCell(4 + c, w, p.Rating[kRatingOfColumn[c]]);
  grid.SetCell(21, w, inttoftinc(inches));
  grid.SetCell(22, w, Dec(pounds));
  grid.SetCell(23, w, OneDecimalText(static_cast<double>(inches) * 2.54, separator));
  grid.SetCell(24, w, OneDecimalText(static_cast<double>(pounds) * 0.4536, separator));
  grid.SetCell(25, w, p.PenaltyResistance);
  grid.SetCell(26, w, p.Aggressiveness);
  grid.SetCell(27, w, p.DefenseOffense);
  grid.SetCell(28, w, p.PlayerIdText);
}

}  // namespace

// Integer division: 74 gives feet 6 and 74 − 72 = 2 inches, so "6'2\"".
std::string inttoftinc(std::int64_t inches) {
  const std::int64_t feet = inches / 12;
  return Dec(feet) + "'" + Dec(inches - 12 * feet) + "\"";
}

std::string OneDecimalText(double value, char decimalSeparator) {
  // Rounds in tenths. Trace for 187.96: tenths 1879.6, floor 1879, frac 0.6 > 0.5, so 1880, giving
  // 188.0. With tenths exactly 12.5, the floor 12 is even and stays, giving 1.2.
  const double tenths = value / 0.1;
  double whole = std::floor(tenths);
  const double frac = tenths - whole;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  double rounded = whole * 0.1;
  // Adding 0.0 to a value equal to zero turns -0.0 into +0.0, so to_chars cannot print "-0".
  if (rounded == 0.0) rounded = 0.0;  // no "-0"
  char buf[64];
  // The general format drops a trailing ".0", which is why 188.0 prints as "188".
  const auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::general, 15);
  std::string text(buf, res.ptr);
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

RosterReadReport ReadRosterFiles(MainWindowState& window, const RosterSources& src, ILocale& locale,
                                 TdbLibrary& lib, bool everyEntry) {
  RosterReadReport report;
  TCellTable& grid = window.PlayerGrid;
  // Row 0 receives the titles; the one data row left in place is overwritten by the first player,
  // or stays blank when no player is written.
  grid.RowCount(2);
  grid.ClearCells();
  grid.ColCount(kColumns);
  (void)grid.ColWidths(0, 100);
  (void)grid.ColWidths(3, 0);
  for (std::int32_t c = 0; c < kColumns; ++c) grid.SetCell(c, 0, kTitles[c]);
  window.TableChanged(GridId::PlayerGrid);

  const std::string rosterCopy = src.tempFolder + kRosterMember;
  const std::string exhibitionCopy = src.tempFolder + kExhibitionFile;
  // A working copy left by an earlier run must not stand in for a file that cannot be
  // extracted or copied this time: that would show another game's roster.
  DeleteFileAt(rosterCopy);
  DeleteFileAt(exhibitionCopy);

  // Without the archive nothing can be extracted, so the grid keeps only its titles and the report
  // is incomplete.
  if (!RegularFileSize(src.archivePath)) {
    report.notes.push_back("no game archive at " + Quoted(src.archivePath));
    return report;
  }
  // A missing member is only noted, because the archive simply lacks it. Any other extraction
  // error, such as a member over kMaxRosterFileSize, is a refusal shown to the user.
  if (Status st = ExportFile(src.archivePath, kRosterMember, rosterCopy, 1, kMaxRosterFileSize); !st) {
    const Error& e = st.error();
    if (e.code == ErrorCode::NotFound) {
      report.notes.push_back(e.message);
    } else {
      report.refusals.push_back("roster database " + std::string(kRosterMember) + " of " +
                                Quoted(src.archivePath) + " not used: " + e.Describe());
    }
    return report;
  }
  // None of these three outcomes stops the run here. Because the working copy was deleted above,
  // the exhibition pass below then opens a file that was never made.
  const auto saveSize = RegularFileSize(src.savePath);
  if (!saveSize) {
    report.notes.push_back("no exhibition save at " + Quoted(src.savePath) +
                           " (the game writes it; without it the roster read stops)");
  } else if (*saveSize > kMaxRosterFileSize) {
    report.refusals.push_back("exhibition save " + Quoted(src.savePath) + " not used: " + Dec(*saveSize) +
                              " bytes, larger than any save of the game (" + Dec(kMaxRosterFileSize) + ")");
  } else if (!CopyFileOver(src.savePath, exhibitionCopy)) {
    report.refusals.push_back("exhibition save " + Quoted(src.savePath) +
                              " not used: it cannot be copied to " + Quoted(exhibitionCopy) +
                              " (disk full or folder not writable?)");
  }

  RunState s;
  // The database is opened once just for the team lookup, then closed; ReadPass reopens it for the
  // roster pass.
  const std::int32_t h = lib.TDBOpen(rosterCopy);
  if (h < 0) {
    report.refusals.push_back("roster database " + std::string(kRosterMember) + " of " +
                              Quoted(src.archivePath) + " refused: " + lib.LastOpenError());
    return report;
  }
  bool homeFound = false, awayFound = false;
  char abbr[kAbbrBuffer];
  // Walks a fixed 110 records of "STEA". A team matches on either abbreviation field; when several
  // records match, the last one's index wins. Only the low byte of "INDX" is kept, matching the
  // uint8_t team indices.
  for (std::int32_t r = 0; r < kSteaRecords; ++r) {
    if (lib.TDBTableRecordDeleted(h, "STEA", r)) continue;
    const std::string aabb = ReadText(lib, h, "STEA", "AABB", r, abbr, sizeof abbr);
    const std::string abbrText = ReadText(lib, h, "STEA", "ABBR", r, abbr, sizeof abbr);
    const auto index = static_cast<std::uint8_t>(lib.TDBFieldGetValueAsInteger(h, "STEA", "INDX", r) & 0xFF);
    if (aabb == src.homeAbbr || abbrText == src.homeAbbr) {
      s.homeIndex = index;
      homeFound = true;
    }
    if (aabb == src.awayAbbr || abbrText == src.awayAbbr) {
      s.awayIndex = index;
      awayFound = true;
    }
  }
  lib.TDBClose(h);
  if (!homeFound)
    report.notes.push_back("no team \"" + src.homeAbbr + "\" in the roster database (team index 0 used)");
  if (!awayFound)
    report.notes.push_back("no team \"" + src.awayAbbr + "\" in the roster database (team index 0 used)");

  std::string why;
  // The save is read first, so its entries come first in list order and win the name lookup below
  // over the database's entries. The refusal is added only when the save existed at an accepted
  // size.
  if (!ReadPass(lib, exhibitionCopy, src.homeAbbr, src.awayAbbr, s, why)) {
    if (saveSize && *saveSize <= kMaxRosterFileSize) {
      report.refusals.push_back("exhibition save " + Quoted(src.savePath) + " refused: " + why);
    }
    report.entries = std::move(s.players);
    return report;
  }
  // A failed second pass still returns the save's entries, but the report stays incomplete and the
  // grid keeps only its titles.
  if (!ReadPass(lib, rosterCopy, src.homeAbbr, src.awayAbbr, s, why)) {
    report.refusals.push_back("roster database " + std::string(kRosterMember) + " of " +
                              Quoted(src.archivePath) + " refused: " + why);
    report.entries = std::move(s.players);
    return report;
  }

  // The first entry in list order answers for its name.
  std::unordered_map<std::string, std::size_t> firstByName;
  // Names are keyed as "last first", the same form the statistics reader writes into PlayerStat
  // column 0. emplace keeps the first index for a name and ignores the later duplicates.
  for (std::size_t i = 0; i < s.players.size(); ++i)
    firstByName.emplace(s.players[i].LastName + " " + s.players[i].FirstName, i);
  std::int32_t w = 1;
  if (everyEntry) {
    for (std::size_t i = 0; i < s.players.size(); ++i) {
      // Skips every later entry with an already-seen name, so each name gets one row.
      if (firstByName[s.players[i].LastName + " " + s.players[i].FirstName] != i) continue;
      grid.RowCount(w + 1);
      WriteRow(grid, w++, s.players[i], locale.DecimalSeparator());
    }
  } else {
    bool statChanged = false;
    // Gives one grid row per PlayerStat row whose name is known. A name that appears in several
    // PlayerStat rows gets a row each time, and every such row receives the player ID in column
    // 12.
    for (std::int32_t k = 1; k < window.PlayerStat.RowCount(); ++k) {
      const auto found = firstByName.find(window.PlayerStat.GetCell(0, k));
      if (found == firstByName.end()) continue;
      const TPlayerRec& p = s.players[found->second];
      grid.RowCount(w + 1);
      window.PlayerStat.SetCell(12, k, p.PlayerIdText);
      statChanged = true;
      WriteRow(grid, w, p, locale.DecimalSeparator());
      ++w;
    }
    if (statChanged) window.TableChanged(GridId::PlayerStat);
  }
  // Here w is the next free row, so w == 1 means no row was written.
  if (s.players.empty()) {
    report.notes.push_back("neither file lists a player of these teams");
  } else if (w == 1) {
    report.notes.push_back("no player of the game's statistics is named in the files");
  }
  window.TableChanged(GridId::PlayerGrid);
  // ManualSave is enabled, and `complete` set, only when both passes ran.
  window.Enable(CommandId::ManualSave, true);
  report.complete = true;
  report.entries = std::move(s.players);
  return report;
}

RosterReadReport ReadRosters(MainWindowState& window, const RuntimeValues& rt, IRegistry& registry,
                             ILocale& locale, TdbLibrary& lib) {
  RosterSources src;
  src.archivePath = rt.RosterArchivePath;
  // The save lies in the NHL07 folder of the documents folder named by the registry's "Personal"
  // shell-folder value.
  const std::string documents = ReadRegString(registry, "HCU", kShellFoldersKey, "Personal");
  src.savePath = documents + "\\NHL07\\" + kExhibitionFile;
  src.tempFolder = rt.TempFolder;
  src.homeAbbr = rt.HomeTeamAbbr;
  src.awayAbbr = rt.AwayTeamAbbr;
  return ReadRosterFiles(window, src, locale, lib);
}

// Convenience overload that builds its own TdbLibrary for the one run.
RosterReadReport ReadRosters(MainWindowState& window, const RuntimeValues& rt, IRegistry& registry,
                             ILocale& locale) {
  TdbLibrary lib;
  return ReadRosters(window, rt, registry, locale, lib);
}

}  // namespace rw
