#pragma once
// Paths. The system builds Windows paths with "\" (the scratch folder, the documents folder
// from the registry, the game folder from the game link). ToHostPath is the one place where
// such a path becomes a path of the machine we run on; every file operation goes through it,
// following the PathMap in use.

#include <array>
#include <string>
#include <string_view>

namespace rw {

// How Windows paths become host paths. As it is made, a map leaves every path as it is (the
// rule on Windows). One made by WithSlashes turns every "\" into "/" and a leading drive letter
// ("X:\rest" or "X:/rest") into the host folder set for X followed by "rest"; a drive without a
// folder of its own stays as it is. The platform builds the map of its host (MakeHost).
class PathMap {
 public:
  PathMap() = default;
  static PathMap WithSlashes();

  // Sets the host folder that stands for drive `letter` (case-insensitive); an empty folder
  // leaves the drive unmapped. Ignored by a map that leaves paths as they are.
  void SetDriveRoot(char letter, std::string hostFolder);

  std::string ToHost(std::string_view systemPath) const;

 private:
  bool slashes_ = false;
  std::array<std::string, 26> roots_;
};

// The map every file operation of the process follows. The front end makes its host's map the
// one in use at start-up; until then it is the platform's plain rule (paths as they are on
// Windows, "\" as "/" and no drive mapped elsewhere).
void UsePathMap(PathMap map);
std::string ToHostPath(std::string_view systemPath);

// The last component of a path: everything after the last "\" or "/".
std::string FileNameOf(std::string_view path);

// A file name safe on every platform we write to: each byte that cannot stand in a Windows
// file name (\ / : * ? " < > | and the bytes below 32) becomes "_". Used for every name the
// system builds from user names and team abbreviations (logs and statistics files).
std::string SafeFileName(std::string_view name);

// The folder separator the system appends when it joins a folder and a name: "\".
inline std::string JoinSystemPath(std::string_view folder, std::string_view name) {
  std::string p(folder);
  p += '\\';
  p += name;
  return p;
}

}  // namespace rw
