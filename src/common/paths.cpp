/*
 * Turns system paths into host paths through one process-wide PathMap, and builds file names from
 * system paths. ToHostPath reads the map in use, which starts as the platform's plain map until
 * UsePathMap replaces it.
 */
#include "common/paths.h"

#include <utility>

#include "common/ascii.h"
#include "common/native_path.h"

namespace rw {
namespace {

PathMap& MapInUse() {
  // A function-local static is built on first use, so the plain map is in place even for a call to
  // ToHostPath before UsePathMap.
  static PathMap map = PlainPathMap();
  return map;
}

}  // namespace

PathMap PathMap::WithSlashes() {
  PathMap map;
  map.slashes_ = true;
  return map;
}

void PathMap::SetDriveRoot(char letter, std::string hostFolder) {
  const char c = LowerAscii(letter);
  // Letters outside A to Z are ignored.
  if (c < 'a' || c > 'z') return;
  roots_[static_cast<std::size_t>(c - 'a')] = std::move(hostFolder);
}

std::string PathMap::ToHost(std::string_view systemPath) const {
  // A plain map returns the path unchanged.
  if (!slashes_) return std::string(systemPath);
  std::string out;
  std::string_view rest = systemPath;
  if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
    const std::string& root = roots_[static_cast<std::size_t>(LowerAscii(rest[0]) - 'a')];
    if (!root.empty()) {
      out = root;
      rest.remove_prefix(2);
      // With root "/mnt/c", "C:\a" gives "/mnt/c/a", and "C:a" gets the "/" added to give the
      // same; an unmapped "C:\x" gives "C:/x".
      if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') out += '/';
    }
  }
  for (char ch : rest) out += (ch == '\\') ? '/' : ch;
  return out;
}

void UsePathMap(PathMap map) {
  MapInUse() = std::move(map);
}

std::string ToHostPath(std::string_view systemPath) {
  return MapInUse().ToHost(systemPath);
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
        // Bytes of 128 and above are kept, so multibyte names keep their letters.
        if (b < 32) ch = '_';
    }
  }
  return out;
}

}  // namespace rw
