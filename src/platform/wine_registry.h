#pragma once
// A read-only reader of Wine's text registry files (system.reg, user.reg, userdef.reg in a Wine
// prefix). A native Linux companion of a game running under Wine reads the values the game's
// Windows would answer (the user's name, the documents folder) from these files, without
// starting Wine.
//
// The format, as Wine writes it: a first line "WINE REGISTRY Version 2"; option lines
// ("#arch=win64"); comments (";"); key headers `[Key\\Path] <timestamp>` whose names escape
// "\" and non-ASCII characters; value lines `"name"=<data>` or `@=<data>` for the default value,
// where data is a quoted string, str(N):"..." (expandable or multi strings), dword:XXXXXXXX,
// or hex[(N)]:.. bytes; a line ending in "\" continues on the next one. Strings escape "\",
// '"', control characters (C escapes or octal) and characters above 127 (\x and hex digits of
// one UTF-16 unit). Texts are returned in UTF-8.
//
// The file is untrusted input: sizes are bounded, a malformed line is skipped, never fatal.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rw {

struct WineRegValue {
  enum class Type { String, Dword, Other } type = Type::Other;
  std::string text;         // String (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ), UTF-8
  std::uint32_t dword = 0;  // Dword
};

class WineRegistryFile {
 public:
  // Parses the text of one registry file. Returns nullopt when the first line is not Wine's
  // registry header.
  static std::optional<WineRegistryFile> Parse(std::string_view text);
  // Reads and parses a file (a host path); nullopt when it cannot be read or is not a registry
  // file. Files over 256 MiB are refused.
  static std::optional<WineRegistryFile> Load(const std::string& hostPath);

  // A value of a key, the key path relative to the file's root ("Software\Microsoft\..." with
  // single "\"), both compared without regard to ASCII case. An empty name is the default value.
  std::optional<WineRegValue> Get(std::string_view key, std::string_view name) const;
  std::optional<std::string> GetString(std::string_view key, std::string_view name) const;

  // The prefix's architecture from "#arch=" ("win32", "win64"); empty when not given.
  const std::string& Arch() const { return arch_; }

 private:
  std::string arch_;
  std::map<std::string, std::map<std::string, WineRegValue>> keys_;  // folded key -> folded name
};

// The values a Wine prefix answers for the system: the user's name (HKLM Winlogon
// "DefaultUserName"; empty when the prefix has none, as on Windows) and the documents folder
// (HKCU Shell Folders "Personal", a Windows path; empty when missing) and the user's decimal
// separator (HKCU Control Panel\International "sDecimal", which Wine keeps in step with the
// locale the prefix runs in; 0 when missing or not one ASCII character). A 32-bit program on a
// 64-bit prefix sees HKLM\Software through Wow6432Node, so that view is read first.
struct WinePrefixValues {
  std::string userName;
  std::string documentsFolder;
  char decimalSeparator = 0;
};
WinePrefixValues ReadWinePrefixValues(const std::string& prefixHostFolder);

}  // namespace rw
