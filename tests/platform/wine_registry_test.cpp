// The reader of Wine's registry files, which only the Linux host uses.
#ifndef _WIN32

#include "platform/wine_registry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
}

// Every escape Wine writes into its registry files, and what follows each at its edge.
TEST(WineRegistryEdges, Escapes) {
  const std::pair<const char*, std::string> cases[] = {
      {"\\a", "\a"},
      {"\\b", "\b"},
      {"\\e", "\x1B"},
      {"\\f", "\f"},
      {"\\n", "\n"},
      {"\\r", "\r"},
      {"\\t", "\t"},
      {"\\v", "\v"},
      {"\\\\", "\\"},
      {"\\\"", "\""},
      {"\\q", "q"},                    // an unknown escape stands for its letter
      {"\\x", "x"},                    // \x without digits
      {"\\x4", "\x04"},                // one digit
      {"\\x41g", "Ag"},                // two, then a letter that is no digit
      {"\\x0041", "A"},                // four
      {"\\x00411", "A1"},              // a fifth digit is a character of its own
      {"\\x7f\\x80", "\x7F\xC2\x80"},  // the last ASCII character and the first beyond it
      {"\\0", std::string(1, '\0')},   // octal, one digit
      {"\\101", "A"},                  // three digits
      {"\\1011", "A1"},                // a fourth is a character of its own
      {"\\18", std::string("\x01"
                           "8")},  // 8 is no octal digit
      {"\\377", "\xC3\xBF"},       // the largest three-digit octal: U+00FF
  };
  for (const auto& [escaped, text] : cases) {
    const std::string file = std::string("WINE REGISTRY Version 2\n[Key] 1\n\"v\"=\"") + escaped + "\"\n";
    auto parsed = WineRegistryFile::Parse(file);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->GetString("Key", "v"), text) << escaped;
  }
}

// The decimal separator a prefix gives: one visible ASCII character, else none.
TEST(WineRegistryEdges, PrefixDecimalSeparator) {
  const std::pair<std::string, char> cases[] = {
      {",", ','}, {".", '.'}, {"!", '!'}, {"~", '~'}, {" ", 0}, {"", 0}, {",,", 0}, {"\\xa0", 0}, {"\\t", 0},
  };
  for (const auto& [value, separator] : cases) {
    SCOPED_TRACE(value);
    test::TempDir dir;
    std::ofstream(dir.path() / "system.reg") << "WINE REGISTRY Version 2\n";
    std::ofstream(dir.path() / "user.reg") << "WINE REGISTRY Version 2\n[Control Panel\\\\International] 1\n"
                                           << "\"sDecimal\"=\"" << value << "\"\n";
    EXPECT_EQ(ReadWinePrefixValues(dir.str()).decimalSeparator, separator);
  }
}

// Wine's registry files write characters beyond the BMP as surrogate pairs of \x escapes.
TEST(WineRegistryEdges, TextsAtTheEdgesOfUnicode) {
  const std::pair<const char*, std::string> cases[] = {
      {"\\xdbff\\xdfff", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"\\xd800\\xdc00", "\xF0\x90\x80\x80"},  // U+10000
      {"\\xdfff", "\xEF\xBF\xBD"},             // a lone low surrogate: U+FFFD
      {"\\xd800x",
       "\xEF\xBF\xBD"
       "x"},                                           // a high one without its pair
      {"\\xdc00\\xd800", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair in the wrong order
      {"\\xffff", "\xEF\xBF\xBF"},
  };
  for (const auto& [escaped, utf8] : cases) {
    const std::string text = std::string("WINE REGISTRY Version 2\n[K] 1\n\"v\"=\"") + escaped + "\"\n";
    auto file = WineRegistryFile::Parse(text);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->GetString("K", "v"), utf8) << escaped;
  }
}

}  // namespace
}  // namespace rw

#endif
