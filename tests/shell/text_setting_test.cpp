/*
 * Reads and writes the text code page setting in an in-memory registry: nothing stored reads as
 * 1252 without writing anything, 1251 is kept while 65001 is refused and leaves 1251, and a stored
 * 437 reads as 1252 with a problem message.
 */
#include "shell/text_setting.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

TEST(TextCodePageSetting, DefaultStoredAndDamaged) {
  MemoryRegistry reg;
  std::string problem;
  EXPECT_EQ(ReadTextCodePageSetting(reg, &problem), 1252);
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(reg.HasKey(RootKey::CurrentUser, "Software\\Brevikon"));  // reading wrote nothing

  EXPECT_TRUE(WriteTextCodePageSetting(reg, 1251));
  EXPECT_EQ(ReadTextCodePageSetting(reg), 1251);
  EXPECT_FALSE(WriteTextCodePageSetting(reg, 65001));
  EXPECT_EQ(ReadTextCodePageSetting(reg), 1251);

  ASSERT_TRUE(
      reg.SetValue(RootKey::CurrentUser, "Software\\Brevikon", "TextCodePage", RegValue::Integer(437)));
  EXPECT_EQ(ReadTextCodePageSetting(reg, &problem), 1252);
  EXPECT_EQ(problem, "the stored TextCodePage is not 874 or 1250 to 1258; code page 1252 is used");
}

}  // namespace
}  // namespace rw
