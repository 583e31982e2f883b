/*
 * Reads and writes the two statistics-export settings through an IRegistry, and converts the
 * export style between its stored integer, its name and the enum. ReadStatSaveFormat and
 * WriteExportStyle go through the registry helpers, which open the settings key with create set.
 * ReadExportStyle asks GetValue directly instead.
 */
#include "shell/export_settings.h"

#include "common/registry_keys.h"

namespace rw {

StatSaveFormat ReadStatSaveFormat(IRegistry& reg) {
  // A failed or non-integer read yields 0, which casts to Xls; any other number is cast unchecked.
  return static_cast<StatSaveFormat>(ReadRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat"));
}

ExportStyle ExportStyleOf(std::int32_t stored) {
  // Only an exact 1 gives Portable; for example, 2 or -1 give Classic.
  return stored == static_cast<std::int32_t>(ExportStyle::Portable) ? ExportStyle::Portable
                                                                    : ExportStyle::Classic;
}

std::string_view ExportStyleName(ExportStyle style) {
  return style == ExportStyle::Portable ? "portable" : "classic";
}

std::optional<ExportStyle> ParseExportStyle(std::string_view name) {
  if (name == "classic") return ExportStyle::Classic;
  if (name == "portable") return ExportStyle::Portable;
  return std::nullopt;
}

ExportStyle ReadExportStyle(IRegistry& reg) {
  // Read without opening the key for writing, so reading the style never creates a store.
  const auto value = reg.GetValue(RootKey::CurrentUser, kSettingsKey, "ExportStyle");
  // A string stored under the same name also reads as Classic.
  return value && value->type == RegValue::Type::Integer ? ExportStyleOf(value->number)
                                                         : ExportStyle::Classic;
}

bool WriteExportStyle(IRegistry& reg, ExportStyle style) {
  return WriteRegInteger(reg, "HCU", kSettingsKey, "ExportStyle", static_cast<std::int32_t>(style));
}

}  // namespace rw
