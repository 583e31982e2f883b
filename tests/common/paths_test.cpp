/*
 * Tests PathMap, which turns Windows-style paths into host paths, the map every file operation
 * goes through once it is installed, and the file-name helpers. On POSIX hosts drive letters map
 * through roots set per letter and backslashes become slashes; a plain map leaves paths untouched.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/native_path.h"
#include "support/fakes.h"

namespace rw {
namespace {

#ifndef _WIN32
TEST(Paths, DriveLettersMapThroughTheirRootAndBackslashesBecomeSlashes) {
  PathMap map = PathMap::WithSlashes();
  // The drive letter is matched regardless of case: 'c' is set here and "C:" is used below.
  map.SetDriveRoot('c', "/srv/wine/drive_c");
  // The root is used as given, so its trailing slash is kept and "D:\logs\" ends up with a double
  // slash.
  map.SetDriveRoot('D', "/mnt/data/");
  const struct {
    const char* system;
    const char* host;
  } cases[] = {
      {"C:\\Program Files\\NHL07\\db\\db.viv", "/srv/wine/drive_c/Program Files/NHL07/db/db.viv"},
      {"c:\\Users\\Me\\Documents", "/srv/wine/drive_c/Users/Me/Documents"},
      {"C:/mixed\\seps", "/srv/wine/drive_c/mixed/seps"},
      {"C:", "/srv/wine/drive_c"},
      {"C:relative", "/srv/wine/drive_c/relative"},
      {"D:\\logs\\", "/mnt/data//logs/"},
      {"\\NHL07\\exhibition.exh", "/NHL07/exhibition.exh"},  // an empty documents folder
      {"/tmp/x\\temp\\nhl2007PC.tdb", "/tmp/x/temp/nhl2007PC.tdb"},
      {"relative\\file", "relative/file"},
      {"1:\\not a drive", "1:/not a drive"},
  };
  for (const auto& c : cases) EXPECT_EQ(map.ToHost(c.system), c.host) << c.system;
  // A map made plain leaves every path as it is, as Windows opens them.
  EXPECT_EQ(PathMap().ToHost("C:\\Games\\x"), "C:\\Games\\x");
}

// UsePathMap installs a map for the whole process, so the last line restores the plain one for the
// tests that follow.
TEST(Paths, FileOperationsUseTheMapInUse) {
  test::TempDir dir;
  PathMap map = PathMap::WithSlashes();
  map.SetDriveRoot('q', dir.str());
  UsePathMap(map);
  ASSERT_TRUE(CreateFolder("Q:\\Temp"));
  ASSERT_TRUE(WriteFileAtomic("Q:\\Temp\\a.txt", AsBytes("x")).ok());
  EXPECT_TRUE(FileExists(dir.str() + "/Temp/a.txt"));
  // Source and target use different letter case and both reach the same folder under the temporary
  // directory.
  EXPECT_TRUE(CopyFileOver("q:\\Temp\\a.txt", "Q:\\Temp\\b.txt"));
  EXPECT_TRUE(DeleteFileAt("Q:\\Temp\\a.txt"));
  EXPECT_FALSE(FileExists("Q:\\Temp\\a.txt"));
  EXPECT_TRUE(FileExists("Q:\\Temp\\b.txt"));
  UsePathMap(PlainPathMap());
}
#endif

TEST(Paths, FileNames) {
  EXPECT_EQ(FileNameOf("C:\\Games\\NHL07\\db\\db.viv"), "db.viv");
  EXPECT_EQ(FileNameOf("/a/b"), "b");
  EXPECT_EQ(FileNameOf("plain"), "plain");
  // Each of the listed characters, and the control byte, becomes an underscore.
  EXPECT_EQ(SafeFileName("a\\b/c:d*e?f\"g<h>i|j\x01k"), "a_b_c_d_e_f_g_h_i_j_k");
  // Joins with a backslash on every host, since the result is a Windows path and not a host one.
  EXPECT_EQ(JoinSystemPath("C:\\Logs", "x.log"), "C:\\Logs\\x.log");
}

}  // namespace
}  // namespace rw
