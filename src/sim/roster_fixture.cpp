/*
 * Builds game roster databases of teams and players and writes them where the game reads them.
 * BuildRosterDatabase turns team and player rows into bio, roster, team, goalie rating, play and
 * skater rating tables, assigning each player the next record of each table it has, then marks
 * deleted records and fills unused slots. WriteRosterFixture derives every player's ids, size and
 * ratings from team and slot, splits players between a roster database packed into an archive and
 * an exhibition database written as a file, and returns the paths and team indexes. The Fixture*
 * functions recompute those derived values.
 */
#include "sim/roster_fixture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/files.h"
#include "common/native_path.h"
#include "common/paths.h"
#include "gamedata/viv.h"

namespace rw::sim {

// Rating columns in record order; a rating's position in its list, not its name, decides its
// generated value.
const std::vector<std::string> kSkaterRatingFields = {
    "BALA", "PENA", "SACC", "WACC", "FACE", "ACCE", "SPEE", "POTE", "DEKG", "CHKG", "TOUG", "PUCK",
    "AGIL", "HERO", "AGGR", "PRES", "PASS", "ENDU", "INJU", "SPOW", "WPOW", "FIGH", "ODBI"};
const std::vector<std::string> kGoalieRatingFields = {"BRKA", "REBC", "SREC", "SPEE", "POKE", "INTE",
                                                      "POTE", "TOUG", "AGIL", "PASS", "ENDU", "5HOL",
                                                      "GSH_", "SSH_", "GSL_", "SSL_", "CONS", "FIGH"};

namespace {

std::vector<TdbFieldSpec> RatingSpecs(const std::vector<std::string>& names) {
  // INDX always comes first; FIGH is 2 bits, ODBI a signed 4 bits, and all other ratings 6 bits,
  // holding 0 to 63.
  std::vector<TdbFieldSpec> specs = {{"INDX", kTdbUnsigned, 16}};
  for (const std::string& n : names) {
    if (n == "FIGH") {
      specs.push_back({n, kTdbUnsigned, 2});
    } else if (n == "ODBI") {
      specs.push_back({n, kTdbSigned, 4});
    } else {
      specs.push_back({n, kTdbUnsigned, 6});
    }
  }
  return specs;
}

// The value of the k-th rating field for a base, kept inside the field's width.
std::int64_t RatingValue(const TdbField& f, std::int64_t base, std::size_t k) {
  // The value is (base + k) modulo 2^width, made non-negative, then shifted into the signed range
  // for signed fields: ODBI with base 20 at k = 22 gives 42 % 16 = 10, stored as 2.
  const std::int64_t span = std::int64_t{1} << f.bitWidth;
  const std::int64_t v = ((base + static_cast<std::int64_t>(k)) % span + span) % span;
  return f.type == kTdbSigned ? v - span / 2 : v;
}

Status Fail(const std::string& what) {
  return MakeError(ErrorCode::Usage, "roster fixture: " + what);
}

class TableFiller {
 public:
  TableFiller(TdbDatabase& db, TdbTable& t) : db_(db), t_(t) {}
  // A value the column cannot hold becomes a usage error naming table, field and value.
  Status Int(const char* field, std::uint32_t r, std::int64_t v) {
    if (!SetInteger(db_, t_, field, r, v))
      return Fail(t_.name + "." + field + " cannot hold " + std::to_string(v));
    return Status::Ok();
  }
  Status Text(const char* field, std::uint32_t r, const std::string& v) {
    if (!SetString(t_, field, r, v)) return Fail(t_.name + "." + field + " cannot hold \"" + v + "\"");
    return Status::Ok();
  }
  // Names the table lacks are skipped, so one map can carry values for several tables; values
  // apply in name order.
  Status Overrides(std::uint32_t r, const std::map<std::string, std::int64_t>& values) {
    for (const auto& [name, v] : values) {
      if (!t_.FindField(name)) continue;
      if (auto s = Int(name.c_str(), r, v); !s) return s;
    }
    return Status::Ok();
  }

 private:
  TdbDatabase& db_;
  TdbTable& t_;
};

// Unused slots of a real table hold leftovers; the reader must not look at them.
void FillStaleSlots(TdbTable& t) {
  // Bytes past the used records are set to 0xA5, so a reader that looks at capacity instead of the
  // record count sees non-zero garbage.
  const std::size_t used = static_cast<std::size_t>(t.recordCount) * t.recordSize;
  std::fill(t.records.begin() + static_cast<std::ptrdiff_t>(used), t.records.end(), std::uint8_t{0xA5});
}

// Returns the error of a failed Status or Result from the enclosing function.
#define RW_TRY(expr)             \
  do {                           \
    if (auto s_ = (expr); !s_) { \
      return s_.error();         \
    }                            \
  } while (0)

}  // namespace

Result<TdbDatabase> BuildRosterDatabase(const std::vector<RosterTeamRow>& teams,
                                        const std::vector<RosterPlayerRow>& players) {
  // Counts are cut to 16 bits, the type of a table's record count.
  const auto count = [&](auto pred) {
    return static_cast<std::uint16_t>(std::count_if(players.begin(), players.end(), pred));
  };
  const std::uint16_t nRost = count([](const RosterPlayerRow& p) { return p.HasRoster; });
  const std::uint16_t nPlay = count([](const RosterPlayerRow& p) { return p.HasPlay; });
  const std::uint16_t nBio = count([](const RosterPlayerRow& p) { return p.HasBio; });
  const std::uint16_t nSkater = count([](const RosterPlayerRow& p) { return p.HasRatings && !p.Goalie; });
  const std::uint16_t nGoalie = count([](const RosterPlayerRow& p) { return p.HasRatings && p.Goalie; });
  // The AABB column exists only when some team has an alternate abbreviation; all teams then fill
  // it.
  const bool altAbbr =
      std::any_of(teams.begin(), teams.end(), [](const RosterTeamRow& t) { return !t.AltAbbr.empty(); });

  const bool anyDeleted =
      std::any_of(players.begin(), players.end(), [](const RosterPlayerRow& p) { return p.Deleted; });

  TdbDatabase db;
  // Every table gets three spare slots beyond its records, and, when any player is deleted, a
  // leading 16-bit FREE column.
  const auto add = [&](const char* name, std::vector<TdbFieldSpec> specs, std::uint16_t n) -> Status {
    if (anyDeleted) specs.insert(specs.begin(), {"FREE", kTdbBinary, 16});
    auto t = NewTable(name, specs, static_cast<std::uint16_t>(n + 3), n);
    if (!t) return t.error();
    db.tables.push_back(std::move(*t));
    return Status::Ok();
  };
  RW_TRY(add("SPBT",
             {{"INDX", kTdbUnsigned, 16},
              {"FNME", kTdbString, 160},
              {"LNME", kTdbString, 160},
              {"HEIG", kTdbUnsigned, 5},
              {"WEIG", kTdbUnsigned, 8},
              {"POS_", kTdbUnsigned, 3},
              {"HAND", kTdbUnsigned, 1},
              {"TEAM", kTdbUnsigned, 8}},
             nBio));
  RW_TRY(add("ROST",
             {{"TEAM", kTdbUnsigned, 8},
              {"INDX", kTdbUnsigned, 16},
              {"JERS", kTdbUnsigned, 7},
              {"DRES", kTdbUnsigned, 2}},
             nRost));
  // Without teams, as for the exhibition database, no STEA table is made.
  if (!teams.empty()) {
    std::vector<TdbFieldSpec> specs = {
        {"INDX", kTdbUnsigned, 8}, {"ABBR", kTdbString, 32}, {"NAME", kTdbString, 256}};
    if (altAbbr) specs.push_back({"AABB", kTdbString, 32});
    RW_TRY(add("STEA", specs, static_cast<std::uint16_t>(teams.size())));
  }
  RW_TRY(add("SGAI", RatingSpecs(kGoalieRatingFields), nGoalie));
  RW_TRY(add("PLAY", {{"INDX", kTdbUnsigned, 16}, {"ID__", kTdbUnsigned, 16}}, nPlay));
  RW_TRY(add("SPAI", RatingSpecs(kSkaterRatingFields), nSkater));

  if (TdbTable* t = db.FindTable("STEA")) {
    TableFiller f(db, *t);
    for (std::uint32_t r = 0; r < teams.size(); ++r) {
      RW_TRY(f.Int("INDX", r, teams[r].Index));
      RW_TRY(f.Text("ABBR", r, teams[r].Abbr));
      RW_TRY(f.Text("NAME", r, teams[r].Name));
      if (altAbbr) RW_TRY(f.Text("AABB", r, teams[r].AltAbbr));
    }
  }
  // Each counter is the next record of its table, so a player's records follow the player order in
  // each table it appears in.
  std::uint32_t rost = 0, play = 0, bio = 0, skater = 0, goalie = 0;
  std::vector<std::pair<TdbTable*, std::uint32_t>> toDelete;
  // Deleted records are remembered here and marked only after all filling, so they still hold the
  // player's data.
  const auto remember = [&](const RosterPlayerRow& p, const char* table, std::uint32_t r) {
    if (p.Deleted) toDelete.emplace_back(db.FindTable(table), r);
  };
  for (const RosterPlayerRow& p : players) {
    if (p.HasRoster) remember(p, "ROST", rost);
    if (p.HasPlay) remember(p, "PLAY", play);
    if (p.HasBio) remember(p, "SPBT", bio);
    if (p.HasRatings) remember(p, p.Goalie ? "SGAI" : "SPAI", p.Goalie ? goalie : skater);
    if (p.HasRoster) {
      TableFiller f(db, *db.FindTable("ROST"));
      RW_TRY(f.Int("TEAM", rost, p.Team));
      RW_TRY(f.Int("INDX", rost, p.RosterIndex));
      // Jersey numbers run from 1 to 98.
      RW_TRY(f.Int("JERS", rost, (p.PlayerId % 98) + 1));
      RW_TRY(f.Int("DRES", rost, 1));
      ++rost;
    }
    if (p.HasPlay) {
      TableFiller f(db, *db.FindTable("PLAY"));
      RW_TRY(f.Int("INDX", play, p.RosterIndex));
      RW_TRY(f.Int("ID__", play, p.PlayerId));
      ++play;
    }
    if (p.HasBio) {
      TdbTable& t = *db.FindTable("SPBT");
      TableFiller f(db, t);
      RW_TRY(f.Int("INDX", bio, p.PlayerId));
      RW_TRY(f.Text("FNME", bio, p.FirstName));
      RW_TRY(f.Text("LNME", bio, p.LastName));
      RW_TRY(f.Int("HEIG", bio, p.Height));
      RW_TRY(f.Int("WEIG", bio, p.Weight));
      // Goalies get position 4 and skaters their id modulo 4.
      RW_TRY(f.Int("POS_", bio, p.Goalie ? 4 : p.PlayerId % 4));
      // Only the team's low 8 bits fit the 8-bit field.
      RW_TRY(f.Int("TEAM", bio, p.Team & 0xFF));
      RW_TRY(f.Overrides(bio, p.Values));
      ++bio;
    }
    if (p.HasRatings) {
      const auto& names = p.Goalie ? kGoalieRatingFields : kSkaterRatingFields;
      TdbTable& t = *db.FindTable(p.Goalie ? "SGAI" : "SPAI");
      // A reference, so the increment below advances the goalie or skater counter that was used.
      std::uint32_t& r = p.Goalie ? goalie : skater;
      TableFiller f(db, t);
      RW_TRY(f.Int("INDX", r, p.PlayerId));
      for (std::size_t k = 0; k < names.size(); ++k) {
        RW_TRY(f.Int(names[k].c_str(), r, RatingValue(*t.FindField(names[k]), p.RatingBase, k)));
      }
      // Overrides come after the generated values and replace them.
      RW_TRY(f.Overrides(r, p.Values));
      ++r;
    }
  }
  for (const auto& [t, r] : toDelete) {
    if (!MarkDeleted(db, *t, r))
      return Fail("cannot delete slot " + std::to_string(r) + " of " + t->name).error();
  }
  // Stale slots are filled after deletion, last before returning.
  for (TdbTable& t : db.tables) FillStaleSlots(t);
  return db;
}

// Needs at least two teams, each with at least 19 players. Team 0's player 2 goes to both
// databases, players 5 and 18 only to the exhibition one; team 1's player 3 goes only to the
// exhibition one and player 7 to neither.
void ApplySourceMix(RosterFixtureInput& input) {
  if (input.Teams.size() < 2) return;
  input.Teams[0].Players[2].Source = RosterSource::Both;
  input.Teams[0].Players[5].Source = RosterSource::Exhibition;
  input.Teams[0].Players[18].Source = RosterSource::Exhibition;
  input.Teams[1].Players[3].Source = RosterSource::Exhibition;
  input.Teams[1].Players[7].Source = RosterSource::Nowhere;
}

std::int64_t FixturePlayerId(int team, int slot) {
  // Team 0 slot 0 is 1000 and team 1 slot 19 is 1119; extra teams continue the team numbering.
  return 1000 + 100 * team + slot;
}

namespace {
std::int64_t RatingBase(std::int64_t id, bool exhibition) {
  // The exhibition base is 5 higher than the roster one: id 1003 gives 7021 % 50 = 21 in the
  // roster and 26 in the exhibition.
  return (id * 7) % 50 + (exhibition ? 5 : 0);
}
}  // namespace

std::int64_t FixtureRating(std::int64_t playerId, int field, bool exhibition) {
  // Equals the stored value of a 6-bit rating at position `field` of its list; FIGH and ODBI are
  // narrower and wrap differently.
  return (RatingBase(playerId, exhibition) + field) % 64;
}
std::int64_t FixtureHeight(std::int64_t playerId) {
  // Heights 14 to 23 fit the 5-bit HEIG column, and weights 20 to 79 fit the 8-bit WEIG one.
  return 14 + playerId % 10;
}
std::int64_t FixtureWeight(std::int64_t playerId) {
  return 20 + playerId % 60;
}

Result<RosterFixtureResult> WriteRosterFixture(const RosterFixtureInput& input) {
  RosterFixtureResult result;
  std::vector<RosterTeamRow> teams;
  for (std::size_t i = 0; i < input.Teams.size(); ++i) {
    // Input teams take odd indexes from 3: 3, 5, 7 and so on.
    const std::int64_t index = 3 + 2 * static_cast<std::int64_t>(i);
    result.TeamIndexes.push_back(index);
    teams.push_back({index, input.Teams[i].Abbr, "", input.Teams[i].Name});
  }
  std::vector<FixtureTeam> extras;
  // Extra teams take the lowest indexes not yet used: with two input teams at 3 and 5, four extras
  // get 0, 1, 2 and 4.
  std::int64_t nextIndex = 0;
  for (int e = 0; e < input.ExtraTeams; ++e) {
    while (std::find(result.TeamIndexes.begin(), result.TeamIndexes.end(), nextIndex) !=
           result.TeamIndexes.end()) {
      ++nextIndex;
    }
    FixtureTeam t;
    t.Abbr = "Q" + std::to_string(e);
    t.Name = "Extra Team " + std::to_string(e);
    // Each extra team has 20 players named by number, all in the roster only.
    for (int j = 0; j < 20; ++j)
      t.Players[static_cast<std::size_t>(j)] = {"First" + std::to_string(j), t.Name, RosterSource::Roster};
    teams.push_back({nextIndex, t.Abbr, "", t.Name});
    result.TeamIndexes.push_back(nextIndex++);
    extras.push_back(std::move(t));
  }
  // The returned indexes cover only the input teams.
  result.TeamIndexes.resize(input.Teams.size());
  std::reverse(teams.begin(), teams.end());  // record positions differ from the team indexes

  std::vector<RosterPlayerRow> roster, exhibition;
  std::vector<const FixtureTeam*> all;
  for (const FixtureTeam& t : input.Teams) all.push_back(&t);
  for (const FixtureTeam& t : extras) all.push_back(&t);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The list was reversed above, so team i's index is read from the far end.
    const std::int64_t index = teams[teams.size() - 1 - i].Index;
    for (int j = 0; j < 20; ++j) {
      const FixturePlayer& fp = all[i]->Players[static_cast<std::size_t>(j)];
      RosterPlayerRow row;
      row.Team = index;
      row.PlayerId = FixturePlayerId(static_cast<int>(i), j);
      row.RosterIndex = row.PlayerId + 4000;
      row.Goalie = j >= 18;
      row.FirstName = fp.FirstName;
      row.LastName = fp.LastName;
      row.Height = FixtureHeight(row.PlayerId);
      row.Weight = FixtureWeight(row.PlayerId);
      // A player in both lists appears in each with its own rating base.
      if (fp.Source == RosterSource::Roster || fp.Source == RosterSource::Both) {
        row.RatingBase = RatingBase(row.PlayerId, false);
        roster.push_back(row);
      }
      if (fp.Source == RosterSource::Exhibition || fp.Source == RosterSource::Both) {
        row.RatingBase = RatingBase(row.PlayerId, true);
        exhibition.push_back(row);
      }
    }
  }

  auto rosterDb = BuildRosterDatabase(teams, roster);
  if (!rosterDb) return rosterDb.error();
  // The exhibition database has players but no team table.
  auto exhibitionDb = BuildRosterDatabase({}, exhibition);
  if (!exhibitionDb) return exhibitionDb.error();
  auto rosterBytes = WriteTdb(*rosterDb);
  if (!rosterBytes) return rosterBytes.error();
  auto exhibitionBytes = WriteTdb(*exhibitionDb);
  if (!exhibitionBytes) return exhibitionBytes.error();
  auto archive = WriteViv({{"nhl2007PC.tdb", std::move(*rosterBytes), true},
                           {"version.txt", Bytes{'N', 'H', 'L', '0', '7'}, false}});
  if (!archive) return archive.error();

  // The game folder is joined without a separator, so it must end with one; the documents folder
  // gets a backslash added.
  result.RosterArchivePath = input.GameFolder + "db\\db.viv";
  result.ExhibitionPath = input.DocumentsFolder + "\\NHL07\\exhibition.exh";
  std::error_code ec;
  // The error_code overloads do not throw; ec is not examined, and the writes below return their
  // own errors.
  std::filesystem::create_directories(NativePath(input.GameFolder + "db"), ec);
  std::filesystem::create_directories(NativePath(input.DocumentsFolder + "\\NHL07"), ec);
  RW_TRY(WriteFileAtomic(result.RosterArchivePath, *archive));
  RW_TRY(WriteFileAtomic(result.ExhibitionPath, *exhibitionBytes));
  return result;
}

bool WriteDocumentsFolderValue(IRegistry& registry, const std::string& documentsFolder) {
  // Stores the folder as the Personal value under the Shell Folders key of the current user's
  // hive, returning WriteRegString's result.
  return WriteRegString(registry, "HCU",
                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Personal",
                        documentsFolder);
}

}  // namespace rw::sim
