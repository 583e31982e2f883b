/*
 * Builds the Linux host through MakeHost, with XDG_CONFIG_HOME and XDG_DATA_HOME pointed into a
 * temporary folder, and checks what it sets up. That covers the game link or the reason for having
 * none, and the registry, shell, locale and clock. It also covers the program folder with its
 * trailing separator, a replaceable documents folder and the report of a damaged settings store.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/registry_keys.h"
#include "support/env.h"
#include "support/fakes.h"

namespace rw {
namespace {

// The Linux host, with the user's configuration and data folders in a temporary folder. (The
// Windows host is met by the Win32 tests through the programs themselves.)
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // The host built here is the Linux one, so these tests are skipped on Windows.
    GTEST_SKIP() << "the Linux host";
#endif
  }
  test::TempDir dir;
  test::ScopedEnv config_{"XDG_CONFIG_HOME", dir.str() + "/config"};
  test::ScopedEnv data_{"XDG_DATA_HOME", dir.str() + "/data"};
};

TEST_F(HostTest, RealGameGetsTheWineLinkAndAStandInGetsNone) {
  HostOptions options;
  Host real = MakeHost(options);
  EXPECT_NE(real.link, nullptr);
  EXPECT_TRUE(real.noLinkReason.empty());
  EXPECT_EQ(real.locale->DecimalSeparator(), '.');  // no game running: no prefix to ask

  std::ostringstream printed;
  // Shell opens are written to this stream as an "open" line, so the test can see the command
  // given.
  options.shellOutput = &printed;
  options.realGame = false;
  Host host = MakeHost(options);
  EXPECT_EQ(host.link, nullptr);
  EXPECT_FALSE(host.noLinkReason.empty());
  ASSERT_TRUE(host.registry && host.shell && host.locale && host.clock);
  // With no program folder given, it lies under XDG_DATA_HOME and ends in a separator.
  EXPECT_EQ(host.programFolder, dir.str() + "/data/rinkwarden/");
  EXPECT_FALSE(host.win9x);
  EXPECT_EQ(host.locale->FormatDateTime({2007, 3, 5, 0, 0, 0, 0}), "05.03.2007");
  host.shell->Open("MailTo:?subject=x");
  EXPECT_EQ(printed.str(), "open MailTo:?subject=x\n");
}

TEST_F(HostTest, ProgramFolderEndsInASeparatorAndDocumentsCanBeReplaced) {
  for (const std::string& given : {std::string("/opt/rw"), std::string("/opt/rw/")}) {
    HostOptions options;
    options.programFolder = given;
    options.realGame = false;
    options.documentsFolder = "C:\\Sim\\Documents";
    Host host = MakeHost(options);
    // Both spellings give the same folder, ending in exactly one separator.
    EXPECT_EQ(host.programFolder, "/opt/rw/");
    // The given documents folder is what the registry reports as the Personal shell folder.
    EXPECT_EQ(ReadRegString(*host.registry, "HCU", kShellFoldersKey, "Personal"), "C:\\Sim\\Documents");
  }
}

TEST_F(HostTest, DamagedSettingsStoreIsReportedWhereAsked) {
  std::filesystem::create_directories(dir.path() / "config" / "rinkwarden");
  // A settings file that is not a valid store; MakeHost must name it on the errors stream.
  std::ofstream(dir.path() / "config" / "rinkwarden" / "registry.txt") << "not a store\n";
  std::ostringstream errors;
  HostOptions options;
  options.errors = &errors;
  MakeHost(options);
  EXPECT_NE(errors.str().find("registry.txt"), std::string::npos) << errors.str();
  options.errors = nullptr;
  MakeHost(options);  // and nowhere when nobody asks
}

}  // namespace
}  // namespace rw
