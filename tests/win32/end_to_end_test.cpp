// The real CLI follows the fake game, each in its own process, through the Win32 game link.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/fakes.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesWith(const fs::path& folder, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() == ext) out.push_back(e.path());
  }
  return out;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Logs go to the program's folder's Logs, as statistics files in XLS: no stored settings.
void ForgetSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brevikon", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, "LogPath");
  RegDeleteValueA(key, "StatSaveFormat");
  RegCloseKey(key);
}

// Runs `watch --games 1` for `user` while the fake game plays; the CLI's output goes to a file.
int WatchOneGame(const test::TempDir& dir, const std::string& user, const std::string& gameArgs) {
  const fs::path out = dir.path() / (user + ".out");
  fs::create_directories(dir.path() / user);
  test::ChildProcess game(test::FakeGameCommand(gameArgs));
  EXPECT_TRUE(test::WaitForGameWindow(20000));
  test::ChildProcess cli(
      test::CliCommand("watch --games 1 --tick-ms 20 --user " + user + " --program-folder \"" +
                       test::WindowsPath((dir.path() / user).string()) + "\""),
      out.wstring());
  const int code = cli.Wait(180000);
  EXPECT_EQ(code, 0) << ReadText(out);
  return code;
}

TEST(FakeGameEndToEnd, TwoUsersWatchTheGameAndTheirLogsCheckClean) {
  ForgetSettings();
  test::TempDir dir;
  for (const char* user : {"Alice", "Bob"}) {
    SCOPED_TRACE(user);
    ASSERT_EQ(WatchOneGame(dir, user, "--tick-ms 20 --start-ms 1000 --linger-ms 3000"), 0);
    const fs::path logs = dir.path() / user / "Logs";
    ASSERT_EQ(FilesWith(logs, ".log").size(), 1u);
    EXPECT_EQ(
        FilesWith(logs, ".xls").size() + FilesWith(logs, ".csv").size() + FilesWith(logs, ".html").size(),
        3u);
  }
  const fs::path a = FilesWith(dir.path() / "Alice" / "Logs", ".log").front();
  const fs::path b = FilesWith(dir.path() / "Bob" / "Logs", ".log").front();
  const fs::path out = dir.path() / "check.out";
  test::ChildProcess check(test::CliCommand("check \"" + test::WindowsPath(a.string()) + "\" \"" +
                                            test::WindowsPath(b.string()) + "\""),
                           out.wstring());
  EXPECT_EQ(check.Wait(60000), 0);
  EXPECT_NE(ReadText(out).find("NO CHEATS!"), std::string::npos) << ReadText(out);
}

// The game closed while a game is on: no log; the game started again is found and followed.
// The program's folder has a name outside ASCII ("Логи" in code page 1251).
TEST(FakeGameEndToEnd, GameClosedMidGameWritesNoLogAndARestartIsFound) {
  ForgetSettings();
  test::TempDir dir;
  const char folderName[] = "\xCB\xEE\xE3\xE8";
  wchar_t wideName[16] = {};
  MultiByteToWideChar(CP_ACP, 0, folderName, -1, wideName, 16);
  char base[MAX_PATH * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, dir.path().wstring().c_str(), -1, base, sizeof base, nullptr, nullptr);
  const std::string programFolder = std::string(base) + "\\" + folderName + "\\Carol";
  const fs::path logs = dir.path() / wideName / "Carol" / "Logs";
  fs::create_directories(dir.path() / wideName / "Carol");

  const fs::path out = dir.path() / "watch.out";
  test::ChildProcess cli(test::CliCommand("watch --games 1 --tick-ms 20 --user Carol --program-folder \"" +
                                          programFolder + "\""),
                         out.wstring());
  {
    test::ChildProcess game(test::FakeGameCommand("--tick-ms 200 --start-ms 500 --linger-ms 0"));
    ASSERT_TRUE(test::WaitForGameWindow(20000));
    Sleep(3000);  // well into the game
    PostMessageA(FindWindowA("WINCLASS1", "NHL07"), WM_CLOSE, 0, 0);
    EXPECT_EQ(game.Wait(10000), 0);
  }
  Sleep(1000);
  EXPECT_TRUE(FilesWith(logs, ".log").empty());
  EXPECT_EQ(cli.Wait(0), -1) << "the CLI stopped with the game: " << ReadText(out);

  test::ChildProcess game(test::FakeGameCommand("--tick-ms 20 --start-ms 1000 --linger-ms 3000"));
  EXPECT_EQ(cli.Wait(180000), 0) << ReadText(out);
  EXPECT_EQ(FilesWith(logs, ".log").size(), 1u) << ReadText(out);
  EXPECT_EQ(FilesWith(logs, ".xls").size(), 3u);
}

}  // namespace
}  // namespace rw
