#include "shell/wine_registry.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "common/files.h"
#include "support/fakes.h"

namespace rw {
namespace {

// Lines as Wine writes them, with the escapes it uses: "\\" in key names and texts, \x and hex
// UTF-16 units for characters above 127 (four digits when a hex digit follows), C escapes and
// octal for control characters, and "\" continuations in long hex data.
constexpr const char* kSystemReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\Winlogon] 1797092612\n"
    "#time=1dd8a55210e7a7e\n"
    "\"DefaultUserName\"=\"Jagr64\"\n"
    "\"Shell\"=\"explorer.exe\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\Winlogon] 1797092656\n"
    "\"DefaultUserName\"=\"\\x418\\x432\\x430\\x43d\"\n"
    "\"Quoted\"=\"a\\\"b\\\\c\\td\\0e\"\n"
    "\"Digits\"=\"\\x00e9\\x0031x\"\n"
    "\"Pair\"=\"\\xd83d\\xde00\"\n"
    "\"Count\"=dword:0000002a\n"
    "\"Bin\"=hex:01,02,\\\n"
    "  03,04\n"
    "\"After\"=str(2):\"%USERPROFILE%\\\\Documents\"\n"
    "@=\"default\"\n"
    "\"Broken\"=\"no end\n"
    "\"Multi\"=str(7):\"first\\0second\\0\"\n";

TEST(WineRegistry, ReadsValuesWithWinesEscapes) {
  auto file = WineRegistryFile::Parse(kSystemReg);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->Arch(), "win64");
  const std::string wow = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
  const struct {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"DefaultUserName", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},  // Иван in UTF-8
      {"quoted", std::string("a\"b\\c\td\0e", 9)},
      {"Digits",
       "\xC3\xA9"
       "1x"},
      {"Pair", "\xF0\x9F\x98\x80"},
      {"After", "%USERPROFILE%\\Documents"},
      {"", "default"},
      {"Multi", "first"},
      {"Count", std::nullopt},   // a number is not a text
      {"Bin", std::nullopt},     // nor are bytes
      {"Broken", std::nullopt},  // a text without its closing quote is skipped
      {"Missing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(file->GetString(wow, c.name), c.text) << c.name;
  EXPECT_EQ(file->Get(wow, "Count")->dword, 42u);
  EXPECT_EQ(file->Get(wow, "Bin")->type, WineRegValue::Type::Other);
  EXPECT_EQ(file->GetString("Software\\Missing", "Shell"), std::nullopt);
  EXPECT_FALSE(WineRegistryFile::Parse("REGEDIT4\n[HKEY_LOCAL_MACHINE]\n").has_value());
}

TEST(WineRegistry, PrefixValuesPreferThe32BitViewAndMissingValuesStayEmpty) {
  test::TempDir dir;
  const std::string user =
      "WINE REGISTRY Version 2\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
      "\"Personal\"=\"C:\\\\users\\\\ivan\\\\Documents\"\n"
      "[Control Panel\\\\International] 1\n"
      "\"sDecimal\"=\",\"\n";
  ASSERT_TRUE(WriteFileAtomic(dir.str() + "/system.reg", AsBytes(kSystemReg)).ok());
  ASSERT_TRUE(WriteFileAtomic(dir.str() + "/user.reg", AsBytes(user)).ok());
  WinePrefixValues v = ReadWinePrefixValues(dir.str());
  EXPECT_EQ(v.userName, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
  EXPECT_EQ(v.documentsFolder, "C:\\users\\ivan\\Documents");
  EXPECT_EQ(v.decimalSeparator, ',');

  // A fresh prefix has no DefaultUserName, as a fresh Windows may not: the name stays empty.
  ASSERT_TRUE(
      WriteFileAtomic(dir.str() + "/system.reg", AsBytes("WINE REGISTRY Version 2\n#arch=win32\n")).ok());
  std::filesystem::remove(std::filesystem::path(dir.str()) / "user.reg");
  v = ReadWinePrefixValues(dir.str());
  EXPECT_EQ(v.userName, "");
  EXPECT_EQ(v.documentsFolder, "");
  EXPECT_EQ(v.decimalSeparator, 0);
}

// A FIFO in the place of system.reg (a prefix someone prepared) is refused without waiting for a
// writer that never comes; the user's file is still read.
TEST(WineRegistry, AFifoAsARegistryFileIsRefusedAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows file systems";
#else
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "system.reg").c_str(), 0600), 0);
  const std::string user =
      "WINE REGISTRY Version 2\n"
      "[Control Panel\\\\International] 1\n"
      "\"sDecimal\"=\",\"\n";
  ASSERT_TRUE(WriteFileAtomic(dir.str() + "/user.reg", AsBytes(user)).ok());
  EXPECT_FALSE(WineRegistryFile::Load(dir.str() + "/system.reg").has_value());
  const WinePrefixValues v = ReadWinePrefixValues(dir.str());
  EXPECT_EQ(v.userName, "");
  EXPECT_EQ(v.decimalSeparator, ',');
#endif
}

}  // namespace
}  // namespace rw
