#pragma once
// The statistics export: the team statistics, player statistics and game summary tables written
// into the log folder as XLS, CSV or HTML, one file per table, at the end of every game and on
// the manual save command.
//
// Each format has its own writer (export/xls.h, export/csv.h, export/html.h): a pure builder
// (table -> bytes, tested byte for byte) and a function that puts the bytes into one file, whole
// and atomically, so a failed export never leaves half a file. None of them reads a setting: the
// caller passes the format and the style.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/outside.h"
#include "common/result.h"
#include "model/main_window.h"
#include "model/runtime.h"
#include "shell/export_settings.h"

namespace rw {

// The extension of a StatSaveFormat value (".xls", ".csv", ".html"); "" for any other value.
std::string StatFileExtension(std::int32_t format);

// UserName "__" HomeTeamAbbr "-" AwayTeamAbbr "_" kind "__" stamp extension, through the shared
// file-name rule (user and team names may hold bytes a file name cannot). A text of the code
// page: the file is created under rt.Text.HostFileName of it.
std::string StatFileName(const RuntimeValues& rt, std::string_view kind, std::string_view stamp,
                         std::string_view extension);

// Writes StatGrid ("teamstat"), PlayerStat ("playerstat") and SummaryGrid ("gamestat") into
// LogFolder, all with one time stamp from the clock, in `format` and `style`; a portable XLS or
// HTML file declares the code page rt.Text. Then sets Label4 "Team: ", Label7 "Player: " and
// Label8 "Summary: " followed by the file names. A format outside the three writes nothing and
// sets the bare prefixes. A file that cannot be written ends the export with its error: the files
// before it stay, later ones are not written, the labels are untouched. Returns the system paths
// written, in order.
Result<std::vector<std::string>> SaveStat(MainWindowState& window, const RuntimeValues& rt, IClock& clock,
                                          StatSaveFormat format, ExportStyle style);

}  // namespace rw
