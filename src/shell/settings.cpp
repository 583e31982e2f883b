/*
 * Fixes the log folder at start-up, reads and writes the live-statistics flag, and holds the
 * settings dialog's state between Show and Apply or Cancel. Show loads the folder, format and flag
 * from the registry into the dialog's fields. The choose methods change only those fields, and
 * Apply writes them back and updates the runtime log folder.
 */
#include "shell/settings.h"

#include "common/files.h"

namespace rw {

void InitLogFolder(RuntimeValues& rt, IRegistry& reg, const std::string& programFolder) {
  rt.LogFolder = ReadRegString(reg, "HCU", kSettingsKey, "LogPath");
  if (rt.LogFolder.empty()) {
    std::string folder = programFolder;
    // "C:\Prog" becomes "C:\Prog\Logs", while an empty program folder gives just "Logs".
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    rt.LogFolder = folder + "Logs";
  }
  (void)CreateFolder(rt.LogFolder);
}

bool ReadLiveStatistics(IRegistry& reg) {
  // The key is opened without create, so reading the flag never creates it; a missing key reads as
  // on.
  if (!reg.OpenKey(RootKey::CurrentUser, kSettingsKey, false)) return true;
  const auto v = reg.GetValue(RootKey::CurrentUser, kSettingsKey, "LiveStatistics");
  return !v || v->type != RegValue::Type::Integer || v->number != 0;
}

bool WriteLiveStatistics(IRegistry& reg, bool on) {
  return WriteRegInteger(reg, "HCU", kSettingsKey, "LiveStatistics", on ? 1 : 0);
}

void SettingsDialog::ShowFolder(const std::string& folder) {
  folderText_ = folder;
  folderTooltip_ = folder;
}

void SettingsDialog::Show() {
  ShowFolder(rt_.LogFolder);
  pending_ = rt_.LogFolder;
  const std::int32_t format = ReadRegInteger(reg_, "HCU", kSettingsKey, "StatSaveFormat");
  // Out-of-range values leave the choices untouched, and a failed read gives 0, which checks XLS.
  if (format >= 0 && format <= 2) ChooseFormat(static_cast<StatSaveFormat>(format));
  live_ = ReadLiveStatistics(reg_);
  visible_ = true;
}

void SettingsDialog::ChooseFolder(const std::optional<std::string>& picked) {
  if (!picked) return;
  pending_ = *picked;
  ShowFolder(*picked);
}

void SettingsDialog::ChooseFormat(StatSaveFormat format) {
  xls_ = format == StatSaveFormat::Xls;
  csv_ = format == StatSaveFormat::Csv;
  html_ = format == StatSaveFormat::Html;
}

void SettingsDialog::Apply() {
  std::int32_t number = 0;
  // Later checks win, so when several choices are set, HTML beats CSV and CSV beats XLS.
  if (xls_) number = 0;
  if (csv_) number = 1;
  if (html_) number = 2;
  (void)WriteRegInteger(reg_, "HCU", kSettingsKey, "StatSaveFormat", number);
  (void)WriteRegString(reg_, "HCU", kSettingsKey, "LogPath", pending_);
  (void)WriteLiveStatistics(reg_, live_);
  // LogFolder changes even when the writes above failed.
  rt_.LogFolder = pending_;
  visible_ = false;
}

}  // namespace rw
