// Windows paths through a Wine prefix's drives, both ways.
#ifndef _WIN32

#include "platform/wine_prefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/files.h"
#include "platform/host.h"
#include "support/env.h"
#include "support/fakes.h"

namespace rw {
namespace {

// With WINEPREFIX set, the Windows path is placed under that prefix's dosdevices folder. The drive
// letter is lower-cased and given its colon, and backslashes become slashes, so "C:\Games\NHL07\"
// becomes ".../dosdevices/c:/Games/NHL07/" with its trailing separator kept.
TEST(WinePrefix, DefaultDriveRootIsWinesDosdevices) {
  {
    // This sits in its own block so that the case below runs with only the removed variable in
    // force.
    test::ScopedEnv prefix("WINEPREFIX", "/home/u/.wine-nhl");
    EXPECT_EQ(HostPathMap().ToHost("C:\\Games\\NHL07\\"), "/home/u/.wine-nhl/dosdevices/c:/Games/NHL07/");
  }
  test::ScopedEnv noPrefix("WINEPREFIX", std::nullopt);
  // Without HOME there is no default prefix to compare with, so the check is skipped.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(HostPathMap().ToHost("E:\\x"), std::string(home) + "/.wine/dosdevices/e:/x");
  }
}

TEST(WinePrefix, DrivesMapHostFilesBackToWindowsPaths) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path prefix = fs::path(dir.str()) / "prefix";
  fs::create_directories(prefix / "drive_c" / "Games" / "NHL 07");
  fs::create_directories(prefix / "dosdevices");
  fs::create_directories(fs::path(dir.str()) / "elsewhere");
  // The relative target resolves against dosdevices, so c: leads to drive_c. z: points at "/", as
  // Wine's own z: does.
  fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
  fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
  ASSERT_TRUE(
      WriteFileAtomic((prefix / "drive_c" / "Games" / "NHL 07" / "nhl2007.exe").string(), AsBytes("MZ"))
          .ok());

  const std::string p = prefix.string();
  // The deepest drive wins over z:, which Wine maps to the whole file system.
  EXPECT_EQ(WindowsPathInPrefix(p + "/drive_c/Games/NHL 07/nhl2007.exe", p),
            "C:\\Games\\NHL 07\\nhl2007.exe");
  // A path through the c: link that contains ".." gives the same answer, so the host path is
  // resolved before it is matched against the drives.
  EXPECT_EQ(WindowsPathInPrefix(p + "/dosdevices/c:/Games/../Games/NHL 07/nhl2007.exe", p),
            "C:\\Games\\NHL 07\\nhl2007.exe");
  EXPECT_EQ(
      WindowsPathInPrefix(dir.str() + "/elsewhere", p), "Z:" + [&] {
        // The expected path is built from the canonical host path, because the lookup compares
        // resolved paths and the temporary folder may itself sit behind a link.
        std::string w = fs::canonical(fs::path(dir.str()) / "elsewhere").string();
        for (char& c : w) c = c == '/' ? '\\' : c;
        return w;
      }());
  fs::remove(prefix / "dosdevices" / "z:");
  // Once z: is gone, no drive covers the folder, so there is no Windows path.
  EXPECT_EQ(WindowsPathInPrefix(dir.str() + "/elsewhere", p), std::nullopt);

  // The game's prefix stands for the drives.
  EXPECT_EQ(WinePrefixPathMap(p + "/").ToHost("C:\\Games\\x"), p + "/dosdevices/c:/Games/x");
}

}  // namespace
}  // namespace rw

#endif
