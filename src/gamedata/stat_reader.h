#pragma once
// The statistics reader: refreshes the rules, team statistics, player statistics and game
// summary tables of the main window from the game's memory, in one pass.

#include <array>
#include <string>

#include "gamedata/player_names.h"
#include "gamelink/addresses.h"
#include "gamelink/game_link.h"
#include "model/main_window.h"
#include "model/runtime.h"

namespace rw {

// The titles of the team statistics table, column by column. Logs compare tables by these texts,
// so whatever builds the table uses them.
inline constexpr std::array<const char*, 17> kTeamStatTitles = {
    "",          "Team",          "Goal",    "Shot", "SH goal",   "Breakaway",
    "Onetimers", "Onetimer goal", "Faceoff", "Hits", "Penalties", "EN goal",
    "GP1",       "GP2",           "GP3",     "GOT",  "PP"};

// Rebuilds RulesGrid, StatGrid, PlayerStat and SummaryGrid of `window` (announcing each), with
// one ReadNHLMem per statistics value; the team abbreviations come from `rt`.
void readstat(IGameLink& link, MainWindowState& window, const DataAddresses& addresses,
              const RuntimeValues& rt);

}  // namespace rw
