#include "common/datetime.h"
#include "export/stat_export.h"
#include "gamedata/roster_reader.h"
#include "gamedata/stat_reader.h"
#include "gamelink/discovery.h"
#include "logs/log_writer.h"
#include "monitor/monitor.h"
#include "monitor/window_log_display.h"

namespace rw {
namespace {

// A clock stopped at one moment.
class FixedClock : public IClock {
 public:
  explicit FixedClock(LocalDateTime t) : t_(t) {}
  LocalDateTime Now() override { return t_; }

 private:
  LocalDateTime t_;
};

}  // namespace

MonitorOps MakeDefaultOps(std::optional<ExportStyle> style) {
  MonitorOps ops;
  ops.findaddresses = [](Monitor& m) { findaddresses(m.env().link, m.env().ui, m.addresses, m.codeBuffer); };
  ops.readstat = [](Monitor& m) { readstat(m.env().link, m.window, m.addresses, m.rt); };
  ops.CheckRoster = [](Monitor& m) {
    m.rosterRefusals =
        CheckRoster(m.env().link, m.window, m.addresses, m.rt, m.env().registry, m.env().locale).refusals;
  };
  ops.SaveLog = [](Monitor& m) {
    WindowLogDisplay display(m.window);
    return SaveLog(WindowLogTables(m.window), display, m.rt, m.env().clock);
  };
  ops.SaveStat = [style](Monitor& m) -> Status {
    IRegistry& reg = m.env().registry;
    const StatSaveFormat format = ReadStatSaveFormat(reg);
    const ExportStyle chosen = style ? *style : ReadExportStyle(reg);
    // The tables of a loaded log are saved under that log's user, teams and game-end time, so the
    // files name the game they hold, not the live game.
    if (const TLogHeader* h = m.LoadedLog()) {
      RuntimeValues rt = m.rt;
      rt.UserName = h->User;
      rt.HomeTeamAbbr = h->HomeAbbr;
      rt.AwayTeamAbbr = h->AwayAbbr;
      FixedClock at(FromOleDate(h->GameEndAt));
      auto r = SaveStat(m.window, rt, at, format, chosen);
      if (!r) return r.error();
      return Status::Ok();
    }
    auto r = SaveStat(m.window, m.rt, m.env().clock, format, chosen);
    if (!r) return r.error();
    return Status::Ok();
  };
  return ops;
}

}  // namespace rw
