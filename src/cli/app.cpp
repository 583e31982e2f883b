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

constexpr const char* kExitCodes =
    "Exit codes: 0 success, 1 the command failed, 2 usage error.\n"
    "check: 0 NO CHEATS!, 3 warnings or errors without cheats, 4 cheats (ALARM CHEATS!!!!),\n"
    "       5 the check was refused (missing file, same file twice, unreadable log, other teams),\n"
    "       6 a log is damaged (cut short or corrupt after its header): the report compares it only as\n"
    "         far as it loaded, and stderr names the file and the byte. A damaged log is not a cheat.\n"
    "check --pairs: 4 when any pair has cheats, else 6 when any log is damaged or unreadable, else 3\n"
    "       when any pair has warnings or errors, else 5 when a pair was refused, else 0; 1 when the\n"
    "       folder holds no pair and no damaged log.";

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

constexpr const char* kGameHelp =
    "A built-in game (default, overtime, shootout) or a game description file (JSON)";
constexpr const char* kTeamsHelp =
    "With --seed: HOME:AWAY, the abbreviations of the league teams to play (default: drawn from the seed)";

// A built-in game's name or an existing file.
// The --export-style option of a command that writes statistics files.
void AddExportStyleOption(CLI::App* command, std::string& style, const char* what) {
  command->add_option("--export-style", style, what)->check(CLI::IsMember({"classic", "portable"}));
}

constexpr const char* kExportStyleHelp =
    "For this run: classic (the files' own bytes, as other players' tools read them) or portable (an XLS "
    "of Unicode cells and an HTML file declaring its code page, for spreadsheets on any machine); "
    "default: the stored setting (see `settings`), else classic";

CLI::Validator GameValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (sim::BuiltInGameJson(value)) return {};
        std::error_code ec;
        if (std::filesystem::is_regular_file(value, ec)) return {};
        std::string names;
        for (const auto& n : sim::BuiltInGameNames()) names += (names.empty() ? "" : ", ") + n;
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
        const bool digits = !value.empty() && value.size() <= 20 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
          errno = 0;
          (void)std::strtoull(value.c_str(), nullptr, 10);
          if (errno == 0) return {};
        }
        return "the seed must be a whole number from 0 to 18446744073709551615, not " + value;
      },
      "0..2^64-1");
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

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
  safeErr.flush();
  out.flush();
  return kExitFailed;
}

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Rinkwarden: watches NHL07 games, writes and checks game logs.", "rinkwarden-cli"};
  app.set_version_flag("--version", std::string("rinkwarden-cli ") + RW_VERSION);
  app.footer(kExitCodes);
  app.require_subcommand(0, 1);
  app.fallthrough();  // --code-page may follow the command's name

  int codePage = 0;
  app.add_option("--code-page", codePage,
                 "Code page of the texts in logs and exports for this run (a Windows ANSI code page: 874 or "
                 "1250 to 1258); default: the stored setting (see `settings`), else 1252")
      ->check(CLI::IsMember(std::vector<int>(std::begin(kKnownCodePages), std::end(kKnownCodePages))));

  WatchOptions watch;
  auto* w = app.add_subcommand("watch", "Run the monitor against a game source and report what it sees.");
  auto* sim = w->add_flag("--simulate", watch.simulate, "Watch a simulated game (the built-in default game)");
  w->add_option("--game", watch.gameFile, kGameHelp)->check(GameValidator());
  w->add_option("--seed", watch.seed, "With --simulate: play the generated game of this seed")
      ->check(SeedValidator());
  w->add_option("--teams", watch.teams, kTeamsHelp);
  auto* img = w->add_option("--image", watch.imageFile, "Watch a memory image (a game in progress)")
                  ->check(CLI::ExistingFile);
  w->add_flag("--end", watch.end, "With --image: the game ends after the first tick");
  auto* docs =
      w->add_option("--documents-folder", watch.documentsFolder,
                    "The documents folder whose NHL07/exhibition.exh the game end reads, in place of "
                    "the user's (to replay an image with the files that came with it)");
  sim->excludes(docs);
  w->add_option("--capture-image", watch.captureImage,
                "At each game end, before the readers run: write a memory image of everything they read "
                "(replay it with --image FILE --end; for bug reports)");
  w->add_option("--tick-ms", watch.tickMs, "Milliseconds between ticks")
      ->capture_default_str()
      ->check(CLI::Range(0, 60000));
  w->add_option("--log-folder", watch.logFolder, "Folder for logs and statistics files");
  w->add_option("--user", watch.user, "User name written into logs");
  w->add_option(
      "--game-exe", watch.gameExe,
      "Linux, no X display: the executable name of the game running under Wine (default nhl2007.exe)");
  w->add_option("--games", watch.games, "Stop after this many game ends (0: when the source ends)")
      ->check(CLI::NonNegativeNumber);
  w->add_option("--program-folder", watch.programFolder, "Folder for Temp/ and the default Logs/ folder");
  AddExportStyleOption(w, watch.exportStyle, kExportStyleHelp);
  sim->excludes(img);
  w->footer(kExitCodes);

  CheckOptions check;
  auto* c = app.add_subcommand("check", "Compare your own log with the opponent's log.");
  c->add_option("own", check.own, "Your own log");
  c->add_option("opponent", check.opponent, "The opponent's log");
  c->add_option("--pairs", check.pairsDir, "Pair the logs in this folder by game and check each pair");
  c->add_flag("--details", check.details,
              "After the report: for each column that differs, its records with both logs' texts");
  c->add_flag("--raw", check.raw, "Print the report's own bytes (the text code page), not UTF-8");
  c->add_flag("--json", check.json, "Print a machine-readable result (always with the differences)");
  c->footer(std::string(kPairingRule) + "\n\n" + kExitCodes);

  SeasonCliOptions season;
  std::string countMode = "verified";
  auto* sea = app.add_subcommand(
      "season", "The season at a glance from a folder of logs: standings, results, leaders.");
  sea->add_option("folder", season.folder, "The folder of logs")->required();
  sea->add_option("--out", season.out, "Where the report goes (default: FOLDER/season)");
  sea->add_option("--format", season.format,
                  "html (a small site), json (the whole model) or csv (three files)")
      ->check(CLI::IsMember({"html", "json", "csv"}))
      ->capture_default_str();
  sea->add_option("--title", season.title, "The report's title (default: Season)");
  sea->add_option("--points", season.points,
                  "Points for a win, an overtime or shootout loss, a loss (default 2,1,0)");
  sea->add_option(
         "--count", countMode,
         "verified (only games both players' logs show without cheats) or all (every game with a score, "
         "marked)")
      ->check(CLI::IsMember({"verified", "all"}))
      ->capture_default_str();
  sea->add_option("--min-goalie-games", season.minGoalieGames,
                  "Games a goalie needs to lead in save percentage")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  sea->footer(
      "Standings: ordered by points, then wins, goal difference, goals for. A shootout's winner is credited "
      "one\n"
      "goal. Leaders: ties go to fewer games played, then name and team. A player is known by name and "
      "team.\n"
      "Exit codes: 0 every log read, 6 some logs damaged or unreadable (the report is still written),\n"
      "1 no log in the folder or the report could not be written, 2 usage error.");

  ShowOptions show;
  auto* s = app.add_subcommand("show", "Show a log's header and its five tables.");
  s->add_option("log", show.log, "The log file")->required();
  s->add_option("--format", show.format,
                "text (aligned, wrapped to the terminal), csv (UTF-8), json (UTF-8) or stream (the cell "
                "streams as stored)")
      ->check(CLI::IsMember({"text", "csv", "json", "stream"}))
      ->capture_default_str();
  s->add_option("--table", show.tables, "Show only these tables: roster, players, teams, summary, rules")
      ->delimiter(',');
  s->add_option("--width", show.width, "With --format text: line width (default: $COLUMNS, else 100)")
      ->check(CLI::Range(20, 10000));
  s->footer(std::string(
                "show --format csv prints UTF-8 for terminals and scripts; export --format csv writes\n"
                "the files in the text code page, byte for byte as the monitor writes them. The code page:\n"
                "the stored setting (see `settings`), or --code-page N for one run.\n") +
            kExitCodes);

  ExportOptions exp;
  auto* e = app.add_subcommand("export", "Export a log's statistics tables as XLS, CSV or HTML files.");
  e->add_option("log", exp.log, "The log file")->required();
  e->add_option("--format", exp.format, "xls, csv or html")
      ->check(CLI::IsMember({"xls", "csv", "html"}))
      ->capture_default_str();
  e->add_option("--out", exp.outDir, "Folder for the three files")->required();
  AddExportStyleOption(e, exp.exportStyle, kExportStyleHelp);
  e->footer(kExitCodes);

  SimulateOptions simulate;
  auto* m = app.add_subcommand("simulate",
                               "Play a simulated game watched by two monitors, write both players' logs and "
                               "statistics, and check the logs.");
  m->add_option("--out", simulate.outDir, "Folder that receives both players' files (required to play)");
  m->add_option("--game", simulate.gameFile, kGameHelp)->check(GameValidator());
  m->add_option("--seed", simulate.seed,
                "Play the generated game of this seed (with --game: only the clock and the code's filler)")
      ->check(SeedValidator());
  m->add_option("--teams", simulate.teams, kTeamsHelp);
  m->add_flag("--print-game", simulate.printGame,
              "Write the game's description (JSON) to the output instead of playing it");
  m->add_option("--tamper", simulate.tamper,
                "TABLE:COL:ROW=TEXT changes one cell of the opponent's log before the check "
                "(TABLE: PlayerGrid, PlayerStat, StatGrid, SummaryGrid or RulesGrid)");
  m->add_flag("--raw", simulate.raw, "Print the report's own bytes (the text code page), not UTF-8");
  AddExportStyleOption(m, simulate.exportStyle,
                       "classic (default: the files' own bytes) or portable (an XLS of Unicode cells and an "
                       "HTML file declaring its code page) for both players' statistics files");
  m->footer(kExitCodes);

  SettingsOptions settings;
  auto* g = app.add_subcommand(
      "settings",
      "Show the settings; --code-page N stores the text code page, --export-style S the export style.");
  g->add_option("--code-page", settings.codePage,
                "Store the code page of the texts in logs, names and exports: 874 (Thai), 1250 (Central "
                "European), 1251 (Cyrillic), 1252 (Western), 1253 (Greek), 1254 (Turkish), 1255 (Hebrew), "
                "1256 (Arabic), 1257 (Baltic) or 1258 (Vietnamese)")
      ->check(CLI::IsMember(std::vector<int>(std::begin(kKnownCodePages), std::end(kKnownCodePages))));
  AddExportStyleOption(g, settings.exportStyle,
                       "Store the style of the statistics files: classic (the files' own bytes, as other "
                       "players' tools read them) or portable (an XLS of Unicode cells and an HTML file "
                       "declaring its code page, for spreadsheets on any machine)");
  g->footer(kExitCodes);

  TdbOptions tdb;
  auto* tdbCmd = app.add_subcommand(
      "tdb",
      "Show a TDB database of the game (its roster database, an exhibition save): tables, fields, records.");
  tdbCmd->add_option("file", tdb.file, "The database file")->required();
  tdbCmd->add_option("--table", tdb.tables, "Show only these tables (four-character names)");
  tdbCmd
      ->add_option("--format", tdb.format,
                   "text (aligned, cut to the terminal) or json (one object: endian and tables with name, "
                   "capacity, count, deleted slots, fields and live records)")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  tdbCmd->add_option("--width", tdb.width, "With --format text: line width (default: $COLUMNS, else 100)")
      ->check(CLI::Range(20, 10000));
  tdbCmd->footer(kExitCodes);

  VivOptions viv;
  auto* vivCmd = app.add_subcommand("viv", "List the members of a VIV archive (db\\db.viv), or extract one.");
  vivCmd->add_option("archive", viv.archive, "The archive")->required();
  auto* extract = vivCmd->add_option("--extract", viv.extract, "Write this member, unpacked");
  vivCmd->add_option("--out", viv.outDir, "With --extract: the folder to write it into")->needs(extract);
  vivCmd->footer(kExitCodes);

  RosterOptions roster;
  auto* rosterCmd = app.add_subcommand(
      "roster",
      "Run the game end's roster read on the game's files and show its table, or why it stays empty.");
  auto* gameFolder =
      rosterCmd->add_option("--game-folder", roster.gameFolder, "The game's folder (holding db\\db.viv)");
  auto* archive = rosterCmd->add_option("--archive", roster.archive, "The roster archive itself");
  rosterCmd->add_option("--save", roster.save,
                        "The exhibition save (default: NHL07\\exhibition.exh in the documents folder)");
  rosterCmd->add_option("--teams", roster.teams, "HOME:AWAY, the abbreviations of the game's teams");
  gameFolder->excludes(archive);
  rosterCmd->footer(kExitCodes);

  std::vector<std::string> argv(args.rbegin(), args.rend());
  try {
    app.parse(argv);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* target = &app;
    for (auto* sub : {w, c, sea, s, e, m, g, tdbCmd, vivCmd, rosterCmd}) {
      if (sub->parsed()) target = sub;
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

  if (g->parsed()) return RunSettings(settings, out, err);
  const TextEncoding text = CliTextEncoding(codePage, err);
  watch.text = check.text = show.text = exp.text = simulate.text = season.text = tdb.text = viv.text =
      roster.text = text;
  season.countAll = countMode == "all";
  if (tdbCmd->parsed()) return RunTdb(tdb, out, err);
  if (vivCmd->parsed()) {
    if (!viv.extract.empty() && viv.outDir.empty()) {
      err << "viv: --extract NAME wants --out DIR\n";
      return kExitUsage;
    }
    return RunViv(viv, out, err);
  }
  if (rosterCmd->parsed()) {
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

  if (w->parsed()) {
    return RunWatch(watch, out, err);
  }
  if (c->parsed()) {
    if (check.pairsDir.empty() && (check.own.empty() || check.opponent.empty())) {
      err << "check: give OWN.log OPPONENT.log, or --pairs DIR\n";
      return kExitUsage;
    }
    return RunCheck(check, out, err);
  }
  if (s->parsed()) return RunShow(show, out, err);
  if (sea->parsed()) return RunSeason(season, out, err);
  if (e->parsed()) return RunExport(exp, out, err);
  if (m->parsed()) {
    if (simulate.outDir.empty() && !simulate.printGame) {
      err << "simulate: give --out FOLDER, or --print-game\n";
      return kExitUsage;
    }
    return RunSimulate(simulate, out, err);
  }
  out << app.help();
  return kExitOk;
}

}  // namespace
}  // namespace rw::cli
