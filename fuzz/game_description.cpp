// The game-description reader: any text gives a description or an error that names the place,
// never an exception; a description that parses keeps every limit the simulator relies on.
#include <string_view>

#include "fuzz_support.h"
#include "sim/game_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto game = sim::ParseGameDescription(text);
  if (!game) {
    RW_FUZZ_CHECK(!game.error().message.empty());
    return 0;
  }
  RW_FUZZ_CHECK(!game->script.empty() && game->script.size() <= sim::kMaxScriptEvents);
  RW_FUZZ_CHECK(game->script.front().type == sim::ScriptEventType::Start);
  RW_FUZZ_CHECK(game->script.back().type == sim::ScriptEventType::End);
  for (const auto& team : game->teams) {
    RW_FUZZ_CHECK(team.name.size() <= sim::kTeamNameSize && team.abbreviation.size() <= sim::kTeamAbbrSize);
    for (const auto& p : team.players)
      RW_FUZZ_CHECK(p.first.size() <= sim::kNameFieldSize && p.last.size() <= sim::kNameFieldSize);
  }
  for (const auto& e : game->script) {
    RW_FUZZ_CHECK(e.team == 0 || e.team == 1);
    RW_FUZZ_CHECK(e.player >= 0 && e.player < sim::kPlayersPerTeam);
    RW_FUZZ_CHECK(e.count >= 1);
  }
  return 0;
}
