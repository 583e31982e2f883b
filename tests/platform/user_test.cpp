/*
 * Checks the portable environment helpers. The documents folder is read from user-dirs text, with
 * $HOME replaced, and a relative path gives no folder. The store folder lies under
 * XDG_CONFIG_HOME, or under HOME's .config when that variable is unset.
 */
#include "platform/user.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/env.h"

namespace rw {
namespace {

#ifndef _WIN32
TEST(PortableEnvironmentTest, DocumentsFolderFromUserDirs) {
  EXPECT_EQ(DocumentsDirFromUserDirs("# x\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n", "/home/u"),
            "/home/u/Dokumente");
  EXPECT_EQ(DocumentsDirFromUserDirs("XDG_DOCUMENTS_DIR=\"/data/docs\"", "/home/u"), "/data/docs");
  // A relative documents entry yields nullopt, even when other entries follow.
  EXPECT_EQ(DocumentsDirFromUserDirs("XDG_DOCUMENTS_DIR=\"docs\"\nXDG_MUSIC_DIR=\"$HOME/M\"", "/home/u"),
            std::nullopt);
}
#endif

TEST(PortableEnvironmentTest, StoreFolderFollowsXdgConfigHome) {
  {
    test::ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg-home");
    EXPECT_EQ(DefaultPortableStoreFolder(), "/tmp/cfg-home/rinkwarden");
  }
  test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(DefaultPortableStoreFolder(), std::string(home) + "/.config/rinkwarden");
  }
}

}  // namespace
}  // namespace rw
