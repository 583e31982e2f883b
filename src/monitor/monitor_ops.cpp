#include "gamedata/roster_reader.h"
#include "gamelink/discovery.h"
#include "logs/log_writer.h"
#include "monitor/monitor.h"
#include "monitor/window_log_display.h"
#include "shell/stat_export.h"

namespace rw {

MonitorOps MakeDefaultOps() {
  MonitorOps ops;
  ops.findaddresses = [](Monitor& m) { findaddresses(m.env().link, m.env().ui, m.addresses, m.codeBuffer); };
  ops.CheckRoster = [](Monitor& m) {
    m.rosterRefusals =
        CheckRoster(m.env().link, m.window, m.addresses, m.rt, m.env().registry, m.env().locale).refusals;
  };
  ops.SaveLog = [](Monitor& m) {
    WindowLogDisplay display(m.window);
    return SaveLog(WindowLogTables(m.window), display, m.rt, m.env().clock);
  };
  ops.SaveStat = [](Monitor& m) -> Status {
    auto r = SaveStat(m.window, m.rt, m.env().registry, m.env().clock);
    if (!r) return r.error();
    return Status::Ok();
  };
  return ops;
}

}  // namespace rw
