#include <fstream>
#include <iterator>
#include <vector>

#include "common/ascii.h"
#include "common/codepage.h"
#include "common/files.h"
#include "platform/wine_registry.h"

namespace rw {
namespace {

constexpr std::uint64_t kMaxRegistryFileSize = 256ull * 1024 * 1024;

// Marks a byte above 127 that stood unescaped in the file: Wine escapes every such character,
// so it can only come from a hand-edited file in UTF-8, whose bytes are kept as they are.
constexpr std::uint32_t kRawByte = 0x80000000u;

// The C escapes Wine writes for control characters: each letter followed by what it stands for.
constexpr std::string_view kNamedEscapes =
    "a\ab\be\x1B"
    "f\fn\nr\rt\tv\v";

// Decodes an escaped string from `s` at `pos` up to the closing `terminator` (a quote for value
// names and data, ']' for key names). Escapes give UTF-16 units, which are joined into UTF-8
// (surrogate pairs combined; a lone surrogate becomes U+FFFD). Returns nullopt when the text
// ends before the terminator. `pos` is left after the terminator.
std::optional<std::string> Unescape(std::string_view s, std::size_t& pos, char terminator) {
  std::vector<std::uint32_t> units;
  while (pos < s.size() && s[pos] != terminator) {
    const char c = s[pos++];
    if (c != '\\') {
      const auto byte = static_cast<unsigned char>(c);
      units.push_back(byte < 0x80 ? byte : kRawByte | byte);
      continue;
    }
    if (pos >= s.size()) return std::nullopt;
    const char e = s[pos++];
    if (const auto named = kNamedEscapes.find(e); named != std::string_view::npos && named % 2 == 0) {
      units.push_back(static_cast<unsigned char>(kNamedEscapes[named + 1]));
    } else if (e == 'x') {
      std::uint32_t v = 0;
      int n = 0;
      while (n < 4 && pos < s.size() && HexDigitValue(s[pos]) >= 0)
        v = v * 16 + static_cast<std::uint32_t>(HexDigitValue(s[pos++])), ++n;
      units.push_back(n ? v : 'x');
    } else if (e >= '0' && e <= '7') {
      std::uint32_t v = static_cast<std::uint32_t>(e - '0');
      for (int n = 1; n < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++n)
        v = v * 8 + static_cast<std::uint32_t>(s[pos++] - '0');
      units.push_back(v);
    } else {
      units.push_back(static_cast<unsigned char>(e));  // a backslash, a quote, an unknown letter
    }
  }
  if (pos >= s.size()) return std::nullopt;
  ++pos;  // the terminator

  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else if (u & kRawByte) {
      out += static_cast<char>(u & 0xFF);  // an unescaped byte of a hand-edited UTF-8 file
    } else {
      AppendUtf8(out, static_cast<char32_t>(u));
    }
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<WineRegValue> ParseData(std::string_view d) {
  WineRegValue v;
  if (!d.empty() && d.front() == '"') {
    std::size_t pos = 1;
    auto text = Unescape(d, pos, '"');
    if (!text) return std::nullopt;
    v.type = WineRegValue::Type::String;
    v.text = std::move(*text);
    return v;
  }
  if (d.rfind("str(", 0) == 0) {
    const std::size_t colon = d.find("):\"");
    if (colon == std::string_view::npos) return std::nullopt;
    std::size_t pos = colon + 3;
    auto text = Unescape(d, pos, '"');
    if (!text) return std::nullopt;
    // A multi-string keeps its first string: the values read here are single texts.
    if (const std::size_t nul = text->find('\0'); nul != std::string::npos) text->resize(nul);
    v.type = WineRegValue::Type::String;
    v.text = std::move(*text);
    return v;
  }
  if (d.rfind("dword:", 0) == 0) {
    std::string_view hex = d.substr(6);
    if (hex.empty() || hex.size() > 8) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : hex) {
      const int h = HexDigitValue(c);
      if (h < 0) return std::nullopt;
      n = n * 16 + static_cast<std::uint32_t>(h);
    }
    v.type = WineRegValue::Type::Dword;
    v.dword = n;
    return v;
  }
  v.type = WineRegValue::Type::Other;  // hex:, hex(N): and anything newer
  return v;
}

// Splits the text into logical lines: a line ending in "\" continues on the next one (Wine
// breaks long hex data so), leading blanks of the continuation dropped.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool continuing = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (continuing) line = Trim(line);
    current.append(line);
    if (!current.empty() && current.back() == '\\' && current.rfind("[", 0) != 0) {
      current.pop_back();
      continuing = true;
    } else {
      lines.push_back(std::move(current));
      current.clear();
      continuing = false;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

}  // namespace

std::optional<WineRegistryFile> WineRegistryFile::Parse(std::string_view text) {
  if (text.rfind("WINE REGISTRY Version ", 0) != 0) return std::nullopt;
  WineRegistryFile file;
  std::map<std::string, WineRegValue>* key = nullptr;
  for (const std::string& raw : LogicalLines(text)) {
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '#') {
      if (line.rfind("#arch=", 0) == 0) file.arch_ = std::string(line.substr(6));
      continue;
    }
    if (line.front() == '[') {
      std::size_t pos = 1;
      auto name = Unescape(line, pos, ']');
      key = name ? &file.keys_[LowerAscii(*name)] : nullptr;
      continue;
    }
    if (!key) continue;
    std::string name;
    std::size_t pos = 0;
    if (line.front() == '@') {
      pos = 1;
    } else if (line.front() == '"') {
      pos = 1;
      auto n = Unescape(line, pos, '"');
      if (!n) continue;
      name = std::move(*n);
    } else {
      continue;
    }
    if (pos >= line.size() || line[pos] != '=') continue;
    if (auto value = ParseData(line.substr(pos + 1))) (*key)[LowerAscii(name)] = std::move(*value);
  }
  return file;
}

std::optional<WineRegistryFile> WineRegistryFile::Load(const std::string& hostPath) {
  // Opened only when it is a regular file: a FIFO in its place would block the open forever.
  auto bytes = ReadWholeHostFile(hostPath, kMaxRegistryFileSize);
  if (!bytes) return std::nullopt;
  return Parse(ToString(*bytes));
}

std::optional<WineRegValue> WineRegistryFile::Get(std::string_view key, std::string_view name) const {
  const auto k = keys_.find(LowerAscii(key));
  if (k == keys_.end()) return std::nullopt;
  const auto v = k->second.find(LowerAscii(name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

std::optional<std::string> WineRegistryFile::GetString(std::string_view key, std::string_view name) const {
  auto v = Get(key, name);
  if (!v || v->type != WineRegValue::Type::String) return std::nullopt;
  return v->text;
}

WinePrefixValues ReadWinePrefixValues(const std::string& prefixHostFolder) {
  WinePrefixValues values;
  const std::string folder =
      prefixHostFolder.empty() || prefixHostFolder.back() == '/' ? prefixHostFolder : prefixHostFolder + "/";
  if (auto system = WineRegistryFile::Load(folder + "system.reg")) {
    const std::string winlogon = "Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    std::optional<std::string> name;
    if (system->Arch() == "win64")
      name = system->GetString("Software\\Wow6432Node\\" + winlogon, "DefaultUserName");
    if (!name) name = system->GetString("Software\\" + winlogon, "DefaultUserName");
    if (name) values.userName = *name;
  }
  if (auto user = WineRegistryFile::Load(folder + "user.reg")) {
    if (auto docs = user->GetString("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                    "Personal"))
      values.documentsFolder = *docs;
    if (auto sep = user->GetString("Control Panel\\International", "sDecimal");
        sep && sep->size() == 1 && static_cast<unsigned char>((*sep)[0]) < 0x80 && (*sep)[0] > ' ')
      values.decimalSeparator = (*sep)[0];
  }
  return values;
}

}  // namespace rw
