#pragma once
// A short game written out by hand, the source of the reference files under tests/data/reference
// (the home player's log of it, its player statistics as XLS). Literal tables rather than the
// simulator's output, so that those files change only when a file format does. The texts are in
// code page 1251, as a Russian league's players have them: one name holds bytes above 127.

#include <array>
#include <initializer_list>
#include <string>

#include "common/datetime.h"
#include "model/cell_table.h"

namespace rw::test {

struct ReferenceGame {
  // Rosters, player statistics, team statistics, summary, rules: the log's order.
  std::array<TCellTable, 5> tables;
  std::string user = "Player1";
  std::string home = "WSH";
  std::string away = "PIT";
  int codePage = 1251;
  LocalDateTime gameEnd{2007, 3, 5, 21, 14, 31};
  LocalDateTime writtenAt{2007, 3, 5, 21, 14, 34};  // minutes and seconds give the log's key: 14+34+14+31
};

namespace reference_detail {
inline TCellTable Rows(std::initializer_list<std::initializer_list<const char*>> rows) {
  const auto cols = static_cast<std::int32_t>(rows.begin()->size());
  TCellTable t(cols, static_cast<std::int32_t>(rows.size()));
  std::int32_t r = 0;
  for (const auto& row : rows) {
    std::int32_t c = 0;
    for (const char* text : row) t.SetCell(c++, r, text);
    ++r;
  }
  return t;
}
}  // namespace reference_detail

inline ReferenceGame MakeReferenceGame() {
  using reference_detail::Rows;
  // "Петров" in code page 1251.
  const char* const petrov = "\xCF\xE5\xF2\xF0\xEE\xE2";
  ReferenceGame g;
  g.tables[0] = Rows({{"Player Name", "Team", "Pos", "Overall", "Speed", "Passing"},
                      {"A. Kovac", "WSH", "C", "84", "88", "81"},
                      {petrov, "WSH", "D", "79", "74", "77"},
                      {"J. Lindqvist", "WSH", "G", "86", "70", "62"},
                      {"M. O'Reilly", "PIT", "LW", "82", "85", "79"},
                      {"T. Brandt", "PIT", "D", "77", "72", "75"},
                      {"S. Moreau", "PIT", "G", "80", "68", "60"}});
  (void)g.tables[0].ColWidths(0, 100);
  (void)g.tables[0].ColWidths(3, 0);
  g.tables[1] = Rows({{"Player Name", "Team", "Pos", "Time", "Goal", "Asst", "PIMS", "+/-", "PPG/GA",
                       "SHG/ENG", "Shoot/SA", "Hits", "Player ID"},
                      {"A. Kovac", "WSH", "C", "21:40", "2", "0", "0", "2", "1", "0", "6", "1", "1001"},
                      {petrov, "WSH", "D", "24:05", "0", "1", "2", "1", "0", "0", "2", "4", "1003"},
                      {"J. Lindqvist", "WSH", "G", "60:00", "0", "0", "0", "0", "1", "0", "27", "0", "1018"},
                      {"M. O'Reilly", "PIT", "LW", "19:12", "1", "0", "0", "-1", "0", "0", "4", "2", "1401"},
                      {"T. Brandt", "PIT", "D", "22:51", "0", "0", "4", "-2", "0", "0", "1", "5", "1404"},
                      {"S. Moreau", "PIT", "G", "60:00", "0", "0", "0", "0", "2", "0", "31", "0", "1418"}});
  (void)g.tables[1].ColWidths(0, 100);
  g.tables[2] =
      Rows({{"", "Team", "Goal", "Shot", "SH goal", "Breakaway", "Onetimers", "Onetimer goal", "Faceoff",
             "Hits", "Penalties", "EN goal", "GP1", "GP2", "GP3", "GOT", "PP"},
            {"Home", "WSH", "2", "31", "0", "2", "9", "1", "27", "14", "2", "0", "1", "0", "1", "0", "1/3"},
            {"Away", "PIT", "1", "28", "0", "1", "6", "0", "23", "18", "3", "0", "0", "1", "0", "0", "0/2"}});
  g.tables[3] = Rows({{"Period", "Time", "Goal/Penalty", "Team", "Player Name", "Note"},
                      {"1st", "07:32", "Goal", "WSH", "A. Kovac", "PP"},
                      {"1st", "15:10", "Penalty", "WSH", petrov, "Minor (2 min)"},
                      {"2nd", "03:47", "Goal", "PIT", "M. O'Reilly", ""},
                      {"2nd", "11:02", "Penalty", "PIT", "T. Brandt", "Minor (2 min), Tripping"},
                      {"3rd", "18:55", "Goal", "WSH", "A. Kovac", ""}});
  (void)g.tables[3].ColWidths(4, 100);
  (void)g.tables[3].ColWidths(5, 100);
  g.tables[4] = Rows({{"Skill Level", "Injury", "Hero Rating", "Penalties", "Fighting", "Period Length"},
                      {"All-Star", "On", "Off", "On", "Off", "20"}});
  return g;
}

}  // namespace rw::test
