/*
 * Builds the command line with CLI11, parses it and runs the chosen command, turning every outcome
 * into an exit code. Run escapes the error stream for the terminal, installs the host's path map
 * and catches what RunCommand throws. RunCommand registers the global --code-page option and the
 * subcommands; each Add function binds its options to one member of ParsedOptions and returns the
 * subcommand pointer kept in Subcommands. After a successful parse, RunParsed finds the parsed
 * subcommand, checks option pairs the parser cannot express, gives every options struct the run's
 * text encoding and calls that command's Run function.
 */
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <new>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/text.h"
#include "common/files.h"
#include "common/paths.h"
#include "platform/host.h"
#include "sim/game_description.h"

namespace rw::cli {
namespace {

// Footer of the top-level help and of most subcommands; check's footer puts kPairingRule before
// it.
constexpr const char* kExitCodes =
    "Exit codes: 0 success, 1 the command failed, 2 usage error.\n"
    "check: 0 NO CHEATS!, 3 warnings or errors without cheats, 4 cheats (ALARM CHEATS!!!!),\n"
    "       5 the check was refused (missing file, same file twice, unreadable log, other teams),\n"
    "       6 a log is damaged (cut short or corrupt after its header): the report compares it only as\n"
    "         far as it loaded, and stderr names the file and the byte. A damaged log is not a cheat.\n"
    "check --pairs: 4 when any pair has cheats, else 6 when any log is damaged or unreadable, else 3\n"
    "       when any pair has warnings or errors, else 5 when a pair was refused, else 0; 1 when the\n"
    "       folder holds no pair and no damaged log.";

// Help text only, shown in check's footer.
constexpr const char* kPairingRule =
    "Pairing (--pairs): two logs are one game's when they name the same home and away teams, come\n"
    "from different users and hold the same game. The content decides: over the player statistics,\n"
    "the team statistics and the game summary, the share of cells that agree among those that carry\n"
    "a value (not empty, not zero) in either log, leaving out the columns that only name a record\n"
    "(player name, team, position, player ID). Logs of one game agree in nearly all of them, a cheat\n"
    "changes a few; two games of a rematch differ in most. Pairs need at least 50 % alike and are\n"
    "taken most alike first, each log into one pair. Game-end times are each player's local time, so\n"
    "they only break ties (allowing for whole half-hours of time-zone difference). Logs without a\n"
    "pair are listed with the reason: damaged, unreadable, teams unmatched, same user, no log of the\n"
    "other player, or this game's other log already paired.";

// Shared by the --game options of watch and simulate, whose values GameValidator checks.
constexpr const char* kGameHelp =
    "A built-in game (default, overtime, shootout) or a game description file (JSON)";
constexpr const char* kTeamsHelp =
    "With --seed: HOME:AWAY, the abbreviations of the league teams to play (default: drawn from the seed)";

// A built-in game's name or an existing file.
// The --export-style option of a command that writes statistics files.
void AddExportStyleOption(CLI::App* command, std::string& style, const char* what) {
  // Only classic or portable pass the parse; when the option is absent, `style` keeps whatever
  // value the caller gave it.
  command->add_option("--export-style", style, what)->check(CLI::IsMember({"classic", "portable"}));
}

constexpr const char* kExportStyleHelp =
    "For this run: classic (the files' own bytes, as other players' tools read them) or portable (an XLS "
    "of Unicode cells and an HTML file declaring its code page, for spreadsheets on any machine); "
    "default: the stored setting (see `settings`), else classic";

// CLI11 treats an empty returned string as success and any other string as the error message. A
// value passes when it is a built-in game name or names a regular file. The error_code form of
// is_regular_file keeps a bad path from throwing.
CLI::Validator GameValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (sim::BuiltInGameJson(value)) return {};
        std::error_code ec;
        if (std::filesystem::is_regular_file(value, ec)) return {};
        std::string names;
        // Joins the names with ", " and no leading separator, because the first name still sees
        // `names` empty.
        for (const auto& n : sim::BuiltInGameNames()) names += (names.empty() ? "" : ", ") + n;
        // A path that exists but is not a regular file gets the reason; only a path that does not
        // exist gets the list of built-in names.
        if (SomethingExists(value)) return value + " " + WhyNotAFile(value);  // a folder, a FIFO...
        return "no built-in game (" + names + ") and no file named " + value;
      },
      "GAME|FILE");
}

// A seed is a number from 0 to 2^64 - 1, written in decimal digits; "-1" must not wrap around to
// the largest seed.
CLI::Validator SeedValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // Twenty digits is the length of 18446744073709551615. A sign, a blank or an empty value
        // fails here before strtoull sees it, so "-1" never reaches strtoull's negation of
        // negative input.
        const bool digits = !value.empty() && value.size() <= 20 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
          // errno is cleared first because strtoull only sets it on failure. A 20-digit value
          // above the maximum, such as 99999999999999999999, sets ERANGE and is rejected. The
          // converted number itself is discarded; this only validates.
          errno = 0;
          (void)std::strtoull(value.c_str(), nullptr, 10);
          if (errno == 0) return {};
        }
        return "the seed must be a whole number from 0 to 18446744073709551615, not " + value;
      },
      "0..2^64-1");
}

// Declared ahead because Run calls it, while its definition comes after the Add functions it uses.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

// Returns RunCommand's exit code, or kExitFailed when the command throws.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Messages carry file names and texts from other players' files: escaped for the terminal.
  TerminalSafeStream safeErr(err);
  // Windows paths (a game folder, a documents folder) name files as the host names them; a
  // command that follows the real game takes the map of that game's host.
  UsePathMap(HostPathMap());
  try {
    return RunCommand(args, out, safeErr);
  } catch (const std::bad_alloc&) {
    safeErr << "rinkwarden-cli: not enough memory to finish the command\n";
  } catch (const std::exception& e) {
    safeErr << "rinkwarden-cli: the command failed: " << e.what() << "\n";
  }
  // Reached only after an exception: flushes what both streams already hold before returning.
  safeErr.flush();
  out.flush();
  return kExitFailed;
}

namespace {

// The commands, each added to `app` with its options bound to `o`; each returns its subcommand.
CLI::App* AddWatch(CLI::App& app, WatchOptions& o) {
  auto* w = app.add_subcommand("watch", "Run the monitor against a game source and report what it sees.");
  auto* sim = w->add_flag("--simulate", o.simulate, "Watch a simulated game (the built-in default game)");
  w->add_option("--game", o.gameFile, kGameHelp)->check(GameValidator());
  w->add_option("--seed", o.seed, "With --simulate: play the generated game of this seed")
      ->check(SeedValidator());
  w->add_option("--teams", o.teams, kTeamsHelp);
  auto* img = w->add_option("--image", o.imageFile, "Watch a memory image (a game in progress)")
                  ->check(CLI::ExistingFile);
  w->add_flag("--end", o.end, "With --image: the game ends after the first tick");
  auto* docs =
      w->add_option("--documents-folder", o.documentsFolder,
                    "The documents folder whose NHL07/exhibition.exh the game end reads, in place of "
                    "the user's (to replay an image with the files that came with it)");
  // --simulate cannot be combined with --documents-folder; CLI11 reports the pair as a usage
  // error.
  sim->excludes(docs);
  w->add_option("--capture-image", o.captureImage,
                "At each game end, before the readers run: write a memory image of everything they read "
                "(replay it with --image FILE --end; for bug reports)");
  // capture_default_str shows o.tickMs's initial value in the help; the range allows 0 up to one
  // minute.
  w->add_option("--tick-ms", o.tickMs, "Milliseconds between ticks")
      ->capture_default_str()
      ->check(CLI::Range(0, 60000));
  w->add_option("--log-folder", o.logFolder, "Folder for logs and statistics files");
  w->add_option("--user", o.user, "User name written into logs");
  w->add_option(
      "--game-exe", o.gameExe,
      "Linux, no X display: the executable name of the game running under Wine (default nhl2007.exe)");
  w->add_option("--games", o.games, "Stop after this many game ends (0: when the source ends)")
      ->check(CLI::NonNegativeNumber);
  w->add_option("--program-folder", o.programFolder, "Folder for Temp/ and the default Logs/ folder");
  AddExportStyleOption(w, o.exportStyle, kExportStyleHelp);
  // Likewise --simulate cannot be combined with --image.
  sim->excludes(img);
  w->footer(kExitCodes);
  return w;
}

CLI::App* AddCheck(CLI::App& app, CheckOptions& o) {
  auto* c = app.add_subcommand("check", "Compare your own log with the opponent's log.");
  // The two log paths are positional and optional so that --pairs can stand alone; RunParsed
  // refuses a check that has neither both paths nor --pairs.
  c->add_option("own", o.own, "Your own log");
  c->add_option("opponent", o.opponent, "The opponent's log");
  c->add_option("--pairs", o.pairsDir, "Pair the logs in this folder by game and check each pair");
  c->add_flag("--details", o.details,
              "After the report: for each column that differs, its records with both logs' texts");
  c->add_flag("--raw", o.raw, "Print the report's own bytes (the text code page), not UTF-8");
  c->add_flag("--json", o.json, "Print a machine-readable result (always with the differences)");
  c->footer(std::string(kPairingRule) + "\n\n" + kExitCodes);
  return c;
}

// --count is bound to the separate countMode string rather than to o; RunParsed turns it into
// p.season.countAll.
CLI::App* AddSeason(CLI::App& app, SeasonCliOptions& o, std::string& countMode) {
  auto* sea = app.add_subcommand(
      "season", "The season at a glance from a folder of logs: standings, results, leaders.");
  sea->add_option("folder", o.folder, "The folder of logs")->required();
  sea->add_option("--out", o.out, "Where the report goes (default: FOLDER/season)");
  sea->add_option("--format", o.format, "html (a small site), json (the whole model) or csv (three files)")
      ->check(CLI::IsMember({"html", "json", "csv"}))
      ->capture_default_str();
  sea->add_option("--title", o.title, "The report's title (default: Season)");
  sea->add_option("--points", o.points,
                  "Points for a win, an overtime or shootout loss, a loss (default 2,1,0)");
  sea->add_option(
         "--count", countMode,
         "verified (only games both players' logs show without cheats) or all (every game with a score, "
         "marked)")
      ->check(CLI::IsMember({"verified", "all"}))
      ->capture_default_str();
  sea->add_option("--min-goalie-games", o.minGoalieGames, "Games a goalie needs to lead in save percentage")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  sea->footer(
      "Standings: ordered by points, then wins, goal difference, goals for. A shootout's winner is credited "
      "one\n"
      "goal. Leaders: ties go to fewer games played, then name and team. A player is known by name and "
      "team.\n"
      "Exit codes: 0 every log read, 6 some logs damaged or unreadable (the report is still written),\n"
      "1 no log in the folder or the report could not be written, 2 usage error.");
  return sea;
}

CLI::App* AddShow(CLI::App& app, ShowOptions& o) {
  auto* s = app.add_subcommand("show", "Show a log's header and its five tables.");
  s->add_option("log", o.log, "The log file")->required();
  s->add_option("--format", o.format,
                "text (aligned, wrapped to the terminal), csv (UTF-8), json (UTF-8) or stream (the cell "
                "streams as stored)")
      ->check(CLI::IsMember({"text", "csv", "json", "stream"}))
      ->capture_default_str();
  s->add_option("--table", o.tables, "Show only these tables: roster, players, teams, summary, rules")
      ->delimiter(',');
  s->add_option("--width", o.width, "With --format text: line width (default: $COLUMNS, else 100)")
      ->check(CLI::Range(20, 10000));
  s->footer(std::string(
                "show --format csv prints UTF-8 for terminals and scripts; export --format csv writes\n"
                "the files in the text code page, byte for byte as the monitor writes them. The code page:\n"
                "the stored setting (see `settings`), or --code-page N for one run.\n") +
            kExitCodes);
  return s;
}

CLI::App* AddExport(CLI::App& app, ExportOptions& o) {
  auto* e = app.add_subcommand("export", "Export a log's statistics tables as XLS, CSV or HTML files.");
  e->add_option("log", o.log, "The log file")->required();
  e->add_option("--format", o.format, "xls, csv or html")
      ->check(CLI::IsMember({"xls", "csv", "html"}))
      ->capture_default_str();
  // Required by the parser, so RunExport is reached only with a folder given.
  e->add_option("--out", o.outDir, "Folder for the three files")->required();
  AddExportStyleOption(e, o.exportStyle, kExportStyleHelp);
  e->footer(kExitCodes);
  return e;
}

CLI::App* AddSimulate(CLI::App& app, SimulateOptions& o) {
  auto* m = app.add_subcommand("simulate",
                               "Play a simulated game watched by two monitors, write both players' logs and "
                               "statistics, and check the logs.");
  // Not required by the parser, because --print-game plays no game; RunParsed demands one of the
  // two.
  m->add_option("--out", o.outDir, "Folder that receives both players' files (required to play)");
  m->add_option("--game", o.gameFile, kGameHelp)->check(GameValidator());
  m->add_option("--seed", o.seed,
                "Play the generated game of this seed (with --game: only the clock and the code's filler)")
      ->check(SeedValidator());
  m->add_option("--teams", o.teams, kTeamsHelp);
  m->add_flag("--print-game", o.printGame,
              "Write the game's description (JSON) to the output instead of playing it");
  m->add_option("--tamper", o.tamper,
                "TABLE:COL:ROW=TEXT changes one cell of the opponent's log before the check "
                "(TABLE: PlayerGrid, PlayerStat, StatGrid, SummaryGrid or RulesGrid)");
  m->add_flag("--raw", o.raw, "Print the report's own bytes (the text code page), not UTF-8");
  AddExportStyleOption(m, o.exportStyle,
                       "classic (default: the files' own bytes) or portable (an XLS of Unicode cells and an "
                       "HTML file declaring its code page) for both players' statistics files");
  m->footer(kExitCodes);
  return m;
}

CLI::App* AddSettings(CLI::App& app, SettingsOptions& o) {
  auto* g = app.add_subcommand(
      "settings",
      "Show the settings; --code-page N stores the text code page, --export-style S the export style.");
  g->add_option("--code-page", o.codePage,
                "Store the code page of the texts in logs, names and exports: 874 (Thai), 1250 (Central "
                "European), 1251 (Cyrillic), 1252 (Western), 1253 (Greek), 1254 (Turkish), 1255 (Hebrew), "
                "1256 (Arabic), 1257 (Baltic) or 1258 (Vietnamese)")
      ->check(CLI::IsMember(std::vector<int>(std::begin(kKnownCodePages), std::end(kKnownCodePages))));
  AddExportStyleOption(g, o.exportStyle,
                       "Store the style of the statistics files: classic (the files' own bytes, as other "
                       "players' tools read them) or portable (an XLS of Unicode cells and an HTML file "
                       "declaring its code page, for spreadsheets on any machine)");
  g->footer(kExitCodes);
  return g;
}

CLI::App* AddTdb(CLI::App& app, TdbOptions& o) {
  auto* tdbCmd = app.add_subcommand(
      "tdb",
      "Show a TDB database of the game (its roster database, an exhibition save): tables, fields, records.");
  tdbCmd->add_option("file", o.file, "The database file")->required();
  tdbCmd->add_option("--table", o.tables, "Show only these tables (four-character names)");
  tdbCmd
      ->add_option("--format", o.format,
                   "text (aligned, cut to the terminal) or json (one object: endian and tables with name, "
                   "capacity, count, deleted slots, fields and live records)")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  tdbCmd->add_option("--width", o.width, "With --format text: line width (default: $COLUMNS, else 100)")
      ->check(CLI::Range(20, 10000));
  tdbCmd->footer(kExitCodes);
  return tdbCmd;
}

CLI::App* AddViv(CLI::App& app, VivOptions& o) {
  auto* vivCmd = app.add_subcommand("viv", "List the members of a VIV archive (db\\db.viv), or extract one.");
  vivCmd->add_option("archive", o.archive, "The archive")->required();
  auto* extract = vivCmd->add_option("--extract", o.extract, "Write this member, unpacked");
  // needs(extract) rejects --out without --extract at parse time; the opposite case, --extract
  // without --out, is checked in RunVivIfComplete.
  vivCmd->add_option("--out", o.outDir, "With --extract: the folder to write it into")->needs(extract);
  vivCmd->footer(kExitCodes);
  return vivCmd;
}

CLI::App* AddRoster(CLI::App& app, RosterOptions& o) {
  auto* rosterCmd = app.add_subcommand(
      "roster",
      "Run the game end's roster read on the game's files and show its table, or why it stays empty.");
  auto* gameFolder =
      rosterCmd->add_option("--game-folder", o.gameFolder, "The game's folder (holding db\\db.viv)");
  auto* archive = rosterCmd->add_option("--archive", o.archive, "The roster archive itself");
  rosterCmd->add_option("--save", o.save,
                        "The exhibition save (default: NHL07\\exhibition.exh in the documents folder)");
  rosterCmd->add_option("--teams", o.teams, "HOME:AWAY, the abbreviations of the game's teams");
  // Rules out giving both sources; giving neither, and --archive without --save, are checked in
  // RunRosterIfComplete.
  gameFolder->excludes(archive);
  rosterCmd->footer(kExitCodes);
  return rosterCmd;
}

// Every command's options, as the parse fills them.
struct ParsedOptions {
  // 0 when --code-page is not given; passed as-is to CliTextEncoding.
  int codePage = 0;
  WatchOptions watch;
  CheckOptions check;
  SeasonCliOptions season;
  // Starts as "verified", so a season run without --count counts only verified games.
  std::string countMode = "verified";
  ShowOptions show;
  ExportOptions exp;
  SimulateOptions simulate;
  SettingsOptions settings;
  TdbOptions tdb;
  VivOptions viv;
  RosterOptions roster;
};

struct Subcommands {
  // Pointers to subcommands owned by the app in RunCommand, valid only while that app lives.
  CLI::App *watch, *check, *season, *show, *exp, *simulate, *settings, *tdb, *viv, *roster;
};

// The options that only make sense together, checked before the command runs.
int RunVivIfComplete(const VivOptions& viv, std::ostream& out, std::ostream& err) {
  if (!viv.extract.empty() && viv.outDir.empty()) {
    err << "viv: --extract NAME wants --out DIR\n";
    return kExitUsage;
  }
  return RunViv(viv, out, err);
}

int RunRosterIfComplete(const RosterOptions& roster, std::ostream& out, std::ostream& err) {
  // The two emptiness tests are equal when neither or both are given. Both is already excluded by
  // the parser, so in practice this catches a roster with neither.
  if (roster.gameFolder.empty() == roster.archive.empty()) {
    err << "roster: give --game-folder DIR or --archive FILE\n";
    return kExitUsage;
  }
  if (!roster.archive.empty() && roster.save.empty()) {
    err << "roster: with --archive, give the exhibition save with --save FILE\n";
    return kExitUsage;
  }
  return RunRoster(roster, out, err);
}

// Runs the command the parse chose, with the text code page of this run.
int RunParsed(ParsedOptions& p, const Subcommands& sub, const CLI::App& app, std::ostream& out,
              std::ostream& err) {
  // settings is handled before CliTextEncoding runs, so that command never resolves the run's code
  // page.
  if (sub.settings->parsed()) return RunSettings(p.settings, out, err);
  const TextEncoding text = CliTextEncoding(p.codePage, err);
  // Every options struct gets the same encoding, whichever command runs, so each Run function
  // reads it from its own .text.
  p.watch.text = p.check.text = p.show.text = p.exp.text = p.simulate.text = p.season.text = p.tdb.text =
      p.viv.text = p.roster.text = text;
  // Any value other than "all" cannot get through the parser's IsMember check, so false here means
  // "verified".
  p.season.countAll = p.countMode == "all";
  // require_subcommand(0, 1) lets at most one subcommand parse, so at most one of these tests is
  // true.
  if (sub.tdb->parsed()) return RunTdb(p.tdb, out, err);
  if (sub.viv->parsed()) return RunVivIfComplete(p.viv, out, err);
  if (sub.roster->parsed()) return RunRosterIfComplete(p.roster, out, err);
  if (sub.watch->parsed()) return RunWatch(p.watch, out, err);
  if (sub.check->parsed()) {
    if (p.check.pairsDir.empty() && (p.check.own.empty() || p.check.opponent.empty())) {
      err << "check: give OWN.log OPPONENT.log, or --pairs DIR\n";
      return kExitUsage;
    }
    return RunCheck(p.check, out, err);
  }
  if (sub.show->parsed()) return RunShow(p.show, out, err);
  if (sub.season->parsed()) return RunSeason(p.season, out, err);
  if (sub.exp->parsed()) return RunExport(p.exp, out, err);
  if (sub.simulate->parsed()) {
    if (p.simulate.outDir.empty() && !p.simulate.printGame) {
      err << "simulate: give --out FOLDER, or --print-game\n";
      return kExitUsage;
    }
    return RunSimulate(p.simulate, out, err);
  }
  // No subcommand given: the top-level help is printed and the run counts as a success.
  out << app.help();
  return kExitOk;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Rinkwarden: watches NHL07 games, writes and checks game logs.", "rinkwarden-cli"};
  app.set_version_flag("--version", std::string("rinkwarden-cli ") + RW_VERSION);
  app.footer(kExitCodes);
  // Zero or one subcommand: none ends in the help printed by RunParsed.
  app.require_subcommand(0, 1);
  app.fallthrough();  // --code-page may follow the command's name

  ParsedOptions p;
  // Registered on the top-level app, so, with fallthrough, it is accepted before or after the
  // subcommand's name.
  app.add_option("--code-page", p.codePage,
                 "Code page of the texts in logs and exports for this run (a Windows ANSI code page: 874 or "
                 "1250 to 1258); default: the stored setting (see `settings`), else 1252")
      ->check(CLI::IsMember(std::vector<int>(std::begin(kKnownCodePages), std::end(kKnownCodePages))));
  // Each Add call binds into a distinct member of p. p, app and sub all live in this frame until
  // RunParsed returns.
  const Subcommands sub{
      AddWatch(app, p.watch),       AddCheck(app, p.check), AddSeason(app, p.season, p.countMode),
      AddShow(app, p.show),         AddExport(app, p.exp),  AddSimulate(app, p.simulate),
      AddSettings(app, p.settings), AddTdb(app, p.tdb),     AddViv(app, p.viv),
      AddRoster(app, p.roster)};

  // CLI11's parse of a std::vector<std::string> consumes arguments from the back, so it expects
  // them last first; args is in command-line order and is reversed here.
  std::vector<std::string> argv(args.rbegin(), args.rend());
  try {
    app.parse(argv);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* target = &app;
    for (auto* s : {sub.watch, sub.check, sub.season, sub.show, sub.exp, sub.simulate, sub.settings, sub.tdb,
                    sub.viv, sub.roster}) {
      if (s->parsed()) target = s;
    }
    out << target->help();
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& ex) {
    err << ex.what() << "\nRun with --help for more information.\n";
    return kExitUsage;
  }
  return RunParsed(p, sub, app, out, err);
}

}  // namespace
}  // namespace rw::cli
