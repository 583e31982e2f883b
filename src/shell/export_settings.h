#pragma once
// The two settings of the statistics export, stored beside the other user settings under
// HKCU\Software\Brevikon: the format ("StatSaveFormat") and the style ("ExportStyle"). Both are
// read afresh each time the files are written.

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/registry.h"

namespace rw {

// The format of the statistics files.
enum class StatSaveFormat : std::int32_t { Xls = 0, Csv = 1, Html = 2 };

// StatSaveFormat as stored; a failed read is 0 (XLS). Any other number is returned as it is:
// the export writes nothing for it.
StatSaveFormat ReadStatSaveFormat(IRegistry& reg);

// ---- The export style ----
//
// Classic files hold the system's own bytes exactly as other players' tools expect them; portable
// files are for reading on any machine: an XLS of Unicode cells and an HTML fragment declaring its
// code page. Stored as the integer "ExportStyle" beside "StatSaveFormat": 0 classic, 1 portable;
// a missing or any other value reads as classic.
enum class ExportStyle : std::int32_t { Classic = 0, Portable = 1 };

ExportStyle ExportStyleOf(std::int32_t stored);
// "classic" or "portable".
std::string_view ExportStyleName(ExportStyle style);
// The style of a name as ExportStyleName writes it; nullopt for any other text.
std::optional<ExportStyle> ParseExportStyle(std::string_view name);
ExportStyle ReadExportStyle(IRegistry& reg);
bool WriteExportStyle(IRegistry& reg, ExportStyle style);

}  // namespace rw
