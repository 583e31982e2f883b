/*
 * Implements the CLI's text edge: report lines and paths made printable, the command's text
 * encoding chosen from the settings store or an explicit code page, and a stream whose buffer
 * holds output until a line ends, then writes it with control characters escaped.
 * TerminalSafeStream installs its own Buffer as its streambuf, and its destructor emits any
 * unfinished line.
 */
#include "cli/text.h"

#include <cstdint>
#include <filesystem>

#include <sstream>
#include "common/paths.h"
#include "common/terminal_text.h"

#include "logs/log_check_report.h"
#include "platform/text_code_page.h"
#include "platform/user.h"
#include "shell/portable_registry.h"
#include "shell/text_setting.h"

namespace rw::cli {

std::string ShowReportLine(std::string_view line, const TextEncoding& enc) {
  return ReportLineToUtf8(line, enc);
}

TextEncoding CliTextEncoding(int codePage, std::ostream& err) {
  // The store's notice about a damaged file belongs to the commands that use the settings.
  std::ostringstream quiet;
  PortableRegistry store(DefaultPortableStoreFolder(), PortableMachineValues{}, quiet);
  TextEncoding enc = HostTextEncoding(store);
  // An explicit code page overrides the stored one, so the setting is then not read and its
  // problems go unreported.
  if (codePage != 0) {
    enc.codePage = codePage;
  } else if (TextCodePageIsASetting()) {
    std::string problem;
    (void)ReadTextCodePageSetting(store, &problem);
    if (!problem.empty()) err << "rinkwarden-cli: " << store.FilePath() << ": " << problem << "\n";
  }
  return enc;
}

std::string ShownPath(std::string_view path) {
  // With a backslash host each slash is swapped by hand; elsewhere ToHostPath does the conversion.
  if constexpr (std::filesystem::path::preferred_separator == '\\') {
    std::string p(path);
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
    return p;
  } else {
    return ToHostPath(path);
  }
}

TerminalSafeStream::TerminalSafeStream(std::ostream& target) : std::ostream(nullptr), buffer_(target) {
  // The base is built without a buffer because buffer_ is constructed only after std::ostream; it
  // is attached once it exists.
  rdbuf(&buffer_);
}

TerminalSafeStream::~TerminalSafeStream() {
  buffer_.Emit();
}

void TerminalSafeStream::Buffer::Emit() {
  if (line_.empty()) return;
  target_ << TerminalSafe(line_, LineBreaks::Keep);
  line_.clear();
}

TerminalSafeStream::Buffer::int_type TerminalSafeStream::Buffer::overflow(int_type ch) {
  // EOF is not stored; not_eof reports the call as a success.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  line_ += traits_type::to_char_type(ch);
  if (ch == '\n') Emit();
  return ch;
}

std::streamsize TerminalSafeStream::Buffer::xsputn(const char* s, std::streamsize n) {
  // Each character goes through overflow, so a newline inside a block still ends and emits its
  // line.
  for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
  return n;
}

int TerminalSafeStream::Buffer::sync() {
  Emit();
  target_.flush();
  return 0;
}

}  // namespace rw::cli
