/*
 * Runs the settings command in two steps: the text code page first, then the export style. Each
 * step stores a new value when one is given, then shows what is in effect. A failure or usage
 * error in the code-page step ends the command before the export style is touched.
 */
#include <ostream>

#include "cli/app.h"
#include "cli/commands.h"
#include "platform/host.h"
#include "platform/text_code_page.h"
#include "platform/user.h"
#include "shell/export_settings.h"
#include "shell/portable_registry.h"
#include "shell/text_setting.h"

namespace rw::cli {

namespace {

// Stores the export style when one is given, then shows it.
int ExportStyleSetting(const SettingsOptions& o, std::ostream& out, std::ostream& err) {
  const auto settings = MakeUserSettingsStore(err);
  if (!o.exportStyle.empty()) {
    const auto style = ParseExportStyle(o.exportStyle);
    if (!style) {
      err << "settings: unknown export style " << o.exportStyle << " (classic or portable)\n";
      return kExitUsage;
    }
    if (!WriteExportStyle(*settings, *style)) {
      err << "settings: cannot store the export style\n";
      return kExitFailed;
    }
  }
  const auto value = settings->GetValue(RootKey::CurrentUser, kSettingsKey, "ExportStyle");
  // Only an integer value counts as stored; otherwise the style shown is marked as the default.
  const bool stored = value && value->type == RegValue::Type::Integer;
  out << "Export style: " << ExportStyleName(ReadExportStyle(*settings))
      << (stored ? "\n" : " (the default)\n");
  return kExitOk;
}

int CodePageSetting(const SettingsOptions& o, std::ostream& out, std::ostream& err) {
  PortableRegistry store(DefaultPortableStoreFolder(), PortableMachineValues{}, err);
  // Where the code page is not a setting, the system's ANSI code page is shown, and asking to set
  // one is a usage error.
  if (!TextCodePageIsASetting()) {
    const int system = HostTextEncoding(store).codePage;
    if (o.codePage != 0) {
      err << "settings: the text code page here is the system's ANSI code page (" << system
          << "); there is nothing to set\n";
      return kExitUsage;
    }
    out << "Text code page: " << system << " (the system's ANSI code page)\n";
    return kExitOk;
  }
  // A code page of 0 asks for no change.
  if (o.codePage != 0 && !WriteTextCodePageSetting(store, o.codePage)) {
    err << "settings: cannot write the settings store "
        << (store.FilePath().empty() ? std::string("(neither XDG_CONFIG_HOME nor HOME is set)")
                                     : store.FilePath())
        << "\n";
    return kExitFailed;
  }
  std::string problem;
  // The read reports a problem through `problem` and still returns a code page to show.
  const int codePage = ReadTextCodePageSetting(store, &problem);
  if (!problem.empty()) err << "settings: " << problem << "\n";
  const bool stored = store.GetValue(RootKey::CurrentUser, kSettingsKey, kTextCodePageValue).has_value();
  out << "Text code page: " << codePage;
  // A value that is stored but came with a problem is shown as the default.
  if (stored && problem.empty()) {
    out << " (stored in " << store.FilePath() << ")\n";
  } else {
    out << " (the default)\n";
  }
  return kExitOk;
}

}  // namespace

int RunSettings(const SettingsOptions& o, std::ostream& out, std::ostream& err) {
  const int codePage = CodePageSetting(o, out, err);
  if (codePage != kExitOk) return codePage;
  return ExportStyleSetting(o, out, err);
}

}  // namespace rw::cli
