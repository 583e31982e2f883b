// The Win32 platform layer against the fake game running as a second process.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "common/paths.h"
#include "gamelink/discovery.h"
#include "gamelink/game_access.h"
#include "model/main_window.h"
#include "platform/win32.h"
#include "shell/registry.h"
#include "support/fakes.h"

namespace rw {
namespace {

constexpr std::uint32_t kFakeDataBase = 0x20000000;  // where the fake game keeps its data

class Win32LinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new test::ChildProcess(test::FakeGameCommand("--start-ms 600000 --linger-ms 0"));
    ASSERT_TRUE(game_->Started());
    ASSERT_TRUE(test::WaitForGameWindow(20000)) << "the fake game's window did not appear";
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  std::unique_ptr<IGameLink> link = MakeWin32GameLink(IsWin9xFamily());
  static test::ChildProcess* game_;
};
test::ChildProcess* Win32LinkTest::game_ = nullptr;

TEST_F(Win32LinkTest, WindowNeedsBothClassAndTitleWithoutRegardToCase) {
  const struct {
    const char* cls;
    const char* title;
    bool found;
  } cases[] = {
      {"WINCLASS1", "NHL07", true},
      {"winclass1", "nhl07", true},
      {"WINCLASS1", "NHL08", false},
      {"WINCLASS2", "NHL07", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(link->WindowExists(c.cls, c.title), c.found) << c.cls << " " << c.title;
}

TEST_F(Win32LinkTest, ReadsMappedUnmappedAndTheReadablePrefix) {
  auto process = link->OpenProcess();
  ASSERT_TRUE(process);
  std::uint8_t buf[64] = {};
  // The image's DOS header.
  EXPECT_EQ(process->Read(GameImageBase, {buf, 32}), 32u);
  EXPECT_EQ(buf[0], 'M');
  EXPECT_EQ(buf[1], 'Z');
  // Nothing is mapped at 0.
  EXPECT_EQ(process->Read(0, {buf, 32}), 0u);
  // A span that runs off the end of the data's region: the readable part comes back.
  const std::uint32_t pageEnd = kFakeDataBase + 0x10000;
  EXPECT_EQ(process->Read(pageEnd - 24, {buf, 64}), 24u);
  EXPECT_EQ(process->Read(pageEnd, {buf, 64}), 0u);
}

TEST_F(Win32LinkTest, ReadNHLMemPanelAndGameFolder) {
  std::optional<bool> running;
  const GameStatusSink status = [&running](bool r) { running = r; };
  std::string out;
  EXPECT_EQ(ReadNHLMem(*link, status, GameImageBase, 32, out), 32);
  EXPECT_EQ(running, true);
  running.reset();
  // An unmapped address is a failed read, not a closed game: the process still opened.
  EXPECT_EQ(ReadNHLMem(*link, status, 0, 32, out), 0);
  EXPECT_EQ(out.size(), 32u);
  EXPECT_EQ(running, true);

  const auto path = link->ExecutablePath();
  ASSERT_TRUE(path);
  EXPECT_EQ(FileNameOf(*path), "fake-nhl07.exe");
  EXPECT_EQ(GetNHLPath(*link) + "fake-nhl07.exe", *path);
}

TEST_F(Win32LinkTest, DiscoveryFindsTheFakeGamesData) {
  ReadBuffer code;
  ASSERT_EQ(ReadGameCode(*link, code), 64 * 1024);
  test::FakeUi ui;
  DataAddresses found{};
  findaddresses(*link, ui, found);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(AddressesValid(found));
  EXPECT_GE(found.InGameFlagAddress, kFakeDataBase);
  EXPECT_LT(found.InGameFlagAddress, kFakeDataBase + 0x4000);
}

// The registry helpers on the real registry, below a key of the tests' own.
TEST(Win32Registry, RoundTripsAndFailures) {
  auto reg = MakeWin32Registry();
  const std::string key = "Software\\RinkwardenTests\\" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(ReadRegString(*reg, "HCU", key, "LogPath"), "");  // creates the key
  EXPECT_TRUE(reg->OpenKey(RootKey::CurrentUser, key, false));
  EXPECT_TRUE(WriteRegString(*reg, "HCU", key, "LogPath", "C:\\Logs\\x"));
  EXPECT_EQ(ReadRegString(*reg, "HCU", key, "LogPath"), "C:\\Logs\\x");
  EXPECT_TRUE(WriteRegInteger(*reg, "HCU", key, "StatSaveFormat", 2));
  EXPECT_EQ(ReadRegInteger(*reg, "HCU", key, "StatSaveFormat"), 2);
  // A value of the other type reads as a failure.
  EXPECT_EQ(ReadRegInteger(*reg, "HCU", key, "LogPath"), 0);
  EXPECT_EQ(ReadRegString(*reg, "HCU", key, "StatSaveFormat"), "");
  // Any unknown code is the current user's branch; codes are case-sensitive.
  EXPECT_EQ(ReadRegString(*reg, "hcu", key, "LogPath"), "C:\\Logs\\x");
  EXPECT_EQ(ReadRegString(*reg, "HU", key, "LogPath"), "");
  // A missing value of a key opened without creating: no user name.
  EXPECT_FALSE(reg->OpenKey(RootKey::LocalMachine, key + "\\Missing", false));
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
}  // namespace rw
