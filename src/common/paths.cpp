#include "common/paths.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rw {
namespace {
std::string& WinePrefixOverride() {
  static std::string prefix;
  return prefix;
}
}  // namespace

#ifndef _WIN32
namespace {

std::array<std::string, 26>& DriveRoots() {
  static std::array<std::string, 26> roots;
  return roots;
}

std::string DefaultDriveRoot(char lower) {
  std::string base;
  if (!WinePrefixOverride().empty()) {
    base = WinePrefixOverride();
  } else if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) {
    base = prefix;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.wine";
  } else {
    base = ".wine";
  }
  return base + "/dosdevices/" + lower + ":";
}

}  // namespace
#endif

#ifdef _WIN32
void SetDriveRoot(char, std::string) {}  // Windows has its own drives
#else
void SetDriveRoot(char letter, std::string hostFolder) {
  const int c = std::tolower(static_cast<unsigned char>(letter));
  if (c < 'a' || c > 'z') return;
  DriveRoots()[static_cast<std::size_t>(c - 'a')] = std::move(hostFolder);
}
#endif

void SetWinePrefix(std::string prefixHostFolder) {
  while (prefixHostFolder.size() > 1 && prefixHostFolder.back() == '/') prefixHostFolder.pop_back();
  WinePrefixOverride() = std::move(prefixHostFolder);
}

std::optional<std::string> WindowsPathInPrefix(std::string_view hostPath,
                                               const std::string& prefixHostFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::path(std::string(hostPath)), ec);
  if (ec) return std::nullopt;
  const std::string fileText = file.generic_string();
  std::optional<std::string> best;
  std::size_t bestLength = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path link = fs::path(prefixHostFolder) / "dosdevices" / std::string{letter, ':'};
    const fs::path root = fs::canonical(link, ec);
    if (ec) continue;
    std::string rootText = root.generic_string();
    if (rootText.size() > 1 && rootText.back() == '/') rootText.pop_back();
    const bool inside = rootText == "/" ? true
                                        : fileText.size() > rootText.size() &&
                                              fileText.compare(0, rootText.size(), rootText) == 0 &&
                                              fileText[rootText.size()] == '/';
    const std::size_t length = rootText == "/" ? 0 : rootText.size();
    if (!inside || (best && length <= bestLength)) continue;
    std::string rest = fileText.substr(rootText == "/" ? 0 : rootText.size());
    for (char& c : rest) c = c == '/' ? '\\' : c;
    if (rest.empty() || rest.front() != '\\') rest.insert(rest.begin(), '\\');
    best = std::string{static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), ':'} + rest;
    bestLength = length;
  }
  return best;
}

std::string ToHostPath(std::string_view systemPath) {
#ifdef _WIN32
  return std::string(systemPath);
#else
  std::string out;
  std::string_view rest = systemPath;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    const std::string& configured = DriveRoots()[static_cast<std::size_t>(lower - 'a')];
    out = configured.empty() ? DefaultDriveRoot(lower) : configured;
    rest.remove_prefix(2);
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') out += '/';
  }
  for (char ch : rest) out += (ch == '\\') ? '/' : ch;
  return out;
#endif
}

std::string FileNameOf(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string SafeFileName(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        ch = '_';
        break;
      default:
        if (b < 32) ch = '_';
    }
  }
  return out;
}

}  // namespace rw
