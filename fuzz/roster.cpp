// The roster read at a game's end over a fuzzed roster database (inside the game's archive) and
// a fuzzed exhibition save: it finishes quickly whatever the record counts, and fills at most one
// row per player of the statistics table, each with the player's own ID.
#include "common/files.h"
#include "fuzz_support.h"
#include "gamedata/roster_reader.h"
#include "gamedata/viv.h"
#include "shell/registry.h"
#include "sim/roster_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  const auto parts = fuzz::SplitTwo(fuzz::Span(data, size));
  const auto archive = WriteViv({{kRosterMember, Bytes(parts.first.begin(), parts.first.end()), false}});
  RW_FUZZ_CHECK(archive.ok());

  // System paths with the separators the program uses; each run writes its files afresh.
  const std::string root = fuzz::ScratchFolder();
  CreateFolder(root + "\\temp");
  CreateFolder(root + "\\docs");
  CreateFolder(root + "\\docs\\NHL07");
  RuntimeValues rt;
  rt.TempFolder = root + "\\temp\\";
  rt.RosterArchivePath = fuzz::ScratchFile("db.viv", *archive);
  rt.HomeTeamAbbr = "HAL";
  rt.AwayTeamAbbr = "KEL";
  fuzz::ScratchFile("docs/NHL07/exhibition.exh", parts.second);
  MemoryRegistry registry;
  RW_FUZZ_CHECK(sim::WriteDocumentsFolderValue(registry, root + "\\docs"));
  fuzz::FixedLocale locale;

  MainWindowState window;
  const char* names[] = {" ", "Thibodeau Marc", "Doucette Liam", "Thibodeau Marc"};
  window.PlayerStat.ColCount(13);
  window.PlayerStat.RowCount(5);
  for (std::int32_t k = 1; k <= 4; ++k) window.PlayerStat.SetCell(0, k, names[k - 1]);

  TdbLibrary lib;
  ReadRosters(window, rt, registry, locale, lib);
  RW_FUZZ_CHECK(lib.OpenCount() == 0);
  const TCellTable& grid = window.PlayerGrid;
  RW_FUZZ_CHECK(grid.ColCount() == 29);
  RW_FUZZ_CHECK(grid.RowCount() >= 2 && grid.RowCount() <= 5);
  // Rows follow the statistics table's order, each naming a player of it and carrying the ID
  // written into that player's row (two rows of one name take the same entry).
  std::int32_t w = 1;
  for (std::int32_t k = 1; k <= 4; ++k) {
    const std::string id = window.PlayerStat.GetCell(12, k);
    if (!window.Enabled(CommandId::ManualSave)) RW_FUZZ_CHECK(id.empty());
    if (w < grid.RowCount() && grid.GetCell(0, w) == names[k - 1] && grid.GetCell(28, w) == id) ++w;
  }
  RW_FUZZ_CHECK(grid.RowCount() == (w == 1 ? 2 : w));
  return 0;
}
