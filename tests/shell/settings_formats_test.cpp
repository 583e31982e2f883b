// Every stored format number through the settings dialog: which choice it shows, and what
// "Apply" writes back. Numbers beside the three known ones leave the previous showing's choice.
#include <gtest/gtest.h>

#include <optional>

#include "shell/settings.h"

namespace rw {
namespace {

TEST(SettingsFormats, StoredNumberIsShownAndAppliedBack) {
  const struct {
    std::int32_t stored;
    StatSaveFormat before;  // the choice the previous showing left
    bool xls, csv, html;
    std::int32_t applied;
  } cases[] = {
      {0, StatSaveFormat::Html, true, false, false, 0}, {1, StatSaveFormat::Xls, false, true, false, 1},
      {2, StatSaveFormat::Xls, false, false, true, 2},  {2, StatSaveFormat::Csv, false, false, true, 2},
      {3, StatSaveFormat::Csv, false, true, false, 1},  {-1, StatSaveFormat::Html, false, false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    RuntimeValues rt;
    MemoryRegistry reg;
    SettingsDialog dialog(rt, reg);
    dialog.Show();
    dialog.ChooseFormat(c.before);
    dialog.Cancel();
    ASSERT_TRUE(WriteRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat", c.stored));
    dialog.Show();
    EXPECT_EQ(dialog.XlsChecked(), c.xls);
    EXPECT_EQ(dialog.CsvChecked(), c.csv);
    EXPECT_EQ(dialog.HtmlChecked(), c.html);
    dialog.Apply();
    EXPECT_EQ(reg.GetValue(RootKey::CurrentUser, kSettingsKey, "StatSaveFormat"),
              RegValue::Integer(c.applied));
    EXPECT_EQ(ReadRegInteger(reg, "HCU", kSettingsKey, "StatSaveFormat"), c.applied);
  }
}

}  // namespace
}  // namespace rw
