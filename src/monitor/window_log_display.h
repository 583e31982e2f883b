#pragma once
// The main window as the log writer and reader see it: the "Log:" label (Label11), status panel
// 2, the mail command and the five tables in the log's order.

#include "logs/log_display.h"
#include "model/main_window.h"

namespace rw {

static_assert(kGridCount == kLogTableCount, "a log holds each of the main window's tables once");

class WindowLogDisplay : public ILogDisplay {
 public:
  explicit WindowLogDisplay(MainWindowState& window) : window_(window) {}
  void SetLogLabel(const std::string& text) override { window_.SetLabel(LabelId::Label11, text); }
  void SetCurrentLog(const std::string& text) override { window_.SetPanel(StatusPanel::CurrentLog, text); }
  void EnableMail() override { window_.Enable(CommandId::Mail, true); }
  void TableChanged(std::size_t logTable) override { window_.TableChanged(kLogTableOrder.at(logTable)); }

 private:
  MainWindowState& window_;
};

inline LogTables WindowLogTables(MainWindowState& window) {
  return window.TablesInLogOrder();
}

}  // namespace rw
