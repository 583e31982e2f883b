/*
 * Tests the mail command. It shows a message asking the user to attach the current log by hand,
 * and it opens a MailTo link whose body names that log, percent-escaped as UTF-8. The log name is
 * read from the CurrentLog panel of the window state and converted from the given code page.
 * Further tests check how a message kind chooses its caption and icon, and that a window placement
 * survives a write and a read through an in-memory registry.
 */
#include "shell/mail.h"

#include <gtest/gtest.h>

#include "shell/messages.h"
#include "shell/window_placement.h"
#include "support/fakes.h"

namespace rw {
namespace {

TEST(Mail, LinkForAPathWithBlanksAndAnAmpersand) {
  MainWindowState window;
  // The leading blank in the panel text is kept. It appears as a second %20 after "Attach it:%20",
  // and ':', '\', ' ' and '&' become %3A, %5C, %20 and %26.
  window.SetPanel(StatusPanel::CurrentLog, " C:\\My Logs\\A & B game.log");
  test::FakeUi ui;
  test::FakeShell shell;
  MailCommand(window, ui, shell);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Attach file to e-mail manually:\r\n C:\\My Logs\\A & B game.log");
  EXPECT_EQ(ui.messages[0].caption, "Information!");
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0],
            "MailTo:?subject=Rinkwarden%20Online%20Game%20Log&body=Attach%20it:%20"
            "%20C%3A%5CMy%20Logs%5CA%20%26%20B%20game.log");
}

// Each panel name is in a single-byte code page and is converted to UTF-8 before escaping. For
// example, 0xE1 in 1252 is á, which gives %C3%A1, and 0xC8 in 1251 is И, which gives %D0%98.
TEST(Mail, NamesOutsideAsciiAreEscapedAsUtf8) {
  const struct {
    int codePage;
    std::string panel;
    std::string escaped;
  } cases[] = {
      {1252, " J\xE1gr.log", "%20J%C3%A1gr.log"},
      {1251, " \xC8\xE2\xE0\xED.log", "%20%D0%98%D0%B2%D0%B0%D0%BD.log"},
      {1250, " \x8Akoda\x98.log", "%20%C5%A0koda%C2%98.log"},  // 0x98 is undefined in 1250
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    MainWindowState window;
    window.SetPanel(StatusPanel::CurrentLog, c.panel);
    test::FakeUi ui;
    test::FakeShell shell;
    MailCommand(window, ui, shell, TextEncoding{c.codePage, false});
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0],
              "MailTo:?subject=Rinkwarden%20Online%20Game%20Log&body=Attach%20it:%20" + c.escaped);
    EXPECT_EQ(ui.messages[0].text, "Attach file to e-mail manually:\r\n" + c.panel);  // the system's own text
  }
}

TEST(Messages, CaptionAndIconFollowTheKind) {
  test::FakeUi ui;
  // Kinds 0, 1 and 2 have their own captions. Kind 7 has none, so it gets an empty caption and no
  // icon.
  for (int kind : {0, 1, 2, 7}) ShowKindMessage(ui, "t", kind);
  ASSERT_EQ(ui.messages.size(), 4u);
  EXPECT_EQ(ui.messages[0].caption, "Information!");
  EXPECT_EQ(ui.messages[1].caption, "Error!");
  EXPECT_EQ(ui.messages[2].caption, "Warning!");
  EXPECT_EQ(ui.messages[2].icon, MessageIcon::Warning);
  EXPECT_EQ(ui.messages[3].caption, "");
  EXPECT_EQ(ui.messages[3].icon, MessageIcon::None);
}

TEST(WindowPlacementStore, RoundTripKeepsMaximised) {
  MemoryRegistry reg;
  const WindowPlacement current{false, 10, 20, 793, 625};
  // When nothing is stored, the read hands back the placement passed in as current.
  EXPECT_EQ(ReadWindowPlacement(reg, current), current);  // nothing stored: the current values
  const WindowPlacement closed{true, 5, 6, 800, 600};
  ASSERT_TRUE(WriteWindowPlacement(reg, closed));
  EXPECT_EQ(ReadWindowPlacement(reg, current), closed);
}

}  // namespace
}  // namespace rw
