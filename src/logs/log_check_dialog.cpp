#include "logs/log_check_dialog.h"

namespace rw {

void LogCheckDialog::ChooseOwn(const std::optional<std::string>& picked) {
  if (picked) own_ = *picked;
}

void LogCheckDialog::ChooseOpponent(const std::optional<std::string>& picked) {
  if (picked) opponent_ = *picked;
}

const LogCheckResult& LogCheckDialog::Check() {
  // The memo is empty while the check runs, so a refusal never shows the previous report.
  last_ = LogCheckResult{};
  last_ = CheckLogs(tables_, own_, opponent_, ui_, locale_, text_ ? *text_ : TextEncoding{});
  return last_;
}

}  // namespace rw
