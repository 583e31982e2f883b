// Writes a game description in the format ParseGameDescription reads.

#include <nlohmann/json.hpp>

#include "sim/game_description.h"

namespace rw::sim {
namespace {

using nlohmann::ordered_json;

// Writes compact JSON on one line. Bytes that are not valid UTF-8, such as names already converted
// to a code page, become U+FFFD instead of making dump throw.
std::string Dump(const ordered_json& j) {
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// This is the inverse of the parser's "mm:ss": 725 gives "12:05". Minutes always get at least two
// digits.
std::string Clock(int seconds) {
  const int mm = seconds / 60, ss = seconds % 60;
  std::string out = (mm < 10 ? "0" : "") + std::to_string(mm) + ":";
  return out + (ss < 10 ? "0" : "") + std::to_string(ss);
}

const char* TeamText(int team) {
  return team == 0 ? "home" : "away";
}

const char* GoalKindText(std::uint8_t kind) {
  switch (kind) {
    case kKindPowerPlayGoal:
      return "powerplay";
    case kKindShortHandedGoal:
      return "shorthanded";
    case kKindEmptyNetGoal:
      return "emptynet";
    case kKindPowerPlayGoal2:
      return "powerplay2";
    default:
      return "even";
  }
}

ordered_json Event(const ScriptEvent& e) {
  // The names are indexed by the enum's value, so they must stay in the order of ScriptEventType's
  // declaration.
  static const char* kNames[] = {"start",  "goal",     "penalty",  "shot",   "hit", "faceoff",
                                 "period", "overtime", "shootout", "record", "end"};
  ordered_json j;
  j["event"] = kNames[static_cast<int>(e.type)];
  if (e.time) j["time"] = Clock(*e.time);
  switch (e.type) {
    case ScriptEventType::Goal:
      j["team"] = TeamText(e.team);
      j["scorer"] = e.player;
      // Only values that differ from the parser's defaults are written, so reading the line back
      // yields the same ScriptEvent.
      if (e.assist1 != kNoAssist) {
        j["assists"] = ordered_json::array({e.assist1});
        if (e.assist2 != kNoAssist) j["assists"].push_back(e.assist2);
      }
      if (e.goalKind != kKindGoal) j["kind"] = GoalKindText(e.goalKind);
      if (e.onetimer) j["style"] = "onetimer";
      // Written after "onetimer", so "breakaway" is the one kept when both flags are set.
      if (e.breakaway) j["style"] = "breakaway";
      break;
    case ScriptEventType::Penalty: {
      j["team"] = TeamText(e.team);
      j["player"] = e.player;
      // A code is split into severity*32 + infraction. For example, 74 gives a major for
      // infraction 10, 128 gives "misconduct", and 100 (severity 3) falls back to the raw "code".
      const int code = e.penaltyCode, infraction = code % 32, severity = code / 32;
      if (code == kGameMisconductCode) {
        j["severity"] = "misconduct";
      } else if (infraction >= 1 && infraction <= 23 && severity <= 2) {
        static const char* kSeverities[] = {"minor", "double minor", "major"};
        j["infraction"] = infraction;
        j["severity"] = kSeverities[severity];
      } else {
        j["code"] = code;
      }
      break;
    }
    case ScriptEventType::Shot:
    case ScriptEventType::Hit:
    case ScriptEventType::Faceoff:
      j["team"] = TeamText(e.team);
      if (e.type != ScriptEventType::Faceoff) j["player"] = e.player;
      if (e.count != 1) j["count"] = e.count;
      if (e.type == ScriptEventType::Shot && e.onetimer) j["onetimer"] = true;
      break;
    case ScriptEventType::Record: {
      static const char* kFields[8] = {"minutes", "seconds", "period", "kind",
                                       "team",    "player",  "byte6",  "byte7"};
      // All eight bytes are written, so the defaults derived from time and period never apply on
      // read-back.
      for (std::size_t b = 0; b < 8; ++b) j[kFields[b]] = e.raw[b];
      break;
    }
    default:
      break;
  }
  return j;
}

ordered_json Team(const TeamDesc& t) {
  ordered_json j;
  j["name"] = t.name;
  j["abbreviation"] = t.abbreviation;
  j["players"] = ordered_json::array();
  // All 20 slots are written, empty ones included, so slot numbers keep their place.
  for (const auto& p : t.players) j["players"].push_back({{"first", p.first}, {"last", p.last}});
  return j;
}

// Fixed width, upper case: Hex(0x2A, 4) gives "0x002A", which the parser's Integer reads back as
// hex.
std::string Hex(unsigned v, int digits) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out = "0x";
  for (int d = digits - 1; d >= 0; --d) out += kDigits[(v >> (4 * d)) & 0xF];
  return out;
}

}  // namespace

// The rules are always written, even when all zero. Each top-level entry and each script event
// gets its own line.
std::string WriteGameDescription(const GameDescription& game) {
  ordered_json rules;
  rules["word"] = Hex(game.rules.word, 8);
  rules["block"] = ordered_json::array();
  for (std::uint16_t v : game.rules.block) rules["block"].push_back(Hex(v, 4));

  std::string out = "{\n";
  out += "  \"title\": " + Dump(game.title) + ",\n";
  out += "  \"home\": " + Dump(Team(game.teams[0])) + ",\n";
  out += "  \"away\": " + Dump(Team(game.teams[1])) + ",\n";
  out += "  \"rules\": " + Dump(rules) + ",\n";
  out += "  \"script\": [\n";
  for (std::size_t i = 0; i < game.script.size(); ++i)
    out += "    " + Dump(Event(game.script[i])) + (i + 1 < game.script.size() ? ",\n" : "\n");
  out += "  ]\n}\n";
  return out;
}

}  // namespace rw::sim
