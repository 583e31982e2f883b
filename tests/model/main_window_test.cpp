/*
 * Checks MainWindowState's change notifications and fixed texts. Each setter runs on a fresh
 * window whose subscriber records every WindowChange, and the recorded list must equal the single
 * change the case names. A second test checks the game-status panel texts and the order of the
 * tables kept for the log.
 */
#include "model/main_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rw {
namespace {

// Every setter announces exactly what it changed, once, and nothing when the value stays.
TEST(MainWindowState, EachChangeIsAnnouncedOnceWithWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(MainWindowState&)> change;
    WindowChange expected;
  };
  const Case cases[] = {
      {"label", [](MainWindowState& w) { w.SetLabel(LabelId::Label2, "Home Team: BOS"); }, LabelId::Label2},
      {"panel", [](MainWindowState& w) { w.SetPanel(StatusPanel::CurrentLog, " a.log"); },
       StatusPanel::CurrentLog},
      {"game status", [](MainWindowState& w) { w.ShowGameStatus(true); }, StatusPanel::GameStatus},
      {"command", [](MainWindowState& w) { w.Enable(CommandId::Mail, true); }, CommandId::Mail},
      {"table", [](MainWindowState& w) { w.TableChanged(GridId::SummaryGrid); }, GridId::SummaryGrid},
      {"roster shown", [](MainWindowState& w) { w.ShowPlayerGrid(false); }, PlayerGridVisibility{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowState window;
    std::vector<WindowChange> seen;
    window.Subscribe([&](const WindowChange& change) { seen.push_back(change); });
    c.change(window);
    // A table change is not repeated, because TableChanged announces every call; for the other
    // cases the second identical call must add nothing, so the list still holds one entry.
    if (!std::holds_alternative<GridId>(c.expected)) c.change(window);  // the same value again
    EXPECT_EQ(seen, std::vector<WindowChange>{c.expected});
  }
}

TEST(MainWindowState, GameStatusTextsAndLogOrder) {
  MainWindowState window;
  window.ShowGameStatus(false);
  EXPECT_EQ(window.Panel(StatusPanel::GameStatus), " NHL07 status: Not Running");
  window.ShowGameStatus(true);
  EXPECT_EQ(window.Panel(StatusPanel::GameStatus), " NHL07 status: Running");
  // TablesInLogOrder yields addresses, so the checks compare identity with the window's own grid
  // members, not equal contents.
  const auto tables = window.TablesInLogOrder();
  EXPECT_EQ(tables[0], &window.PlayerGrid);
  EXPECT_EQ(tables[4], &window.RulesGrid);
}

}  // namespace
}  // namespace rw
