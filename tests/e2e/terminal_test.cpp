// Both programs in a real pseudo-terminal, read back through tmux.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

TEST_F(TerminalTest, BoardTitlePageThenAKeyEndsWithStatus0AndTheTerminalRestored) {
  // The board picture the build made lies next to the program.
  TmuxSession::Options options;
  options.working_directory = std::filesystem::path(FLIPSIE_PATH).parent_path().string();
  TmuxSession session(ShellQuote(FLIPSIE_PATH), options);
  ASSERT_TRUE(session.WaitForText("Press Any Key . . ."));
  EXPECT_EQ(session.Row(10), std::string(24, ' ') + "HairyLark Software Presents:");
  EXPECT_EQ(session.Row(13), std::string(29, ' ') + "One-Player Flipsie");
  session.Type("x");
  ASSERT_TRUE(session.WaitForText("HAIRYLARK SOFTWARE:  FLIPSIE"));
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

// Ctrl-C is the first key a user tries at "Hit any key to return to
// system": it answers the prompt there, after a break and after a failed
// load alike.
TEST_F(TerminalTest, CtrlCAnswersTheClosingPrompt) {
  TmuxSession show(ShowThenMark(), ShowOptions());
  ASSERT_TRUE(show.WaitForText(kShowPageTexts[0]));
  show.Type("\x03 ");  // the break, then the key after which it acts
  ASSERT_TRUE(show.WaitForText(kClosingPrompt)) << show.Capture();
  EXPECT_EQ(show.TypeUntilExit("\x03"), 0);
  ExpectTerminalGivenBack(show, "the show after a break");

  const TempDirectory no_board("ctrl-c-at-the-prompt");
  TmuxSession::Options options = BoardOptions();
  options.working_directory = no_board.path().string();
  TmuxSession board(BoardThenMark() + " 2>/dev/null", options);
  ASSERT_TRUE(board.WaitForText(kBoardTitle));
  board.Type("x");
  ASSERT_TRUE(board.WaitForText(kClosingPrompt)) << board.Capture();
  EXPECT_EQ(board.TypeUntilExit("\x03"), 0);
  ExpectTerminalGivenBack(board, "the board after a failed load");
}

}  // namespace
}  // namespace hairylark::testing
