/*
 * Generates a game description from a seed, drawing every random choice from one SimRandom in a
 * fixed order. A league of eight clubs is built once: the first two come from the built-in
 * "default" game when it parses, and the rest are drawn from name lists. GenerateGame picks two
 * clubs, draws the rules, then hands the description to a GameWriter. GameWriter appends events in
 * time order, with times counted from the start of each period, so ParseGameDescription accepts
 * the script. It keeps the score, the penalty box, the current period and a budget of faceoffs,
 * and plays regulation, then overtime and a shootout when tied.
 */
#include "sim/game_generator.h"

#include <algorithm>
#include <optional>
#include <set>

namespace rw::sim {

std::uint64_t SimRandom::Next() {
  // Each call advances the state by a fixed odd step, then mixes it with xor-shifts and
  // multiplications, so consecutive states give well-spread outputs.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t SimRandom::Below(std::uint32_t n) {
  if (n <= 1) return 0;
  // Values from the incomplete last block of n are drawn again; one in 2^32 or rarer.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t x = Next();
  for (int tries = 0; x >= limit && tries < 64; ++tries) x = Next();
  return static_cast<std::uint32_t>(x % n);
}

int SimRandom::Between(int lo, int hi) {
  // Both ends are included: Between(10, 21) draws Below(12).
  return lo + static_cast<int>(Below(static_cast<std::uint32_t>(hi - lo + 1)));
}

bool SimRandom::Chance(int permille) {
  // True with probability permille/1000; Chance(700) is true 70% of the time.
  return static_cast<int>(Below(1000)) < permille;
}

bool SlotOnIce(int slot, int second) {
  if (slot == kFirstGoalieSlot) return true;
  if (slot < 0 || slot > kFirstGoalieSlot) return false;
  if (slot < 12) return slot / 3 == (second / 45) % 4;
  return (slot - 12) / 2 == (second / 50) % 3;
}

namespace {

// ---- The league ------------------------------------------------------------------------

struct ClubName {
  const char* name;
  const char* abbreviation;
};

// Halifax and Kelowna are the built-in games' teams and keep their players.
constexpr ClubName kClubs[] = {
    {"Halifax Harbourmen", "HAL"},    {"Kelowna Kodiaks", "KEL"},     {"Saskatoon Blizzard", "SAS"},
    {"Sudbury Nickel Kings", "SUD"},  {"Kamloops Ridgebacks", "KAM"}, {"Trois-Rivieres Draveurs", "TRD"},
    {"Thunder Bay Voyageurs", "TBV"}, {"Moncton Mariners", "MON"},
};

constexpr const char* kFirstNames[] = {
    "Aaron", "Adam",    "Alexei",   "Andre",  "Andrew", "Ben",    "Blake", "Brad",   "Brandon", "Brent",
    "Cam",   "Carter",  "Chris",    "Claude", "Connor", "Corey",  "Dale",  "Darcy",  "Derek",   "Dmitri",
    "Doug",  "Erik",    "Francois", "Gord",   "Grant",  "Greg",   "Ilya",  "Jamie",  "Jarome",  "Jason",
    "Jeff",  "Joel",    "Jonas",    "Kevin",  "Kris",   "Lance",  "Luc",   "Marian", "Mark",    "Matt",
    "Mats",  "Mike",    "Nathan",   "Nick",   "Nils",   "Patrik", "Paul",  "Petr",   "Quinn",   "Randy",
    "Rob",   "Sami",    "Sergei",   "Shawn",  "Stefan", "Steve",  "Teemu", "Todd",   "Trevor",  "Vincent",
    "Wayne", "Yannick", "Zach",     "Zdeno"};

constexpr const char* kLastNames[] = {
    "Anderson",  "Arbour",     "Babcock",  "Beaulieu",   "Belanger",   "Bergeron",  "Bilodeau",
    "Blackburn", "Bouchard",   "Brassard", "Brodeur",    "Burrows",    "Carriere",  "Chabot",
    "Chorney",   "Cloutier",   "Crawford", "Desjardins", "Doan",       "Dubinsky",  "Dufresne",
    "Ellis",     "Fedorov",    "Ferguson", "Fleury",     "Forsberg",   "Gagne",     "Gauthier",
    "Gillies",   "Girard",     "Gretzky",  "Hagman",     "Halvorsen",  "Hamhuis",   "Hartnell",
    "Holmstrom", "Horcoff",    "Iginla",   "Jokinen",    "Kariya",     "Keenan",    "Kovalchuk",
    "Kozlov",    "Kurri",      "Lacroix",  "Laperriere", "Lecavalier", "Lemieux",   "Lidstrom",
    "Lindros",   "Lupul",      "MacInnis", "MacLean",    "Malkin",     "Marchand",  "McCabe",
    "McDonald",  "Messier",    "Modano",   "Morrow",     "Murray",     "Nash",      "Nieminen",
    "Nylander",  "Ouellet",    "Paquette", "Parise",     "Pelletier",  "Perreault", "Plante",
    "Pronger",   "Provost",    "Quintal",  "Ranford",    "Recchi",     "Richards",  "Robitaille",
    "Roenick",   "Ruutu",      "Sakic",    "Salo",       "Savard",     "Selanne",   "Shanahan",
    "Smyth",     "Staal",      "Stastny",  "Sundin",     "Sutter",     "Tanguay",   "Theodore",
    "Thornton",  "Tkachuk",    "Turgeon",  "Vanek",      "Vrbata",     "Weight",    "Whitney",
    "Yzerman",   "Zetterberg", "Zholtok",  "Zubov"};

// A roster drawn once per club from the name lists, with every full name unique in the league.
TeamDesc DrawTeam(const ClubName& club, std::uint64_t clubSeed, std::set<std::string>& taken) {
  TeamDesc team;
  team.name = club.name;
  team.abbreviation = club.abbreviation;
  SimRandom rng(clubSeed);
  for (auto& player : team.players) {
    // Names are keyed "last first" in the set shared across the league. After 1000 tries the last
    // draw is kept as it is.
    for (int tries = 0; tries < 1000; ++tries) {
      player.first = kFirstNames[rng.Below(std::size(kFirstNames))];
      player.last = kLastNames[rng.Below(std::size(kLastNames))];
      if (taken.insert(player.last + " " + player.first).second) break;
    }
  }
  return team;
}

std::vector<TeamDesc> BuildLeague() {
  std::vector<TeamDesc> league;
  std::set<std::string> taken;
  auto builtIn = BuiltInGame("default");
  for (std::size_t i = 0; i < std::size(kClubs); ++i) {
    // The built-in teams' names go into the set first, so the clubs drawn after them cannot repeat
    // those full names. If the built-in game does not parse, the first two clubs are drawn like
    // the rest.
    if (builtIn && i < 2) {
      league.push_back(builtIn->teams[i]);
      for (const auto& p : league.back().players) taken.insert(p.last + " " + p.first);
    } else {
      // The seed is fixed and offset by the club index, so every run builds the same rosters.
      league.push_back(DrawTeam(kClubs[i], 0x1EA6'0000ull + i, taken));
    }
  }
  return league;
}

// ---- The game --------------------------------------------------------------------------

// The 3-bit gameplay levels of the rules block: word and first bit of each.
constexpr std::pair<int, int> kLevelFields[] = {
    {0, 0}, {0, 3}, {0, 7}, {0, 11}, {1, 3}, {1, 7}, {1, 11}, {2, 0}, {2, 4}, {2, 12}, {3, 0}, {3, 4},
    {3, 8}, {4, 4}, {4, 8}, {4, 12}, {5, 0}, {5, 8}, {5, 12}, {6, 0}, {6, 4}, {7, 12}, {8, 0}, {8, 4}};

RulesDesc DrawRules(SimRandom& rng) {
  RulesDesc rules;
  auto put = [&rules](int first, int width, std::uint32_t value) {
    // value is masked to width bits before being shifted to bit first. put(6, 3, 5) sets bits 6
    // and 8 of the word.
    rules.word |= (value & ((1u << width) - 1)) << first;
  };
  put(0, 2, rng.Below(4));   // skill level
  put(6, 3, rng.Below(8));   // penalties
  put(14, 2, rng.Below(2));  // hero rating
  put(16, 3, rng.Below(2));  // injury
  put(24, 3, rng.Below(8));  // fighting
  for (const auto& [word, bit] : kLevelFields) {
    // Most players leave the sliders near the middle.
    const std::uint32_t level = rng.Chance(700) ? rng.Between(2, 5) : rng.Below(8);
    rules.block[static_cast<std::size_t>(word)] =
        static_cast<std::uint16_t>(rules.block[static_cast<std::size_t>(word)] | (level << bit));
  }
  return rules;
}

constexpr int kRegulationSeconds = 3 * kRegulationPeriodSeconds;
constexpr int kMaxGoals = 8;
constexpr int kMaxPenaltyRecords = 10;

enum class Moment { Shot, Penalty, Hit };

struct Planned {
  int at;  // seconds since the start of the game
  Moment what;
  int team;
};

struct Boxed {
  int team, slot;
  int until;         // game second at which the penalty ends
  bool minor;        // ends early when the other team scores on the power play
  bool shorthanded;  // the team plays a skater short meanwhile
};

class GameWriter {
 public:
  GameWriter(GameDescription& game, SimRandom& rng) : game_(game), rng_(rng) {}

  void Play() {
    Emit(Start());
    // Regulation: shots, penalties and hits at random moments, played in time order.
    std::vector<Planned> plan;
    for (int t = 0; t < 2; ++t) {
      // Each team gets 20..42 shots and 8..16 hits at any second of the 3600 s of regulation.
      const int shots = rng_.Between(10, 21) + rng_.Between(10, 21);
      for (int k = 0; k < shots; ++k)
        plan.push_back({static_cast<int>(rng_.Below(kRegulationSeconds)), Moment::Shot, t});
      const int hits = rng_.Between(8, 16);
      for (int k = 0; k < hits; ++k)
        plan.push_back({static_cast<int>(rng_.Below(kRegulationSeconds)), Moment::Hit, t});
    }
    const int incidents = rng_.Between(2, 5) + rng_.Between(0, 3);
    for (int k = 0; k < incidents; ++k)
      plan.push_back({static_cast<int>(rng_.Below(kRegulationSeconds - 60)), Moment::Penalty,
                      static_cast<int>(rng_.Below(2))});
    // The sort is stable, so moments at the same second keep the order they were planned in.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const Planned& a, const Planned& b) { return a.at < b.at; });
    // The goalie may be pulled from 3490..3540 s onward, and only in games where pulls_ came up,
    // with 75% odds.
    pullAt_ = kRegulationSeconds - rng_.Between(60, 110);
    pulls_ = rng_.Chance(750);

    StartPeriod(0);
    for (const Planned& p : plan) {
      // Moments that fall past the current period close it (leftover faceoffs, then a Period
      // event) before they are played. This keeps event times within 0..1199 of their period.
      while (p.at >= (period_ + 1) * kRegulationPeriodSeconds) {
        EndPeriod();
        Emit(Bare(ScriptEventType::Period));
        StartPeriod(period_ + 1);
      }
      switch (p.what) {
        case Moment::Shot:
          Shot(p.team, p.at, 90);
          break;
        case Moment::Penalty:
          Penalty(p.team, p.at);
          break;
        case Moment::Hit:
          Hit(p.team, p.at);
          break;
      }
    }
    // Periods with no moment in them are still emitted, so the script always has three regulation
    // periods.
    while (period_ < 2) {
      EndPeriod();
      Emit(Bare(ScriptEventType::Period));
      StartPeriod(period_ + 1);
    }
    EndPeriod();
    if (goals_[0] == goals_[1]) Overtime();
    Emit(Bare(ScriptEventType::End));
  }

 private:
  static ScriptEvent Bare(ScriptEventType type) {
    ScriptEvent e;
    e.type = type;
    return e;
  }
  static ScriptEvent Start() { return Bare(ScriptEventType::Start); }

  // Every overtime shares the start of second 3600, since overtime times count from the end of
  // regulation.
  int PeriodStart() const { return period_ < 3 ? period_ * kRegulationPeriodSeconds : kRegulationSeconds; }
  void Emit(ScriptEvent e) { game_.script.push_back(e); }
  ScriptEvent At(ScriptEventType type, int team, int at) const {
    ScriptEvent e = Bare(type);
    e.team = team;
    e.time = at - PeriodStart();
    return e;
  }

  void StartPeriod(int period) {
    period_ = period;
    // Each period has 17..24 faceoffs. The opening one and those after goals come from this
    // budget, and EndPeriod emits the rest.
    faceoffsLeft_ = rng_.Between(17, 24);
    Faceoff(std::nullopt);
  }

  void Faceoff(std::optional<int> team) {
    ScriptEvent e = Bare(ScriptEventType::Faceoff);
    e.team = team ? *team : static_cast<int>(rng_.Below(2));
    Emit(e);
    --faceoffsLeft_;
  }

  // The rest of the period's faceoffs, shared about evenly.
  void EndPeriod() {
    std::array<int, 2> won{};
    // Each leftover faceoff goes to either team with even odds. With no faceoffs left, or a count
    // driven below zero by many goals, nothing is emitted.
    for (int k = 0; k < faceoffsLeft_; ++k) ++won[rng_.Below(2)];
    for (int t = 0; t < 2; ++t) {
      if (won[static_cast<std::size_t>(t)] == 0) continue;
      ScriptEvent e = Bare(ScriptEventType::Faceoff);
      e.team = t;
      e.count = won[static_cast<std::size_t>(t)];
      Emit(e);
    }
    faceoffsLeft_ = 0;
  }

  bool InBox(int team, int slot, int at) const {
    return std::any_of(box_.begin(), box_.end(),
                       [&](const Boxed& b) { return b.team == team && b.slot == slot && b.until > at; });
  }
  // Five skaters, minus one for each unexpired penalty that leaves this team short, but never
  // fewer than three.
  int Skaters(int team, int at) const {
    int n = 5;
    for (const Boxed& b : box_) n -= b.team == team && b.shorthanded && b.until > at ? 1 : 0;
    return std::max(n, 3);
  }

  // A skater of `team` on the ice at `at` and not in the penalty box, drawn with the weights
  // of forwards and defencemen; `skip` are left out (the scorer when drawing assists).
  int OnIce(int team, int at, int forwardWeight, int defenceWeight, const std::vector<int>& skip = {}) {
    std::vector<int> slots, weights;
    int total = 0;
    // Goalie slots 18 and 19 are never drawn here; the loop stops at kFirstGoalieSlot.
    for (int j = 0; j < kFirstGoalieSlot; ++j) {
      if (!SlotOnIce(j, at - PeriodStart()) || InBox(team, j, at)) continue;
      if (std::find(skip.begin(), skip.end(), j) != skip.end()) continue;
      const int w = j < 12 ? forwardWeight : defenceWeight;
      slots.push_back(j);
      weights.push_back(w);
      total += w;
    }
    if (slots.empty()) return -1;
    // With forward weight 3 and defence weight 2, three forwards and two defencemen on the ice
    // give a total of 13. A pick of 0..8 lands on a forward, and 9..12 on a defenceman. The
    // function returns -1 when every skater is boxed or skipped.
    int pick = static_cast<int>(rng_.Below(static_cast<std::uint32_t>(total)));
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (pick < weights[k]) return slots[k];
      pick -= weights[k];
    }
    return slots.back();
  }

  // The trailing team pulls its goalie late in the third period when one or two goals down.
  bool Pulled(int team, int at) const {
    // Only during regulation: no pull happens in overtime, where times are 3600 or more.
    if (!pulls_ || at < pullAt_ || at >= kRegulationSeconds) return false;
    const int behind = goals_[static_cast<std::size_t>(1 - team)] - goals_[static_cast<std::size_t>(team)];
    return behind == 1 || behind == 2;
  }

  void Shot(int t, int at, int basePermille) {
    const int o = 1 - t;
    const int mine = Skaters(t, at), theirs = Skaters(o, at);
    const bool emptyNet = Pulled(o, at);
    // A 5-on-4 shot in regulation has 90+50 = 140 permille to score. A shot at an empty net has
    // 400, whatever else applies.
    int permille = basePermille;
    if (mine > theirs) permille += 50;
    if (mine < theirs) permille -= 30;
    if (Pulled(t, at)) permille += 30;
    if (emptyNet) permille = 400;
    const int shooter = OnIce(t, at, 3, 2);
    if (shooter < 0) return;
    // A team stops scoring at kMaxGoals, and further shots are only recorded as shots.
    if (goals_[static_cast<std::size_t>(t)] < kMaxGoals && rng_.Chance(permille)) {
      Goal(t, at, shooter, emptyNet, mine, theirs);
      return;
    }
    ScriptEvent e = At(ScriptEventType::Shot, t, at);
    e.player = shooter;
    e.onetimer = rng_.Chance(120);
    Emit(e);
  }

  void Goal(int t, int at, int scorer, bool emptyNet, int mine, int theirs) {
    const int o = 1 - t;
    ScriptEvent e = At(ScriptEventType::Goal, t, at);
    e.player = scorer;
    if (emptyNet) {
      e.goalKind = kKindEmptyNetGoal;
    } else if (mine > theirs) {
      // Being two or more skaters up, as in 5 on 3, gives the second power-play kind.
      e.goalKind = mine - theirs >= 2 ? kKindPowerPlayGoal2 : kKindPowerPlayGoal;
    } else if (mine < theirs) {
      e.goalKind = kKindShortHandedGoal;
    }
    // No assist 7% of the time, one assist 0.93×0.28 ≈ 26%, two assists otherwise. Each assister
    // is drawn from the skaters on the ice, leaving out those already credited.
    const int assists = rng_.Chance(70) ? 0 : (rng_.Chance(280) ? 1 : 2);
    std::vector<int> credited = {scorer};
    for (int k = 0; k < assists; ++k) {
      int a = OnIce(t, at, 2, 2, credited);
      if (k == 1 && !Pulled(t, at) && rng_.Chance(25)) a = kFirstGoalieSlot;  // a goalie's long pass
      if (a < 0) break;
      credited.push_back(a);
      (k == 0 ? e.assist1 : e.assist2) = static_cast<std::uint8_t>(a);
    }
    if (!emptyNet) {
      if (rng_.Chance(mine < theirs ? 250 : 80)) {
        e.breakaway = true;
      } else if (rng_.Chance(200)) {
        e.onetimer = true;
      }
    }
    Emit(e);
    ++goals_[static_cast<std::size_t>(t)];
    // A power-play goal ends the minor penalty that ends first.
    if (e.goalKind == kKindPowerPlayGoal || e.goalKind == kKindPowerPlayGoal2) {
      Boxed* first = nullptr;
      for (Boxed& b : box_) {
        if (b.team == o && b.minor && b.until > at && (!first || b.until < first->until)) first = &b;
      }
      // A double minor goes on with its second half.
      if (first) first->until = first->until - at > 120 ? at + 120 : at;
    }
    if (period_ >= 3) return;  // sudden death: the game is over
    Faceoff(std::nullopt);
  }

  void Hit(int t, int at) {
    const int hitter = OnIce(t, at, 2, 2);
    if (hitter < 0) return;
    ScriptEvent e = At(ScriptEventType::Hit, t, at);
    e.player = hitter;
    // One hit in seven or so (15%) counts twice.
    e.count = rng_.Chance(150) ? 2 : 1;
    Emit(e);
  }

  void AddPenalty(int t, int at, int slot, std::uint8_t code, int seconds, bool minor, bool shorthanded) {
    ScriptEvent e = At(ScriptEventType::Penalty, t, at);
    e.player = slot;
    e.penaltyCode = code;
    Emit(e);
    ++penaltyRecords_;
    box_.push_back({t, slot, at + seconds, minor, shorthanded});
  }

  void Penalty(int t, int at) {
    static constexpr int kMinors[] = {15, 15, 15, 23, 23, 23, 13, 13, 16, 16, 21, 21,
                                      20, 12, 6,  7,  14, 9,  3,  4,  8,  17, 18, 19};
    static constexpr int kDoubleMinors[] = {12, 12, 20, 22};
    static constexpr int kMajors[] = {3, 5, 4, 9, 22, 2};
    // At most ten penalty records per game, misconducts included. Once the limit is reached,
    // incidents are dropped.
    if (penaltyRecords_ >= kMaxPenaltyRecords) return;
    const int o = 1 - t;
    const int slot = OnIce(t, at, 1, 1);
    if (slot < 0) return;
    const int room = kMaxPenaltyRecords - penaltyRecords_;
    const int kind = static_cast<int>(rng_.Below(1000));
    if (kind < 780 || room < 2) {
      const int inf = kMinors[rng_.Below(std::size(kMinors))];
      if (kind < 850) {
        // A code under 32 is a plain minor whose code is the infraction itself. The player serves
        // 120 s, and the minor can end early on a power-play goal.
        AddPenalty(t, at, slot, static_cast<std::uint8_t>(inf), 120, true, true);
      } else {
        const int dm = kDoubleMinors[rng_.Below(std::size(kDoubleMinors))];
        AddPenalty(t, at, slot, static_cast<std::uint8_t>(32 + dm), 240, true, true);
      }
    } else if (kind < 900) {
      // A fight: both get five minutes and neither team plays short.
      const int other = OnIce(o, at, 2, 1);
      if (other < 0) return;
      // 64 + infraction is a major, the same packing the parser uses. The optional misconduct
      // below needs a third free record.
      AddPenalty(t, at, slot, 64 + 10, 300, false, false);
      AddPenalty(o, at, other, 64 + 10, 300, false, false);
      if (room >= 3 && rng_.Chance(250)) AddPenalty(t, at, slot, kGameMisconductCode, 600, false, false);
    } else if (kind < 960) {
      const int inf = kMajors[rng_.Below(std::size(kMajors))];
      AddPenalty(t, at, slot, static_cast<std::uint8_t>(64 + inf), 300, false, true);
      if (rng_.Chance(500)) AddPenalty(t, at, slot, kGameMisconductCode, 600, false, false);
    } else {
      // A misconduct alone: 600 s in the box, but the team does not play short.
      AddPenalty(t, at, slot, kGameMisconductCode, 600, false, false);
    }
  }

  // Five minutes of sudden death, then a shootout if nobody scored.
  void Overtime() {
    Emit(Bare(ScriptEventType::Overtime));
    // Overtime is period 3 for the faceoff and sudden-death logic. There is no faceoff budget, so
    // EndPeriod is never needed here.
    period_ = 3;
    faceoffsLeft_ = 0;
    ScriptEvent opening = Bare(ScriptEventType::Faceoff);
    opening.team = static_cast<int>(rng_.Below(2));
    Emit(opening);
    std::vector<Planned> plan;
    for (int t = 0; t < 2; ++t) {
      const int shots = rng_.Between(1, 4);
      for (int k = 0; k < shots; ++k)
        plan.push_back(
            {kRegulationSeconds + static_cast<int>(rng_.Below(kOvertimePeriodSeconds)), Moment::Shot, t});
    }
    std::stable_sort(plan.begin(), plan.end(),
                     [](const Planned& a, const Planned& b) { return a.at < b.at; });
    for (const Planned& p : plan) {
      // Overtime shots score more often than in regulation (140 permille). The first goal ends the
      // game and skips the shootout.
      Shot(p.team, p.at, 140);
      if (goals_[0] != goals_[1]) return;
    }
    Shootout();
  }

  // Three rounds, then one round at a time until a round is decided; home shoots first.
  void Shootout() {
    Emit(Bare(ScriptEventType::Shootout));
    std::array<int, 2> scored{};
    std::array<std::vector<int>, 2> shooters;
    for (auto& order : shooters) {
      // Each team shoots its twelve forwards in a Fisher–Yates shuffled order, and each round
      // picks the next one.
      order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
      for (std::size_t k = order.size(); k > 1; --k)
        std::swap(order[k - 1], order[rng_.Below(static_cast<std::uint32_t>(k))]);
    }
    auto goal = [&](int t, int round) {
      ScriptEvent e = Bare(ScriptEventType::Goal);
      e.team = t;
      e.player = shooters[static_cast<std::size_t>(t)][static_cast<std::size_t>(round) % 12];
      Emit(e);
      ++scored[static_cast<std::size_t>(t)];
    };
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
      for (int t = 0; t < 2; ++t) {
        if (rng_.Chance(330)) goal(t, round);
        // In the first three rounds a team stops shooting once the other cannot catch up.
        if (round < 3) {
          // homeLeft and awayLeft count the shots still to come in the first three rounds. After
          // home shoots in round 1, away has 2 left and home 1. After away shoots in round 1, home
          // at 2–0 leads by more than away's 1 remaining shot, and the shootout ends.
          const int homeLeft = 2 - round, awayLeft = 2 - round + (t == 0 ? 1 : 0);
          if (scored[0] > scored[1] + awayLeft || scored[1] > scored[0] + homeLeft) return;
        }
      }
      // From the third round on, a round decides the game as soon as the two teams differ after
      // both have shot.
      if (round >= 2 && scored[0] != scored[1]) return;
    }
    // Shootout goals carry no time, no assist and the even kind, as the parser requires of them.
    goal(0, kRounds);  // still level after twelve rounds: the next home shooter decides it
  }

  GameDescription& game_;
  SimRandom& rng_;
  int period_ = 0;
  int faceoffsLeft_ = 0;
  int penaltyRecords_ = 0;
  int pullAt_ = 0;
  bool pulls_ = false;
  std::array<int, 2> goals_{};
  std::vector<Boxed> box_;
};

}  // namespace

const std::vector<TeamDesc>& GeneratorLeague() {
  // Built on first use and shared by every later call.
  static const std::vector<TeamDesc> league = BuildLeague();
  return league;
}

Result<GameDescription> GenerateGame(std::uint64_t seed, const GeneratorChoice& choice) {
  const auto& league = GeneratorLeague();
  SimRandom rng(seed);
  auto find = [&league](const std::string& abbr) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < league.size(); ++i) {
      if (league[i].abbreviation == abbr) return i;
    }
    return std::nullopt;
  };
  std::optional<std::size_t> home, away;
  if (!choice.home.empty() && !(home = find(choice.home)))
    return MakeError(ErrorCode::NotFound, "no team '" + choice.home + "' in the league");
  if (!choice.away.empty() && !(away = find(choice.away)))
    return MakeError(ErrorCode::NotFound, "no team '" + choice.away + "' in the league");
  const auto n = static_cast<std::uint32_t>(league.size());
  // Both draws are always made, even when the teams are chosen, so the rules and the game drawn
  // afterwards depend only on the seed. An offset of 1..n-1 means drawn teams never meet
  // themselves: with n = 8, home 5 and offset 3 give away (5+3) % 8 = 0.
  const std::size_t drawnHome = rng.Below(n), drawnOffset = 1 + rng.Below(n - 1);
  if (!home) home = away ? (*away + drawnOffset) % n : drawnHome;
  if (!away) away = (*home + drawnOffset) % n;
  // Only reachable when both abbreviations name the same club.
  if (*home == *away) return MakeError(ErrorCode::Invalid, "a team cannot play itself");

  GameDescription game;
  game.teams = {league[*home], league[*away]};
  game.title = game.teams[0].name + " vs " + game.teams[1].name + ", game " + std::to_string(seed);
  game.rules = DrawRules(rng);
  // GameWriter draws from the same rng after the rules, so the events also follow from the seed
  // alone.
  GameWriter(game, rng).Play();
  return game;
}

}  // namespace rw::sim
