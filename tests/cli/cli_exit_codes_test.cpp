// Every exit code of `check` and `check --pairs` and which one wins when several apply: a script
// that trusts the code must never read a damaged or unreadable log as "cheats" or as success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cli/commands.h"
#include "sim/league_logs.h"
#include "support/cli_run.h"
#include "support/fakes.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// The time the log of each case is stamped with; Folder::Log shifts it by its `minutes` argument,
// so Anna's log (0) and Boris's log (1) of the same game carry different times.
constexpr LocalDateTime kEvening{2007, 3, 5, 20, 0, 0, 0};

// Splits on '\n' with getline, so a trailing newline adds no empty last element and empty text
// gives an empty vector, which LastLine and the stderr line count rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A folder of logs built for one case.
struct Folder {
  // Each case gets a fresh TempDir in the test loops, so files of one case never show up in
  // another case's folder.
  fs::path dir;

  // `user`'s log of the league game `seed`, after `edit` changed its tables; saved under the
  // writer's name or `rename`. Returns the path.
  std::string Log(std::uint64_t seed, const std::string& user, int minutes,
                  const std::function<void(sim::GameTables&)>& edit = {},
                  const std::string& rename = "") const {
    // The same seed gives both users the same game, as the clean-pair cases expect; the pairs test
    // uses seed 2 to make a different game.
    auto game = sim::LeagueGameTables("BOS", "TOR", seed);
    if (edit) edit(game);
    const LogContents c = sim::LeagueLog(game, user, "BOS", "TOR", sim::ShiftMinutes(kEvening, minutes));
    auto bytes = BuildLogBytes(c);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void, and this helper returns the path.
    EXPECT_TRUE(bytes);
    // Without `rename` the file takes the name the log contents carry; the renamed-file cases
    // expect a different name to raise only warnings.
    const fs::path path = dir / (rename.empty() ? c.LogName : rename);
    // The temporary stream is destroyed and closed at the end of this statement, so the file is
    // complete before its path is handed to the CLI.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return path.string();
  }
  // Truncates the file in place and returns the same path so it can wrap a Log() call; cases cut
  // to 5000 or 6000 bytes (tables damaged), 1000 bytes (inside the header, refused) or one byte
  // short.
  static std::string Cut(const std::string& path, std::uintmax_t size) {
    fs::resize_file(path, size);
    return path;
  }
  // A file named like a log that is not one.
  std::string NotALog(const std::string& name) const {
    // Plain text with a log-like name; the check refuses it as a wrong version rather than
    // reporting it damaged.
    std::ofstream(dir / name) << "these are not the bytes of a game log\n";
    return (dir / name).string();
  }
};

// Changes one cell of the second table; applied to only one log of a pair, the tables no longer
// agree and check reports cheats.
void Tamper(sim::GameTables& g) {
  g[1].SetCell(4, 5, "77");
}
// Adds a named row to the first table; the tests expect this to give errors that exit with the
// warnings code, not cheats.
void ExtraRosterRow(sim::GameTables& g) {
  g[0].RowCount(g[0].RowCount() + 1);
  g[0].SetCell(1, g[0].RowCount() - 1, "Extra Skater");
}

// The report's last line: the verdict, or the cheats count when the report has no verdict.
std::string LastLine(const std::string& out) {
  // Empty output yields "", which cases with no report compare against.
  const auto lines = Lines(out);
  return lines.empty() ? "" : lines.back();
}

// Runs `check own opp` per case and checks the exit code, the report's last line and each stderr
// line's beginning; the cases show that a damaged log outranks cheats and that refusals print no
// report.
TEST(CliExitCodes, CheckOfTwoLogs) {
  struct Case {
    const char* what;
    // Returns own and opponent paths; the third string collects the expected stderr.
    std::function<std::array<std::string, 3>(const Folder&)> make;
    int code;
    const char* last;  // the report's last line; "" when there is no report
  };
  // Only the prefix is compared, since the reason after the colon depends on where the read
  // failed.
  auto damagedLine = [](const char* which, const std::string& path) {
    return std::string("check: the ") + which + " log " + path + " is damaged: ";
  };
  const Case cases[] = {
      {"clean pair",
       [](const Folder& f) {
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), f.Log(1, "Boris", 1), ""};
       },
       kExitOk, "NO CHEATS!"},
      {"warnings only (a renamed file)",
       [](const Folder& f) {
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), f.Log(1, "Boris", 1, {}, "renamed.log"), ""};
       },
       kExitCheckWarnings, "Cheats: 0"},
      {"errors only (one roster row more)",
       [](const Folder& f) {
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), f.Log(1, "Boris", 1, ExtraRosterRow), ""};
       },
       kExitCheckWarnings, "Cheats: 0"},
      {"cheats",
       [](const Folder& f) {
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), f.Log(1, "Boris", 1, Tamper), ""};
       },
       kExitCheckCheats, "ALARM CHEATS!!!!"},
      {"own log damaged (its cut tables read as cheats)",
       [&](const Folder& f) {
         // Cut at 5000 bytes the log still opens but its tables are short, so the report says
         // cheats while the exit code is the damaged one.
         const std::string own = Folder::Cut(f.Log(1, "Anna", 0), 5000);
         return std::array<std::string, 3>{own, f.Log(1, "Boris", 1), damagedLine("own", own)};
       },
       kExitCheckDamaged, "ALARM CHEATS!!!!"},
      {"opponent's log damaged",
       [&](const Folder& f) {
         const std::string opp = Folder::Cut(f.Log(1, "Boris", 1), 5000);
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), opp, damagedLine("opponent's", opp)};
       },
       kExitCheckDamaged, "ALARM CHEATS!!!!"},
      {"both damaged",
       [&](const Folder& f) {
         const std::string own = Folder::Cut(f.Log(1, "Anna", 0), 6000);
         const std::string opp = Folder::Cut(f.Log(1, "Boris", 1), 5000);
         return std::array<std::string, 3>{own, opp,
                                           damagedLine("own", own) + "|" + damagedLine("opponent's", opp)};
       },
       kExitCheckDamaged, "ALARM CHEATS!!!!"},
      {"damaged at the very end, no cheat in what loaded",
       [&](const Folder& f) {
         // Dropping only the last byte: the damage is reported on stderr but no report is printed,
         // so `last` is "" and, as the code is not the refused one, stdout is not checked.
         const std::string opp = f.Log(1, "Boris", 1);
         Folder::Cut(opp, fs::file_size(opp) - 1);
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), opp, damagedLine("opponent's", opp)};
       },
       kExitCheckDamaged, ""},
      {"cheats and a damaged log",
       [&](const Folder& f) {
         // Tampered and cut: the damaged exit code wins over the cheats code.
         const std::string opp = Folder::Cut(f.Log(1, "Boris", 1, Tamper), 5000);
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), opp, damagedLine("opponent's", opp)};
       },
       kExitCheckDamaged, "ALARM CHEATS!!!!"},
      {"refused: a missing file",
       [](const Folder& f) {
         // Never created, so check refuses before reading either log.
         const std::string missing = (f.dir / "missing.log").string();
         return std::array<std::string, 3>{f.Log(1, "Anna", 0), missing,
                                           "Warning! File " + missing + " not exist."};
       },
       kExitCheckRefused, ""},
      {"refused: the same file twice",
       [](const Folder& f) {
         // The same path given twice is refused with its own warning.
         const std::string own = f.Log(1, "Anna", 0);
         return std::array<std::string, 3>{own, own, "Warning! Select random files of log."};
       },
       kExitCheckRefused, ""},
      {"refused: other teams",
       [](const Folder& f) {
         // Written by hand because Folder::Log always names TOR; this log names MTL, so the team
         // names differ and check refuses.
         auto g = sim::LeagueGameTables("BOS", "TOR", 1);
         const LogContents c = sim::LeagueLog(g, "Boris", "BOS", "MTL", kEvening);
         auto bytes = BuildLogBytes(c);
         const std::string opp = (f.dir / c.LogName).string();
         std::ofstream(opp, std::ios::binary)
             .write(reinterpret_cast<const char*>(bytes->data()),
                    static_cast<std::streamsize>(bytes->size()));
         return std::array<std::string, 3>{
             f.Log(1, "Anna", 0), opp,
             "Warning! You can not check this logs, because teams name not equals."};
       },
       kExitCheckRefused, ""},
      {"refused: a file that is not a log",
       [](const Folder& f) {
         // Two stderr lines are expected: the warning, then the read error naming the version.
         const std::string opp = f.NotALog("notes.log");
         return std::array<std::string, 3>{
             f.Log(1, "Anna", 0), opp,
             "Warning! Wrong or old version of rinkwarden log.|check: cannot read the opponent's log " + opp +
                 ": The log \"" + opp + "\" has version "};
       },
       kExitCheckRefused, ""},
      {"refused: the own log cut inside its header",
       [](const Folder& f) {
         // Cut inside its header the own log cannot be read at all, which is refused, not damaged.
         const std::string own = Folder::Cut(f.Log(1, "Anna", 0), 1000);
         return std::array<std::string, 3>{own, f.Log(1, "Boris", 1),
                                           "check: cannot read the own log " + own + ": "};
       },
       kExitCheckRefused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto [own, opp, err] = c.make(Folder{dir.path()});
    const test::CliOutcome r = RunCli({"check", own, opp});
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    if (*c.last) {
      EXPECT_EQ(LastLine(r.out), c.last);
    } else if (c.code == kExitCheckRefused) {
      EXPECT_EQ(r.out, "");
    }
    // Each expected stderr line (| between lines) begins one line of stderr, in order.
    std::vector<std::string> wanted;
    // Splits `err` on '|'; e.g. "A|B" gives start 0, bar 1 ("A"), then start 2, bar clamped to 3
    // ("B"), then start 4 ends; an empty `err` passes once with bar 0 and pushes nothing.
    for (std::size_t start = 0; start <= err.size();) {
      const std::size_t bar = std::min(err.find('|', start), err.size());
      if (bar > start) wanted.push_back(err.substr(start, bar - start));
      start = bar + 1;
    }
    const auto got = Lines(r.err);
    ASSERT_EQ(got.size(), wanted.size()) << r.err;
    // rfind(x, 0) == 0 is a starts-with test, so each stderr line only has to begin with its
    // expected text.
    for (std::size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(got[i].rfind(wanted[i], 0), 0u) << got[i];
  }
}

// Runs `check --pairs` on a folder and checks each file's label, the exit code and stderr; here
// cheats outrank damaged and unreadable files.
TEST(CliExitCodes, CheckPairsOfAFolder) {
  struct Case {
    const char* what;
    // Fills the folder; returns the file names expected to begin a line with each label.
    std::function<std::vector<std::pair<std::string, std::string>>(const Folder&)> make;
    int code;
    const char* err;  // the beginning of stderr; "" for none
  };
  // Report lines name files without their folder, so only the file name is matched.
  auto name = [](const std::string& path) { return fs::path(path).filename().string(); };
  const Case cases[] = {
      {"a clean pair",
       [&](const Folder& f) {
         // Boris's entry has an empty label, which the loop skips: only Anna's line is checked for
         // the pair's verdict.
         return std::vector<std::pair<std::string, std::string>>{{"NO CHEATS!", name(f.Log(1, "Anna", 0))},
                                                                 {"", name(f.Log(1, "Boris", 1))}};
       },
       kExitOk, ""},
      {"warnings only",
       [&](const Folder& f) {
         f.Log(1, "Anna", 0);
         return std::vector<std::pair<std::string, std::string>>{
             {"WARNINGS", name(f.Log(1, "Boris", 1, {}, "boris.log"))}};
       },
       kExitCheckWarnings, ""},
      {"errors only",
       [&](const Folder& f) {
         f.Log(1, "Anna", 0);
         return std::vector<std::pair<std::string, std::string>>{
             {"WARNINGS", name(f.Log(1, "Boris", 1, ExtraRosterRow))}};
       },
       kExitCheckWarnings, ""},
      {"cheats",
       [&](const Folder& f) {
         f.Log(1, "Anna", 0);
         return std::vector<std::pair<std::string, std::string>>{
             {"ALARM CHEATS!!!!", name(f.Log(1, "Boris", 1, Tamper))}};
       },
       kExitCheckCheats, ""},
      {"a clean pair and a damaged log",
       [&](const Folder& f) {
         f.Log(1, "Anna", 0);
         f.Log(1, "Boris", 1);
         // Seed 2 at minute 50 is a game with no partner; cut to 5000 bytes it is labelled
         // DAMAGED, and although the other pair is clean the exit code is the damaged one.
         return std::vector<std::pair<std::string, std::string>>{
             {"DAMAGED", name(Folder::Cut(f.Log(2, "Anna", 50), 5000))}};
       },
       kExitCheckDamaged, ""},
      {"warnings and a damaged log",
       [&](const Folder& f) {
         f.Log(1, "Anna", 0);
         f.Log(1, "Boris", 1, {}, "boris.log");
         return std::vector<std::pair<std::string, std::string>>{
             {"DAMAGED", name(Folder::Cut(f.Log(2, "Anna", 50), 5000))}};
       },
       kExitCheckDamaged, ""},
      {"a clean pair and a file that is not a log",
       [&](const Folder& f) {
         // An unreadable file is labelled UNREADABLE and also gives the damaged exit code.
         f.Log(1, "Anna", 0);
         f.Log(1, "Boris", 1);
         return std::vector<std::pair<std::string, std::string>>{
             {"UNREADABLE", name(f.NotALog("notes.log"))}};
       },
       kExitCheckDamaged, ""},
      {"only a file that is not a log",
       [&](const Folder& f) {
         return std::vector<std::pair<std::string, std::string>>{
             {"UNREADABLE", name(f.NotALog("notes.log"))}};
       },
       kExitCheckDamaged, ""},
      {"cheats beat a damaged and an unreadable log",
       [&](const Folder& f) {
         // Seed 2 cut, plus a non-log file, beside a tampered pair: the exit code is still the
         // cheats one.
         f.Log(1, "Anna", 0);
         Folder::Cut(f.Log(2, "Anna", 50), 5000);
         f.NotALog("notes.log");
         return std::vector<std::pair<std::string, std::string>>{
             {"ALARM CHEATS!!!!", name(f.Log(1, "Boris", 1, Tamper))}};
       },
       kExitCheckCheats, ""},
      {"no pair at all",
       [&](const Folder& f) {
         // A lone log is labelled UNPAIRED; with no pair the command fails and says so on stderr.
         return std::vector<std::pair<std::string, std::string>>{{"UNPAIRED", name(f.Log(1, "Anna", 0))}};
       },
       kExitFailed, "check: no pairs of logs found in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto labels = c.make(Folder{dir.path()});
    const test::CliOutcome r = RunCli({"check", "--pairs", dir.str()});
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    for (const auto& [label, file] : labels) {
      if (label.empty()) continue;
      bool found = false;
      for (const auto& line : Lines(r.out)) {
        // Every line naming the file after a tab must begin with the label and a tab; `found`
        // ensures at least one such line exists.
        if (line.find("\t" + file) != std::string::npos) {
          found = true;
          EXPECT_EQ(line.rfind(label + "\t", 0), 0u) << line;
        }
      }
      EXPECT_TRUE(found) << file << " in\n" << r.out;
    }
    // A non-empty `err` only has to begin stderr; otherwise stderr must be empty.
    if (*c.err) {
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
}  // namespace rw::cli
