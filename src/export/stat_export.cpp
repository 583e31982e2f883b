/*
 * Writes the main window's three statistics tables into the log folder. SaveStat takes one time
 * stamp and one extension, then handles each table in turn. For each it builds the bytes with
 * BuildStatFile, derives a name with StatFileName and writes the file under the first free
 * numbered form. It sets the window labels only after all three files succeed. Errors carry the
 * XLS or the text-file message, according to the format.
 */
#include "export/stat_export.h"

#include <array>

#include "common/datetime.h"
#include "common/files.h"
#include "common/paths.h"
#include "export/csv.h"
#include "export/html.h"
#include "export/write_error.h"
#include "export/xls.h"

namespace rw {
namespace {

// The bytes of one table's file in a format of the three.
Result<Bytes> BuildStatFile(const TCellTable& table, StatSaveFormat format, int codePage, ExportStyle style) {
  // Only building XLS can fail, for a table too large for a sheet; CSV and HTML text is copied
  // into bytes, with HTML using the default colours.
  if (format == StatSaveFormat::Xls) return BuildXls(table, codePage, style);
  const std::string text =
      format == StatSaveFormat::Csv ? BuildCsv(table, style) : BuildHtml(table, {}, codePage, style);
  return Bytes(text.begin(), text.end());
}

}  // namespace

std::string StatFileExtension(std::int32_t format) {
  switch (format) {
    case static_cast<std::int32_t>(StatSaveFormat::Xls):
      return ".xls";
    case static_cast<std::int32_t>(StatSaveFormat::Csv):
      return ".csv";
    case static_cast<std::int32_t>(StatSaveFormat::Html):
      return ".html";
    default:
      return "";
  }
}

std::string StatFileName(const RuntimeValues& rt, std::string_view kind, std::string_view stamp,
                         std::string_view extension) {
  std::string name = rt.UserName;
  name += "__";
  name += rt.HomeTeamAbbr;
  name += '-';
  name += rt.AwayTeamAbbr;
  name += '_';
  name += kind;
  name += "__";
  name += stamp;
  name += extension;
  // With user "U", teams "H" and "A", kind "teamstat", stamp S and ".csv", the name is
  // "U__H-A_teamstat__S.csv" before SafeFileName, which applies to the whole name, extension
  // included.
  return SafeFileName(name);
}

Result<std::vector<std::string>> SaveStat(MainWindowState& window, const RuntimeValues& rt, IClock& clock,
                                          StatSaveFormat format, ExportStyle style) {
  struct Export {
    const TCellTable* table;
    const char* kind;
    LabelId label;
    const char* prefix;
  };
  const std::array<Export, 3> exports{{
      {&window.StatGrid, "teamstat", LabelId::Label4, "Team: "},
      {&window.PlayerStat, "playerstat", LabelId::Label7, "Player: "},
      {&window.SummaryGrid, "gamestat", LabelId::Label8, "Summary: "},
  }};

  const std::string stamp = FileTimeStamp(clock.Now());
  const std::string extension = StatFileExtension(static_cast<std::int32_t>(format));
  auto failed = [format](const std::string& path, const Error& e) {
    return format == StatSaveFormat::Xls ? XlsFileError(path, e) : TextFileError(path, e);
  };

  std::array<std::string, 3> names;
  std::vector<std::string> written;
  // An empty extension, from a format outside the three, skips every write, so the labels below
  // get their bare prefixes and the returned list is empty.
  for (std::size_t i = 0; i < exports.size() && !extension.empty(); ++i) {
    const std::string name = StatFileName(rt, exports[i].kind, stamp, extension);
    auto bytes = BuildStatFile(*exports[i].table, format, rt.Text.codePage, style);
    if (!bytes) return failed(JoinSystemPath(rt.LogFolder, rt.Text.HostFileName(name)), bytes.error());
    // A statistics file is never replaced: a taken name (two exports in one second, the hour
    // that repeats when summer time ends) gets the first free numbered form.
    std::string path;
    for (int n = 1;; ++n) {
      names[i] = n == 1 ? name : NumberedFileName(name, n);
      path = JoinSystemPath(rt.LogFolder, rt.Text.HostFileName(names[i]));
      // A failed write ends the export; a true value stops the search; false moves on to the next
      // number, up to kMaxNumberedNames.
      auto st = WriteNewFileAtomic(path, *bytes);
      if (!st) return failed(path, st.error());
      if (*st) break;
      if (n == kMaxNumberedNames) {
        return failed(path, MakeErrorWithReason(ErrorCode::Io, "Cannot create file \"" + path + "\". ",
                                                "The name and its numbered forms are all taken."));
      }
    }
    written.push_back(path);
  }
  for (std::size_t i = 0; i < exports.size(); ++i) {
    // Labels show the code-page names chosen in the loop, while the returned list holds system
    // paths. This loop is reached only when no file failed.
    window.SetLabel(exports[i].label, exports[i].prefix + names[i]);
  }
  return written;
}

}  // namespace rw
