/*
 * Implements IRegistry on a text file. The constructor parses the file into keys_, reads come from
 * keys_ with the host's machine values as fallback, and each change calls Save, which formats
 * keys_ and rewrites the file atomically. A load that fails marks the store damaged_ and starts it
 * empty. Save then first keeps the damaged file through KeepDamagedFile and refuses to write when
 * that fails. SetValue and OpenKey undo their in-memory change when Save fails, so keys_ matches
 * the written file, apart from keys opened while the store is damaged.
 */
#include "shell/portable_registry.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <unordered_map>

#include "common/ascii.h"
#include "common/files.h"
#include "common/text_lines.h"

namespace rw {
namespace fs = std::filesystem;

namespace {

// After trimming, the first line that is neither blank nor a comment must equal this exactly.
constexpr std::string_view kHeader = "rinkwarden-registry 1";

struct RootName {
  RootKey root;
  const char* name;
};
// RootFromName searches in this order; RootNameOf falls back to HKEY_CURRENT_USER for a root not
// listed here.
constexpr std::array<RootName, 6> kRootNames{{
    {RootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RootKey::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {RootKey::DynData, "HKEY_DYN_DATA"},
    {RootKey::Users, "HKEY_USERS"},
    {RootKey::CurrentUser, "HKEY_CURRENT_USER"},
    {RootKey::ClassesRoot, "HKEY_CLASSES_ROOT"},
}};

// True when `key` is `ancestor` itself or lies below it.
bool AtOrBelow(std::string_view key, std::string_view ancestor) {
  // An empty ancestor stands for the root itself, which is above every key.
  if (ancestor.empty()) return true;
  if (key.size() < ancestor.size() || !EqualsIgnoringAsciiCase(key.substr(0, ancestor.size()), ancestor))
    return false;
  // The backslash test keeps "A\BC" from counting as below "A\B".
  return key.size() == ancestor.size() || key[ancestor.size()] == '\\';
}

const char* RootNameOf(RootKey root) {
  for (const auto& r : kRootNames)
    if (r.root == root) return r.name;
  return "HKEY_CURRENT_USER";
}

std::optional<RootKey> RootFromName(std::string_view name) {
  for (const auto& r : kRootNames)
    if (EqualsIgnoringAsciiCase(name, r.name)) return r.root;
  return std::nullopt;
}

// Bytes that could break a line or a quoted text are written as %HH.
std::string Encode(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Backslash, brackets and '=' pass through unchanged; only control bytes, DEL, '%' and the
    // quote are escaped, so a tab becomes %09.
    if (b < 0x20 || b == 0x7F || c == '%' || c == '"') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A raw control byte or quote means Encode did not write this text, so the line and with it
    // the whole store count as damaged.
    if (b < 0x20 || b == 0x7F || text[i] == '"') return std::nullopt;
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the '%': in "ab%4" the '%' sits at index 2, and 2 + 2 >= size 4
    // rejects it.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigitValue(text[i + 1]);
    const int lo = HexDigitValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Reads `"..."` at the start of `line`; returns the decoded text and removes it from `line`.
std::optional<std::string> TakeQuoted(std::string_view& line) {
  if (line.empty() || line[0] != '"') return std::nullopt;
  // Encode always writes quotes inside the text as %22, so the first quote after the opening one
  // closes the text.
  const auto end = line.find('"', 1);
  if (end == std::string_view::npos) return std::nullopt;
  auto text = Decode(line.substr(1, end - 1));
  // The quoted part is removed even when decoding fails; the caller then rejects the line.
  line.remove_prefix(end + 1);
  return text;
}

std::optional<std::int32_t> ParseInt32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // At most ten digits, so the 64-bit accumulator cannot overflow before the range check; an empty
  // text or "-" alone fails.
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  // "-2147483648" passes this check, while "2147483648" fails it.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace

PortableRegistry::PortableRegistry(std::string folder, PortableMachineValues machine, std::ostream& errors)
    : folder_(std::move(folder)), machine_(std::move(machine)), errors_(errors) {
  if (folder_.empty()) return;  // nowhere to keep settings: an empty store whose writes fail
  file_ = folder_ + "/" + kPortableStoreFileName;
  // When FileExists fails but something still exists at the path, the store is marked damaged;
  // when nothing is there, the store is fresh and empty.
  if (!FileExists(file_)) {
    std::error_code ec;
    if (fs::exists(file_, ec)) {
      damaged_ = true;
      errors << "Rinkwarden: the settings store " << file_ << " is not a regular file; settings start empty."
             << std::endl;
    }
    return;
  }
  auto text = ReadWholeFile(file_, kMaxPortableStoreSize);
  if (!text) {
    damaged_ = true;
    errors << "Rinkwarden: cannot read the settings store " << file_ << " (" << text.error().message
           << "); settings start empty and the file is kept until settings are saved." << std::endl;
    return;
  }
  auto parsed = Parse(ToString(*text));
  if (!parsed) {
    damaged_ = true;
    errors << "Rinkwarden: the settings store " << file_
           << " is damaged; settings start empty and the file is kept until settings are saved." << std::endl;
    return;
  }
  // keys_ is filled only from a fully parsed text; any error leaves it empty.
  keys_ = std::move(*parsed);
}

std::string PortableRegistry::Format(const std::vector<Key>& keys) {
  std::string out;
  // Parse skips this line, as it skips every '#' line, including those before the header.
  out += "# Rinkwarden settings. Format: docs/settings-store.md. Edit only while Rinkwarden is closed.\n";
  out += kHeader;
  out += '\n';
  for (const Key& k : keys) {
    out += "\n[";
    out += RootNameOf(k.root);
    // A key with an empty path is written as the bare root, such as [HKEY_CURRENT_USER], and Parse
    // reads it back with an empty path.
    if (!k.path.empty()) {
      out += '\\';
      out += Encode(k.path);
    }
    out += "]\n";
    for (const Value& v : k.values) {
      out += '"';
      out += Encode(v.name);
      out += "\"=";
      if (v.value.type == RegValue::Type::Integer) {
        out += "integer:";
        // Integers round-trip through ParseInt32, which reads the same decimal form with an
        // optional minus sign.
        out += std::to_string(v.value.number);
      } else {
        out += "string:\"";
        out += Encode(v.value.text);
        out += '"';
      }
      out += '\n';
    }
  }
  return out;
}

std::optional<std::vector<PortableRegistry::Key>> PortableRegistry::Parse(std::string_view text) {
  std::vector<Key> keys;
  // Where each key and value already is, by its case-folded name, so that a large store loads in
  // time linear in its size: a repeated key continues the earlier one, a repeated value replaces it.
  std::unordered_map<std::string, std::size_t> keyAt;
  std::vector<std::unordered_map<std::string, std::size_t>> valueAt;
  bool sawHeader = false;
  // current indexes keys and valueAt together; both grow in step whenever a new key appears.
  std::size_t current = 0;
  bool inKey = false;
  for (std::size_t start = 0; const auto next = NextLine(text, start);) {
    std::string_view line = *next;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
    // Blanks are trimmed at both ends, so a line of only blanks counts as empty and is skipped.
    line = SkipLeadingBlanks(line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // A comment must start the line after trimming; a '#' after a value makes that line invalid.
    if (line.empty() || line[0] == '#') continue;
    if (!sawHeader) {
      if (line != kHeader) return std::nullopt;
      sawHeader = true;
      continue;
    }
    if (line[0] == '[') {
      if (line.back() != ']') return std::nullopt;
      // Encode never escapes a backslash and root names hold none, so the first raw backslash ends
      // the root name.
      const std::string_view inner = line.substr(1, line.size() - 2);
      const auto slash = inner.find('\\');
      const auto root = RootFromName(inner.substr(0, slash));
      if (!root) return std::nullopt;
      std::string path;
      if (slash != std::string_view::npos) {
        auto decoded = Decode(inner.substr(slash + 1));
        // A trailing backslash with nothing after it is rejected.
        if (!decoded || decoded->empty()) return std::nullopt;
        path = std::move(*decoded);
      }
      // The map key is the folded path, then a NUL, then the root's canonical name. The same path
      // under two roots stays apart, and the case of the root's spelling does not matter.
      std::string folded = LowerAscii(path);
      folded += '\0';
      folded += RootNameOf(*root);
      // A repeated section continues the first Key and keeps its first spelling:
      // [HKEY_CURRENT_USER\A] followed later by [hkey_current_user\a] share one Key.
      const auto [at, added] = keyAt.emplace(std::move(folded), keys.size());
      if (added) {
        keys.push_back(Key{*root, std::move(path), {}});
        valueAt.emplace_back();
      }
      current = at->second;
      inKey = true;
      continue;
    }
    // A value line before any section is invalid.
    if (!inKey) return std::nullopt;
    auto name = TakeQuoted(line);
    // No blanks are allowed around '=': the name's closing quote must be followed directly by '=',
    // and '=' directly by the type.
    if (!name || line.empty() || line[0] != '=') return std::nullopt;
    line.remove_prefix(1);
    RegValue value;
    if (line.substr(0, 8) == "integer:") {
      auto n = ParseInt32(line.substr(8));
      if (!n) return std::nullopt;
      value = RegValue::Integer(*n);
    } else if (line.substr(0, 7) == "string:") {
      line.remove_prefix(7);
      auto s = TakeQuoted(line);
      // Nothing may follow the closing quote, since trailing blanks were already trimmed.
      if (!s || !line.empty()) return std::nullopt;
      value = RegValue::String(std::move(*s));
    } else {
      return std::nullopt;
    }
    std::vector<Value>& values = keys[current].values;
    // Value names are folded per key; a repeat keeps the first spelling and the last value, so
    // "A"=integer:1 followed by "a"=integer:2 leaves "A" holding 2.
    const auto [at, added] = valueAt[current].emplace(LowerAscii(*name), values.size());
    if (added) {
      values.push_back(Value{std::move(*name), std::move(value)});
    } else {
      values[at->second].value = std::move(value);
    }
  }
  // A text that is empty or holds only comments is damaged, not an empty store; a header with no
  // sections gives an empty vector.
  if (!sawHeader) return std::nullopt;
  return keys;
}

PortableRegistry::Key* PortableRegistry::Find(RootKey root, std::string_view path) {
  // A linear scan that, unlike KeyExists, matches only the exact path.
  for (Key& k : keys_)
    if (k.root == root && EqualsIgnoringAsciiCase(k.path, path)) return &k;
  return nullptr;
}

bool PortableRegistry::KeyExists(RootKey root, std::string_view path) const {
  // The two machine keys and all their ancestors always exist, so OpenKey on them succeeds without
  // writing anything.
  if ((root == RootKey::LocalMachine && AtOrBelow(kWinlogonKey, path)) ||
      (root == RootKey::CurrentUser && AtOrBelow(kShellFoldersKey, path))) {
    return true;
  }
  // A stored key at or below the path makes the path exist, since parent keys are never stored on
  // their own.
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const Key& k) { return k.root == root && AtOrBelow(k.path, path); });
}

std::optional<RegValue> PortableRegistry::MachineValue(RootKey root, std::string_view path,
                                                       std::string_view name) const {
  if (root == RootKey::LocalMachine && EqualsIgnoringAsciiCase(path, kWinlogonKey) &&
      EqualsIgnoringAsciiCase(name, "DefaultUserName")) {
    // An empty host value falls through to nullopt rather than giving an empty string.
    if (!machine_.loginName.empty()) return RegValue::String(machine_.loginName);
  }
  if (root == RootKey::CurrentUser && EqualsIgnoringAsciiCase(path, kShellFoldersKey) &&
      EqualsIgnoringAsciiCase(name, "Personal")) {
    if (!machine_.documentsFolder.empty()) return RegValue::String(machine_.documentsFolder);
  }
  return std::nullopt;
}

namespace {

// registry.txt.damaged, then registry.txt.damaged.2, .3, ...
std::string DamagedCopyName(const std::string& file, int n) {
  std::string name = file + ".damaged";
  if (n > 1) name += "." + std::to_string(n);
  return name;
}

}  // namespace

bool PortableRegistry::KeepDamagedFile() {
  // A copy of a regular file (a link's target), so a link stays a link; anything else (a FIFO, a
  // folder) is moved aside whole. Never over an earlier copy: each damaged store is kept.
  std::error_code ec;
  const bool regular = fs::is_regular_file(file_, ec);
  // Nothing is there, not even a dangling link, so there is nothing to keep and the write may go
  // ahead.
  if (!regular && !fs::exists(fs::symlink_status(file_, ec))) return true;  // gone meanwhile
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::string copy = DamagedCopyName(file_, n);
    // symlink_status is used so that a dangling link also counts as a taken name.
    if (fs::exists(fs::symlink_status(copy, ec))) continue;
    ec.clear();
    if (regular) {
      // With copy_options::none, copy_file fails with file_exists if the name appeared meanwhile,
      // and the loop then tries the next number.
      fs::copy_file(file_, copy, fs::copy_options::none, ec);
    } else {
      fs::rename(file_, copy, ec);
    }
    if (!ec) {
      keptAs_ = copy;
      return true;
    }
    if (ec == std::errc::file_exists) continue;
    std::error_code ignored;
    // A failed copy may leave a partial file under this name; it is removed, and the loop stops
    // instead of trying more names.
    if (regular) fs::remove(copy, ignored);  // no half copy left to take the next name
    break;
  }
  std::error_code ignored;
  // ec is clear here only when all kMaxDamagedCopies names were taken.
  errors_ << "Rinkwarden: cannot keep a copy of the damaged settings store " << file_ << " ("
          << (ec ? ec.message() : std::string("every copy's name is taken"))
          << "); it stays as it is and settings are not saved." << std::endl;
  return false;
}

bool PortableRegistry::Save() {
  if (file_.empty()) return false;
  std::error_code ec;
  // The error is ignored; the atomic write below fails if the folder is still missing.
  fs::create_directories(folder_, ec);
  // The damaged file is replaced only once its bytes are kept beside it for the user.
  if (damaged_ && !KeepDamagedFile()) return false;
  const std::string text = Format(keys_);
  if (!WriteFileAtomic(file_, AsBytes(text))) return false;
  // After the first good write the file matches keys_, so later saves replace it without making
  // another copy.
  damaged_ = false;
  return true;
}

bool PortableRegistry::OpenKey(RootKey root, const std::string& key, bool create) {
  // An existing key, an ancestor of one, or a machine key opens without touching the file.
  if (KeyExists(root, key)) return true;
  if (!create) return false;
  // The key is stored exactly as passed, and Format writes it in that spelling.
  keys_.push_back(Key{root, key, {}});
  // A damaged file stays as it is until a value is written; the new key lives in memory.
  if (damaged_) return true;
  if (!Save()) {
    // The new key is rolled back so memory matches the file.
    keys_.pop_back();
    return false;
  }
  return true;
}

std::optional<RegValue> PortableRegistry::GetValue(RootKey root, const std::string& key,
                                                   const std::string& name) {
  if (const Key* k = Find(root, key)) {
    for (const Value& v : k->values)
      if (EqualsIgnoringAsciiCase(v.name, name)) return v.value;
  }
  // A stored value wins over the host's machine value of the same name.
  return MachineValue(root, key, name);
}

bool PortableRegistry::SetValue(RootKey root, const std::string& key, const std::string& name,
                                const RegValue& value) {
  // A key that exists only as an ancestor or as a machine key passes this check; Find then fails,
  // and the key is added on its first write.
  if (!KeyExists(root, key)) return false;
  // A full copy of keys_, so a failed save undoes every change, including a key added just below.
  const std::vector<Key> before = keys_;
  Key* k = Find(root, key);
  if (!k) {
    keys_.push_back(Key{root, key, {}});
    k = &keys_.back();
  }
  auto same = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Value& v) { return EqualsIgnoringAsciiCase(v.name, name); });
  if (same != k->values.end()) {
    same->value = value;
  } else {
    k->values.push_back(Value{name, value});
  }
  if (!Save()) {
    keys_ = before;
    return false;
  }
  return true;
}

}  // namespace rw
