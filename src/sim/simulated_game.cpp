/*
 * Turns a game choice into a ready simulator. ChooseGame resolves a built-in name, a description
 * file, a seeded generated game or the default game; GameRosterInput copies each team's name,
 * abbreviation and player names into the roster fixture's input and applies the source mix.
 * SetUpSimulatedGame creates the game and documents folders below the given folder and writes the
 * roster archive and exhibition save there. Only after that does it build the GameSimulator,
 * because the simulator's options carry the save path that the write returns.
 */
#include "sim/simulated_game.h"

#include "common/files.h"
#include "common/paths.h"
#include "sim/game_generator.h"
#include "sim/roster_fixture.h"

namespace rw::sim {

Result<GameDescription> ChooseGame(const std::string& game, std::optional<std::uint64_t> seed,
                                   const std::string& teams, int codePage) {
  if (!game.empty()) {
    // A built-in name wins over a file of that name in the current folder ("./default" reaches it).
    if (BuiltInGameJson(game)) return BuiltInGame(game);
    // Reads at most 16 MiB; a failed read is returned with its own error.
    auto text = ReadWholeFile(game, 16 * 1024 * 1024);
    if (!text) return text.error();
    auto parsed = ParseGameDescription(ToString(*text), codePage);
    // A parse error keeps its code and gets the file name put before its message.
    if (!parsed) return MakeError(parsed.error().code, game + ": " + parsed.error().message);
    return parsed;
  }
  if (!seed) return BuiltInGame(BuiltInGameNames().front());
  GeneratorChoice choice;
  if (!teams.empty()) {
    // Splits at the first colon, so "HAL:KEL" gives home "HAL" and away "KEL", and any further
    // colon stays in the away part.
    const auto colon = teams.find(':');
    if (colon == std::string::npos)
      return MakeError(ErrorCode::Usage, "teams are given as HOME:AWAY, e.g. HAL:KEL");
    choice.home = teams.substr(0, colon);
    choice.away = teams.substr(colon + 1);
  }
  return GenerateGame(*seed, choice);
}

Result<SimulatedGame> SetUpSimulatedGame(const std::string& gameFile, const std::string& folder,
                                         std::uint32_t codeSeed) {
  // Code page 0, so a description file's names are not converted.
  auto game = ChooseGame(gameFile, std::nullopt);
  if (!game) return game.error();
  return SetUpSimulatedGame(std::move(*game), folder, codeSeed);
}

RosterFixtureInput GameRosterInput(const GameDescription& game, std::string gameFolder,
                                   std::string documentsFolder) {
  RosterFixtureInput roster;
  roster.GameFolder = std::move(gameFolder);
  roster.DocumentsFolder = std::move(documentsFolder);
  for (const auto& team : game.teams) {
    FixtureTeam t;
    t.Name = team.name;
    t.Abbr = team.abbreviation;
    // Indexes team.players by the fixture's 20 slots, so each team needs at least that many
    // players.
    for (std::size_t j = 0; j < t.Players.size(); ++j) {
      t.Players[j].FirstName = team.players[j].first;
      t.Players[j].LastName = team.players[j].last;
    }
    roster.Teams.push_back(std::move(t));
  }
  ApplySourceMix(roster);
  return roster;
}

Result<SimulatedGame> SetUpSimulatedGame(GameDescription game, const std::string& folder,
                                         std::uint32_t codeSeed) {
  SimulatedGame out;
  CreateFolder(folder);
  // Ends with a backslash because the roster writer appends "db\db.viv" and the simulator appends
  // its executable name directly.
  out.gameFolder = JoinSystemPath(folder, "NHL07") + "\\";
  out.documentsFolder = JoinSystemPath(folder, "Documents");
  CreateFolder(out.gameFolder);
  CreateFolder(out.documentsFolder);

  RosterFixtureInput roster = GameRosterInput(game, out.gameFolder, out.documentsFolder);
  auto written = WriteRosterFixture(roster);
  if (!written) return written.error();

  SimOptions options;
  options.seed = codeSeed;
  options.gameFolder = out.gameFolder;
  // Uses the save path WriteRosterFixture reports rather than building it again here.
  options.exhibitionSavePath = written->ExhibitionPath;
  out.simulator = std::make_unique<GameSimulator>(std::move(game), options);
  return out;
}

}  // namespace rw::sim
