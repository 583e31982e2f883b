/*
 * Emulates the game's process memory for a scripted match. BuildMemory places headers at the image
 * base, a generated code section right after them and a zero-filled data block above the code,
 * then maps all three into link_. Play applies one script event to the team and player tallies,
 * the clock and the event records; Flush serialises that state into a fresh data image and writes
 * it over the data region. Step plays one event and flushes; PlayToEnd plays the rest and flushes
 * once. The constructor runs BuildMemory, so the data region is mapped before any Flush.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <set>

#include "common/bytes.h"
#include "sim/code_section.h"
#include "sim/game_generator.h"

namespace rw::sim {
namespace {

constexpr std::uint32_t kBaseOfCode = 0x1000;
constexpr std::uint32_t kHeadersSize = 0x1000;
constexpr std::uint32_t kPeOffset = 0x80;  // e_lfanew

// Offsets of the data from the data base.
constexpr std::uint32_t kRulesBlockAt = 0x000;
constexpr std::uint32_t kPeriodAt = 0x100;
constexpr std::uint32_t kInGameAt = 0x110;
constexpr std::uint32_t kAuxAt = 0x120;
constexpr std::uint32_t kTeamStatsAt = 0x202;  // the "Shot" field lies 2 bytes before it
constexpr std::uint32_t kPlayerStatsAt = 0x400;
constexpr std::uint32_t kTeamBlockAt = 0x800;
constexpr std::uint32_t kEventListAt = 0x2000;
constexpr std::uint32_t kDataSize = 0x4000;
// The event list's records, plus the zero record that ends it, must fit inside the data block.
static_assert(kEventListAt + 8 * (kMaxEventRecords + 1) <= kDataSize);
// Both team records must end before the event list starts.
static_assert(kTeamBlockAt + 2 * kTeamRecordStride <= kEventListAt);

// Rounds v up to a multiple of a, e.g. AlignUp(0x6800, 0x1000) = 0x7000; the result is truncated
// to 32 bits.
std::uint32_t AlignUp(std::uint64_t v, std::uint32_t a) {
  return static_cast<std::uint32_t>((v + a - 1) / a * a);
}

// The DOS header, PE signature, file header and 32-bit optional header of the executable.
Bytes ImageHeaders(std::uint32_t sizeOfCode, std::uint32_t sizeOfImage) {
  ByteWriter w;
  w.Append(std::string_view("MZ"));
  // 2 bytes of "MZ" plus 58 of padding put e_lfanew at offset 60.
  w.Fill(58);
  w.U32Le(kPeOffset);  // e_lfanew at +60
  // Pads up to kPeOffset, where the PE signature must start.
  w.Fill(kPeOffset - w.size());
  w.Append(std::string_view("PE\0\0", 4));
  // File header: i386, three sections, an optional header of 224 bytes, an executable image.
  w.U16Le(0x014C);
  w.U16Le(3);
  w.U32Le(0x4511A2C0);  // time stamp, autumn 2006
  w.U32Le(0);
  w.U32Le(0);
  w.U16Le(0xE0);
  w.U16Le(0x010F);
  // Optional header (PE32).
  w.U16Le(0x010B);
  w.U8(8);
  w.U8(0);
  w.U32Le(sizeOfCode);                                                // SizeOfCode: +28 from the signature
  w.U32Le(0x00200000);                                                // SizeOfInitializedData
  w.U32Le(0x00100000);                                                // SizeOfUninitializedData
  w.U32Le(kBaseOfCode + 0x100);                                       // AddressOfEntryPoint
  w.U32Le(kBaseOfCode);                                               // BaseOfCode: +44 from the signature
  // The first 4 KiB boundary after the code, e.g. a code size of 0x5800 gives 0x1000 + 0x5800 =
  // 0x6800, rounded up to 0x7000.
  w.U32Le(AlignUp(std::uint64_t{kBaseOfCode} + sizeOfCode, 0x1000));  // BaseOfData
  w.U32Le(GameImageBase);
  w.U32Le(0x1000);  // SectionAlignment
  w.U32Le(0x1000);  // FileAlignment
  w.U16Le(4);
  w.U16Le(0);
  w.U16Le(0);
  w.U16Le(0);
  w.U16Le(4);
  w.U16Le(0);
  w.U32Le(0);
  // The caller passes the data block's end minus the image base, so the image covers headers, code
  // and data.
  w.U32Le(sizeOfImage);
  w.U32Le(kHeadersSize);
  w.U32Le(0);  // CheckSum
  w.U16Le(2);  // Subsystem: Windows GUI
  w.U16Le(0);
  w.U32Le(0x100000);
  w.U32Le(0x1000);
  w.U32Le(0x100000);
  w.U32Le(0x1000);
  w.U32Le(0);
  w.U32Le(16);  // NumberOfRvaAndSizes; the 16 directories stay zero
  // Pads the headers to kHeadersSize, which equals kBaseOfCode, so the code section follows them
  // directly.
  w.Fill(kHeadersSize - w.size());
  return w.Take();
}

// Zeroes the whole field first, then copies at most `field` bytes: "Bob" in a 16-byte field leaves
// 13 zeros, a full-width text gets no NUL, and a longer one is cut.
void PutText(Bytes& data, std::uint32_t at, const std::string& text, std::size_t field) {
  std::fill_n(data.begin() + at, field, std::uint8_t{0});
  std::copy_n(text.begin(), std::min(text.size(), field), data.begin() + at);
}

// Keeps only the low byte, so -1 is stored as 0xFF.
void Put8(Bytes& data, std::uint32_t at, int v) {
  data[at] = static_cast<std::uint8_t>(v & 0xFF);
}
// Little-endian low 16 bits of v.
void Put16(Bytes& data, std::uint32_t at, int v) {
  data[at] = static_cast<std::uint8_t>(v & 0xFF);
  data[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

bool IsPowerPlayKind(std::uint8_t k) {
  return k == kKindPowerPlayGoal || k == kKindPowerPlayGoal2;
}
// Wraps any value, negative ones included, into 0..kPlayersPerTeam-1: for n slots, -1 gives n-1
// and n+3 gives 3.
int SlotOf(int v) {
  return ((v % kPlayersPerTeam) + kPlayersPerTeam) % kPlayersPerTeam;
}

}  // namespace

DataAddresses SimLayout::Expected() const {
  // Same order as the captures in BuildMemory.
  return DeriveAddresses({rulesWord, eventList, inGame, teamBlock, playerStats, period, aux, teamStats});
}

GameSimulator::GameSimulator(GameDescription game, SimOptions options)
    : game_(std::move(game)), options_(std::move(options)) {
  BuildMemory();
}

void GameSimulator::BuildMemory() {
  const std::size_t codeSize = std::clamp<std::size_t>(options_.codeSize, kMinCodeSize, kMaxCodeSize);
  layout_.codeBase = GameImageBase + kBaseOfCode;
  // By default the data block starts one 64 KiB boundary past the code's aligned end, e.g. code
  // ending at 0x4C8000 gives 0x4D0000 + 0x10000 = 0x4E0000.
  layout_.dataBase =
      options_.dataBase.value_or(AlignUp(std::uint64_t{layout_.codeBase} + codeSize, 0x10000) + 0x10000);
  const std::uint32_t d = layout_.dataBase;
  layout_.rulesBlock = d + kRulesBlockAt;
  // Flush writes the rules word at this same offset from the block.
  layout_.rulesWord = layout_.rulesBlock + kRulesBlockBack;
  layout_.period = d + kPeriodAt;
  layout_.inGame = d + kInGameAt;
  layout_.aux = d + kAuxAt;
  layout_.teamStats = d + kTeamStatsAt;
  layout_.playerStats = d + kPlayerStatsAt;
  layout_.teamBlock = d + kTeamBlockAt;
  layout_.eventList = d + kEventListAt;
  layout_.dataSize = kDataSize;

  CodeSectionPlan plan;
  plan.size = codeSize;
  plan.dataBase = d;
  plan.seed = options_.seed;
  plan.missing = options_.missingPattern;
  // This order must match the address pattern order used by SimLayout::Expected.
  const std::array<std::uint32_t, kAddressPatternCount> real = {
      layout_.rulesWord,   layout_.eventList, layout_.inGame, layout_.teamBlock,
      layout_.playerStats, layout_.period,    layout_.aux,    layout_.teamStats};
  for (std::size_t i = 0; i < kAddressPatternCount; ++i)
    plan.captures[i] = options_.captureOverride[i].value_or(real[i]);
  CodeSection code = BuildCodeSection(plan);
  matchOffsets_ = code.matchOffsets;

  // An override lets the header's SizeOfCode differ from the bytes actually mapped.
  const auto sizeOfCode = options_.headerSizeOfCode.value_or(static_cast<std::uint32_t>(codeSize));
  // Clears the old mappings, since every region is mapped afresh.
  link_.Clear();
  link_.executablePath = options_.gameFolder + options_.executableName;
  // Regions that cannot overlap by construction: headers, code right after them, data above.
  (void)link_.MapRegion(GameImageBase, ImageHeaders(sizeOfCode, d + kDataSize - GameImageBase));
  (void)link_.MapRegion(layout_.codeBase, std::move(code.bytes));
  (void)link_.MapRegion(d, Bytes(kDataSize, 0));
  // Writes the initial state: period 0, not in game, empty statistics.
  Flush();
}

int GameSimulator::PeriodLength() const {
  // A shootout has length 0, so AdvanceClock cannot move in it and the time left stays 0.
  if (period_ == kShootoutPeriod) return 0;
  // Periods 0 to 2 are regulation; any later period before the shootout is overtime.
  return period_ < 3 ? kRegulationPeriodSeconds : kOvertimePeriodSeconds;
}

// The team is ignored: both teams share the shift pattern SlotSlotOnIce gives per slot and second.
bool GameSimulator::OnIce(int, int slot, int second) const {
  return SlotOnIce(slot, second);
}

void GameSimulator::AdvanceClock(int to) {
  // Time never runs back: an earlier target skips the loop and the max below keeps the clock.
  to = std::min(to, PeriodLength());
  // Each elapsed second adds one second of ice time to every slot on the ice, for both teams.
  for (int s = clock_; s < to; ++s) {
    for (int t = 0; t < 2; ++t) {
      for (int j = 0; j < kPlayersPerTeam; ++j) {
        if (OnIce(t, j, s)) ++players_[static_cast<std::size_t>(t)][static_cast<std::size_t>(j)].toi;
      }
    }
  }
  clock_ = std::max(clock_, to);
}

void GameSimulator::AddRecord(const std::array<std::uint8_t, 8>& record) {
  // Records beyond kMaxEventRecords are dropped, so the list and its ending zero record still fit.
  if (records_.size() < kMaxEventRecords) records_.push_back(record);
}

void GameSimulator::PlayGoal(const ScriptEvent& e, std::size_t t, std::size_t slot,
                             const std::array<std::uint8_t, 3>& when) {
  const auto o = 1 - t;
  TeamStats& team = teams_[t];
  auto& player = players_[t][slot];
  auto& goalieAgainst = players_[o][kFirstGoalieSlot];
  // A shootout goal adds a record with zero time and no assists and counts only toward
  // shootoutGoals: no shot, goalie or plus/minus tally.
  if (period_ == kShootoutPeriod) {
    AddRecord({0, 0, kShootoutPeriod, kKindGoal, static_cast<std::uint8_t>(t),
               static_cast<std::uint8_t>(slot), kNoAssist, kNoAssist});
    ++team.shootoutGoals;
    return;
  }
  AddRecord({when[0], when[1], when[2], e.goalKind, static_cast<std::uint8_t>(t),
             static_cast<std::uint8_t>(slot), e.assist1, e.assist2});
  ++team.goals;
  ++team.shots;
  if (period_ < 3) {
    ++team.periodGoals[static_cast<std::size_t>(period_)];
  } else {
    ++team.overtimeGoals;
  }
  ++player.goals;
  ++player.shots;
  if (IsPowerPlayKind(e.goalKind)) {
    ++team.ppGoals;
    ++player.ppg;
  }
  if (e.goalKind == kKindShortHandedGoal) {
    ++team.shGoals;
    ++player.shg;
  }
  // An empty-net goal is not charged to a goalie; otherwise the team's first goalie slot gets the
  // shot and the goal against.
  if (e.goalKind == kKindEmptyNetGoal) {
    ++team.enGoals;
  } else {
    ++goalieAgainst.shotsAgainst;
    ++goalieAgainst.goalsAgainst;
  }
  if (e.onetimer) {
    ++team.onetimers;
    ++team.onetimerGoals;
  }
  if (e.breakaway) ++team.breakaways;
  // A set, so a scorer or assister who is also on the ice gets only one plus.
  std::set<int> credited;
  credited.insert(static_cast<int>(slot));
  for (std::uint8_t a : {e.assist1, e.assist2}) {
    if (a == kNoAssist) continue;
    ++players_[t][static_cast<std::size_t>(SlotOf(a))].assists;
    credited.insert(SlotOf(a));
  }
  // Plus/minus: every goal but a power-play goal counts for the skaters on the ice.
  if (!IsPowerPlayKind(e.goalKind)) {
    // Only skater slots; scorer and assisters are credited even when off the ice, and the filter
    // below leaves goalies out.
    for (int j = 0; j < kFirstGoalieSlot; ++j) {
      if (OnIce(static_cast<int>(t), j, clock_)) credited.insert(j);
      if (OnIce(static_cast<int>(o), j, clock_)) --players_[o][static_cast<std::size_t>(j)].plusMinus;
    }
    for (int j : credited) {
      if (j < kFirstGoalieSlot) ++players_[t][static_cast<std::size_t>(j)].plusMinus;
    }
  }
}

void GameSimulator::PlayPenalty(const ScriptEvent& e, std::size_t t, std::size_t slot,
                                const std::array<std::uint8_t, 3>& when) {
  AddRecord({when[0], when[1], when[2], kKindPenalty, static_cast<std::uint8_t>(t),
             static_cast<std::uint8_t>(slot), e.penaltyCode, 0});
  // Two minutes by default, 10 for a game misconduct, 4 for codes 33..55 and 5 for codes 65..87;
  // for example code 40 gives 4. The range checks run last, so they win over the misconduct value.
  // Only a game misconduct gives the other team no power play.
  const int code = e.penaltyCode;
  int pim = 2;
  if (code == kGameMisconductCode) pim = 10;
  if (code >= 33 && code <= 55) pim = 4;
  if (code >= 65 && code <= 87) pim = 5;
  players_[t][slot].pim += pim;
  ++teams_[t].penalties;
  if (code != kGameMisconductCode) ++teams_[1 - t].ppOpportunities;
}

void GameSimulator::Play(const ScriptEvent& e) {
  // Only the low bit counts: team 3 plays as team 1.
  const auto t = static_cast<std::size_t>(e.team & 1);
  const auto o = 1 - t;
  const auto slot = static_cast<std::size_t>(SlotOf(e.player));
  TeamStats& team = teams_[t];
  auto& player = players_[t][slot];
  auto& goalieAgainst = players_[o][kFirstGoalieSlot];
  // An event without a time happens at the current clock.
  if (e.time) AdvanceClock(*e.time);
  // Never negative. For example, a 1200-second period at clock 1145 leaves 55, stored as 0 minutes
  // and 55 seconds.
  const int left = std::max(0, PeriodLength() - clock_);
  // The time left in the period (minutes, seconds) and the period, as event records hold them.
  const std::array<std::uint8_t, 3> when = {static_cast<std::uint8_t>(left / 60),
                                            static_cast<std::uint8_t>(left % 60),
                                            static_cast<std::uint8_t>(period_)};

  switch (e.type) {
    case ScriptEventType::Start:
      inGame_ = true;
      break;
    case ScriptEventType::Goal:
      PlayGoal(e, t, slot, when);
      break;
    case ScriptEventType::Penalty:
      PlayPenalty(e, t, slot, when);
      break;
    case ScriptEventType::Shot:
      team.shots += e.count;
      player.shots += e.count;
      goalieAgainst.shotsAgainst += e.count;
      if (e.onetimer) team.onetimers += e.count;
      break;
    case ScriptEventType::Hit:
      team.hits += e.count;
      player.hits += e.count;
      break;
    case ScriptEventType::Faceoff:
      team.faceoffs += e.count;
      break;
    case ScriptEventType::Period:
    case ScriptEventType::Overtime:
      // Credits ice time up to the horn before the next period starts at 0; the period number
      // stops at 254 so it still fits the record's byte.
      AdvanceClock(PeriodLength());
      period_ = std::min(period_ + 1, 254);
      clock_ = 0;
      break;
    case ScriptEventType::Shootout:
      AdvanceClock(PeriodLength());
      period_ = kShootoutPeriod;
      clock_ = 0;
      break;
    case ScriptEventType::Record:
      AddRecord(e.raw);
      break;
    case ScriptEventType::End:
      // Regulation runs to the horn; overtime is sudden death and ends with its last event.
      if (period_ < 3) AdvanceClock(PeriodLength());
      // A tied shootout adds no goal.
      if (period_ == kShootoutPeriod && teams_[0].shootoutGoals != teams_[1].shootoutGoals)
        ++teams_[teams_[0].shootoutGoals > teams_[1].shootoutGoals ? 0 : 1].goals;  // the deciding goal
      inGame_ = false;
      break;
  }
}

void GameSimulator::Flush() {
  // Rebuilt from zeros on every call, so nothing from an earlier flush survives except what the
  // state holds now.
  Bytes data(kDataSize, 0);
  ByteWriter rules;
  for (std::uint16_t v : game_.rules.block) rules.U16Le(v);
  std::copy(rules.bytes().begin(), rules.bytes().end(), data.begin() + kRulesBlockAt);
  const std::uint32_t wordAt = kRulesBlockAt + kRulesBlockBack;
  // The rules word is stored little-endian, one byte at a time.
  for (int i = 0; i < 4; ++i)
    Put8(data, wordAt + static_cast<std::uint32_t>(i), static_cast<int>(game_.rules.word >> (8 * i)));
  Put16(data, kPeriodAt, period_);
  Put8(data, kInGameAt, inGame_ ? 1 : 0);
  Put8(data, kAuxAt, 2);

  for (std::uint32_t t = 0; t < 2; ++t) {
    const TeamStats& s = teams_[t];
    const std::uint32_t base = kTeamStatsAt + t * kTeamStatsStride;
    const std::array<int, kTeamStatFieldCount> values = {
        s.shots,          s.goals,           s.shGoals,        s.enGoals,
        s.faceoffs,       s.ppOpportunities, s.ppGoals,        s.penalties,
        s.onetimers,      s.onetimerGoals,   s.breakaways,     s.hits,
        s.periodGoals[0], s.periodGoals[1],  s.periodGoals[2], s.overtimeGoals};
    for (std::size_t f = 0; f < kTeamStatFieldCount; ++f) {
      // Offsets may be negative (the "Shot" field lies before kTeamStatsAt), hence the signed sum.
      const auto at = static_cast<std::uint32_t>(static_cast<std::int64_t>(base) + kTeamStatOffsets[f]);
      // A one-byte field keeps only a value's low byte, so 300 shots would read as 44.
      if (kTeamStatSizes[f] == 2) {
        Put16(data, at, values[f]);
      } else {
        Put8(data, at, values[f]);
      }
    }

    const TeamDesc& desc = game_.teams[t];
    // Team record: name at +0, abbreviation at +32, then one slot per player with the first name
    // at +0 and the last name at +16.
    const std::uint32_t record = kTeamBlockAt + t * kTeamRecordStride;
    PutText(data, record, desc.name, kTeamNameSize);
    PutText(data, record + 32, desc.abbreviation, kTeamAbbrSize);
    for (std::uint32_t j = 0; j < kPlayersPerTeam; ++j) {
      const std::uint32_t slotAt = record + kPlayerSlotOffset + kPlayerSlotStride * j;
      PutText(data, slotAt, desc.players[j].first, kNameFieldSize);
      PutText(data, slotAt + 16, desc.players[j].last, kNameFieldSize);

      const PlayerStats& p = players_[t][j];
      const std::uint32_t at = kPlayerStatsAt + kPlayerStatsTeamStride * t + kPlayerStatsRecordSize * j;
      Put16(data, at, p.toi);
      // Goalie statistics use a different layout from the skater rows.
      if (j >= kFirstGoalieSlot) {
        Put16(data, at + 2, p.shotsAgainst);
        Put8(data, at + 5, p.assists);
        Put8(data, at + 6, p.goalsAgainst);
        Put8(data, at + 10, p.pim);
      } else {
        Put8(data, at + 2, p.goals);
        Put8(data, at + 3, p.assists);
        Put8(data, at + 4, p.pim);
        Put8(data, at + 5, p.plusMinus);  // two's complement byte
        Put8(data, at + 6, p.ppg);
        Put8(data, at + 7, p.shg);
        Put8(data, at + 12, p.shots);
        Put8(data, at + 13, p.hits);
      }
    }
  }
  // The list ends with a record of kind 0, which the zero-filled rest provides.
  for (std::size_t k = 0; k < records_.size(); ++k)
    std::copy(records_[k].begin(), records_[k].end(),
              data.begin() + kEventListAt + 8 * static_cast<std::ptrdiff_t>(k));
  // Replaces the whole data region in one write.
  link_.Write(layout_.dataBase, data);
}

bool GameSimulator::Step() {
  // Once the script is finished, nothing is played or flushed.
  if (Finished()) return false;
  Play(game_.script[next_++]);
  Flush();
  return true;
}

void GameSimulator::PlayToEnd() {
  // The memory between the steps is seen by nobody: write it once.
  while (!Finished()) Play(game_.script[next_++]);
  Flush();
}

// Builds a simulator for a built-in game; an unknown name's error is passed through.
Result<std::unique_ptr<GameSimulator>> MakeBuiltInSimulator(std::string_view name, SimOptions options) {
  auto game = BuiltInGame(name);
  if (!game) return game.error();
  return std::make_unique<GameSimulator>(std::move(*game), std::move(options));
}

}  // namespace rw::sim
