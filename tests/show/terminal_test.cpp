// The real show in a real terminal, read back through tmux: from the first
// page to the finished title page, which stays once the last key has ended
// it, with the cursor shown at column 1 of the line below it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/tmux_session.h"
#include "tests/show/title_page_rows.h"

namespace hairylark::testing {
namespace {

TEST(ShowTerminalTest, TheShowReachesItsFinishedTitlePageAndEndsWithTheCursorShown) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  // tmux shows the block characters only in a UTF-8 locale.
  setenv("LC_ALL", "C.UTF-8", 1);
  TmuxSession::Options options;
  options.environment = {
      {"HAIRYLARK_PACE", "off"}, {"HAIRYLARK_BLINK", "terminal"}, {"HAIRYLARK_AUDIO", "off"}};
  TmuxSession session(ShellQuote(HAIRYLAR_PATH), options);

  for (const std::string page_text :
       {"HAIRYLARK SOFTWARE CONCEPT", "LIABILITY", "ORDERING INFO", "fifty percent immortal"}) {
    ASSERT_TRUE(session.WaitForText(page_text)) << session.Capture();
    session.Type(" ");
  }

  const std::vector<std::string> wanted =
      TitlePageRows(std::string(SHOW_TEST_DATA_DIR) + "/title_page.txt");
  ASSERT_EQ(wanted.size(), 25U);
  const bool finished =
      session.WaitUntil([&](const std::string& screen) { return RowsOf(screen, 25) == wanted; },
                        std::chrono::seconds(40));
  const std::vector<std::string> shown = RowsOf(session.Capture(), 25);
  for (std::size_t row = 0; row < wanted.size(); ++row) {
    EXPECT_EQ(shown[row], wanted[row]) << "row " << row + 1;
  }
  ASSERT_TRUE(finished);
  EXPECT_EQ(session.Tmux("display -p '#{cursor_flag}'"), "0\n") << "hidden while it waits";

  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  // The page filled the terminal: the line below it scrolled its first row
  // into the history.
  EXPECT_EQ(RowsOf(session.CaptureWithHistory(1), 25), wanted);
  // tmux counts from 0: row 25, column 1 is y 24, x 0.
  EXPECT_EQ(session.Tmux("display -p '#{cursor_y} #{cursor_x} #{cursor_flag}'"), "24 0 1\n");
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

}  // namespace
}  // namespace hairylark::testing
