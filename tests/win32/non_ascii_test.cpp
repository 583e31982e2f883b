// Folders whose names hold letters outside ASCII: the system's paths are bytes in the ANSI code
// page, and every file operation must reach the folder those bytes name. Under a Russian
// locale (code page 1251, as scripts/test runs the Windows suite) the folder is "Логи".

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "support/fakes.h"

namespace rw {
namespace {

// "Логи" in code page 1251; other letters, but still outside ASCII, in any other code page.
constexpr char kFolderName[] = "\xCB\xEE\xE3\xE8";

std::wstring Wide(const std::string& ansi) {
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), n);
  return out;
}

std::string Ansi(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

TEST(NonAsciiFolders, EveryFileOperationReachesTheFolderTheBytesName) {
  if (GetACP() == 1251) {
    EXPECT_EQ(Wide(kFolderName), L"\u041B\u043E\u0433\u0438");
  }
  test::TempDir dir;
  const std::string base = Ansi(dir.path().wstring());
  const std::string folder = base + "\\" + kFolderName;

  ASSERT_TRUE(CreateFolder(folder));
  EXPECT_TRUE(FolderExists(folder));
  const std::string log = folder + "\\Player1__AAA-BBB.log";
  ASSERT_TRUE(WriteFileAtomic(log, AsBytes("log")).ok());
  EXPECT_TRUE(FileExists(log));
  auto back = ReadWholeFile(log);
  ASSERT_TRUE(back);
  EXPECT_EQ(ToString(*back), "log");
  EXPECT_TRUE(CopyFileOver(log, folder + "\\copy.tdb"));
  EXPECT_TRUE(DeleteFileAt(log));
  EXPECT_FALSE(FileExists(log));

  // The folder on disk carries the letters, not replacement characters.
  const std::wstring wideFolder = dir.path().wstring() + L"\\" + Wide(kFolderName);
  EXPECT_NE(GetFileAttributesW(wideFolder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((wideFolder + L"\\copy.tdb").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace rw
