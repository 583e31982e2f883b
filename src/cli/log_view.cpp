/*
 * Loads a log through EnCoding as the log-check window does, filling the caller's LoadedLog, and
 * turns the status into the CLI's exit code: success, a damaged log whose partial tables stay for
 * showing, or a log that cannot be read.
 */
#include "cli/log_view.h"

#include <ostream>

#include "cli/app.h"
#include "cli/cli_ui.h"
#include "cli/text.h"
#include "logs/log_reader.h"
#include "model/runtime.h"

namespace rw::cli {

int LoadLogForCli(const std::string& path, LoadedLog& log, std::ostream& err) {
  StreamUi ui(err);
  LogTables tables{&log.tables[0], &log.tables[1], &log.tables[2], &log.tables[3], &log.tables[4]};
  Status st = EnCoding(LogCaller::LogCheckWindow, path, tables, log.header, nullptr, ui, kLogFormatVersion,
                       &log.streams);
  if (st) return kExitOk;
  // A header whose Version equals kLogFormatVersion is taken as decoded, so the failure lies in
  // the tables and what loaded before it stays in `log`.
  if (log.header.Version == kLogFormatVersion) {
    err << "warning: the log " << ShownPath(path) << " is damaged: " << st.error().Describe()
        << "; what follows is only what loaded\n";
    return kExitDamaged;
  }
  err << "cannot read the log " << ShownPath(path) << ": " << st.error().Describe() << "\n";
  return kExitFailed;
}

}  // namespace rw::cli
