/*
 * Tests the low-level game access over an in-memory link: reads from game memory, with a status
 * callback that records whether the game counts as running, opening the game process by window
 * class and title, and finding the game's folder from its executable path. A read always leaves
 * the buffer at the requested size, zero-filled past what could be read, and reports the number of
 * bytes actually read.
 */
#include "gamelink/game_access.h"

#include <gtest/gtest.h>

#include <optional>

#include "gamelink/memory_link.h"

namespace rw {
namespace {

class GameAccessTest : public ::testing::Test {
 protected:
  // Each test starts with 64 bytes of 0xAB mapped at 0x500000.
  void SetUp() override { ASSERT_TRUE(link.MapRegion(0x500000, Bytes(64, 0xAB))); }
  MemoryGameLink link;
  std::optional<bool> running;  // what the last read told about the game
  // The sink stores the last running state, so a test can tell "not told" (empty) from false.
  GameStatusSink status = [this](bool r) { running = r; };
  std::string buffer;
};

TEST_F(GameAccessTest, AbsentWindowReadsNothingAndMarksNotRunning) {
  link.windowPresent = false;
  buffer = "left over";
  // The leftover text is replaced by 32 zero bytes, not kept.
  EXPECT_EQ(ReadNHLMem(link, status, 0x500000, 32, buffer), 0);
  EXPECT_EQ(buffer, std::string(32, '\0'));
  EXPECT_EQ(running, false);
}

TEST_F(GameAccessTest, ProcessThatRefusesToOpenCountsAsNotRunning) {
  link.processOpens = false;
  EXPECT_EQ(ReadNHLMem(link, status, 0x500000, 4, buffer), 0);
  EXPECT_EQ(running, false);
  EXPECT_EQ(OpenGameProcess(link), nullptr);
}

TEST_F(GameAccessTest, ReadsPresentGameAndKeepsRunningAtUnreadableAddress) {
  EXPECT_EQ(ReadNHLMem(link, status, 0x500000, 32, buffer), 32);
  EXPECT_EQ(buffer, std::string(32, '\xAB'));
  EXPECT_EQ(running, true);

  running.reset();
  // An address that cannot be read gives zeros, but the game still counts as running because its
  // window and process were found.
  EXPECT_EQ(ReadNHLMem(link, status, 0, 32, buffer), 0);
  EXPECT_EQ(buffer, std::string(32, '\0'));
  EXPECT_EQ(running, true);
}

TEST_F(GameAccessTest, ReadAcrossEndOfMappingIsShortAndZeroFilled) {
  // Only bytes 60 to 63 of the 64 mapped bytes exist, so 4 are read and the other 4 are zeros.
  EXPECT_EQ(ReadNHLMem(link, status, 0x500000 + 60, 8, buffer), 4);
  EXPECT_EQ(buffer, std::string(4, '\xAB') + std::string(4, '\0'));
  EXPECT_EQ(ReadNHLMem(link, status, 0xFFFFFFFC, 8, buffer), 0);
  EXPECT_EQ(ReadNHLMem(link, status, 0x500000, 0, buffer), 0);
  EXPECT_TRUE(buffer.empty());
}

TEST_F(GameAccessTest, WindowIdentityComparedWithoutCaseButBothMustMatch) {
  const struct {
    const char* cls;
    const char* title;
    bool isGame;
  } cases[] = {
      {"WINCLASS1", "NHL07", true},  {"winclass1", "nhl07", true},   {"WinClass1", "Nhl07", true},
      {"WINCLASS1", "NHL06", false}, {"WINCLASS1", "NHL07 ", false}, {"WINCLASS1", "", false},
      {"WINCLASS2", "NHL07", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "/" + c.title);
    link.windowClass = c.cls;
    link.windowTitle = c.title;
    // Both the class and the title must match, ignoring case; a trailing space or an empty title
    // does not match.
    EXPECT_EQ(OpenGameProcess(link) != nullptr, c.isGame);
    EXPECT_EQ(ReadNHLMem(link, status, 0x500000, 1, buffer), c.isGame ? 1 : 0);
    EXPECT_EQ(running, c.isGame);
  }
}

TEST_F(GameAccessTest, GameFolderIsPathUpToLastSeparator) {
  const struct {
    std::optional<std::string> path;
    const char* folder;
  } cases[] = {
      {"C:\\Games\\NHL07\\nhl2007.exe", "C:\\Games\\NHL07\\"},
      {"C:nhl2007.exe", "C:"},
      {"D:\\a:b\\c.exe", "D:\\a:b\\"},
      {"\\\\server\\share\\nhl.exe", "\\\\server\\share\\"},
      {"nhl2007.exe", ""},
      {"", ""},
      {std::nullopt, ""},
      {std::string("C:\\A\\x.exe\0D:\\B\\y.exe", 21), "C:\\A\\"},  // text ends at the first NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.value_or("<none>"));
    link.executablePath = c.path;
    EXPECT_EQ(GetNHLPath(link), c.folder);
  }
  link.executablePath = "C:\\Games\\nhl.exe";
  link.windowPresent = false;
  // Without the game window there is no folder, even though the executable path is set.
  EXPECT_EQ(GetNHLPath(link), "");
}

}  // namespace
}  // namespace rw
