// The programs in a terminal of 24 rows, the most common default: the
// board's help shows, and so do the break's text and the closing prompt,
// which the view follows down to row 25.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"

namespace hairylark::testing {
namespace {

constexpr const char* kBreak = "*Break*";
// The column letters are capitals only, and the help line says so.
constexpr const char* kBoardHelp =
    "Column A-L in capitals (Caps Lock or Shift), then row 1-9.   Q quits.";

class SmallTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

TmuxSession::Options Rows24(TmuxSession::Options options) {
  options.height = 24;
  return options;
}

TEST_F(SmallTerminalTest, TheBoardShowsItsHelpAndABreakShowsItsTextAndThePrompt) {
  TmuxSession session(BoardThenMark(), Rows24(BoardOptions()));
  ASSERT_TRUE(session.WaitForText(kBoardTitle));
  session.Type("x");
  ASSERT_TRUE(session.WaitForText(kBoardHeading));
  EXPECT_NE(session.Row(24).find(kBoardHelp), std::string::npos) << session.Capture();

  // A lower-case letter is no column key, as the help says: "l1" puts no
  // piece on row 5; "A9" puts one on row 21, the cursor below it.
  session.Type("l1A9");
  ASSERT_TRUE(session.WaitUntil([](const std::string& screen) {
    return RowOf(screen, 21).find("☺") != std::string::npos;
  })) << session.Capture();
  EXPECT_EQ(session.Row(5).find("☺"), std::string::npos) << session.Capture();
  session.Press("C-c");
  session.Type("x");  // the break acts once the key wait is over
  ASSERT_TRUE(session.WaitForText(kClosingPrompt)) << session.Capture();
  EXPECT_NE(session.Capture().find(kBreak), std::string::npos) << session.Capture();
  EXPECT_EQ(session.TypeUntilExit("x"), 0);
  ExpectTerminalGivenBack(session, "80 x 24");
}

// The show's first page leaves the cursor on row 25: a break there writes
// below the 24 rows, and the view goes down with it.
TEST_F(SmallTerminalTest, ABreakOnRow25OfThePageIsFollowedIntoView) {
  TmuxSession session(ShowThenMark(), Rows24(ShowOptions()));
  ASSERT_TRUE(session.WaitForText(kShowFirstPageEnd));
  // Rows 1 to 24 of the page: its title shows once the note at the start
  // has gone.
  EXPECT_TRUE(session.WaitForText(kShowPageTexts[0], std::chrono::milliseconds(6000)))
      << session.Capture();
  session.Press("C-c");
  session.Type(" ");
  ASSERT_TRUE(session.WaitForText(kClosingPrompt)) << session.Capture();
  EXPECT_NE(session.Capture().find(kBreak), std::string::npos) << session.Capture();
  EXPECT_NE(session.Capture().find(kShowFirstPageEnd), std::string::npos)
      << "rows 2 to 25 of the page: " << session.Capture();
  EXPECT_EQ(session.TypeUntilExit("x"), 0);
  ExpectTerminalGivenBack(session, "80 x 24, show");
}

TEST_F(SmallTerminalTest, TheStartSaysOnceOnTheTopRowThatTheTerminalIsSmallerThanThePage) {
  TmuxSession session(BoardThenMark(), Rows24(BoardOptions()));
  ASSERT_TRUE(session.WaitForText("This terminal is 80 x 24; the whole page needs 80 x 25."))
      << session.Capture();
  EXPECT_EQ(session.Row(1).find("This terminal"), 0U);
  ASSERT_TRUE(session.WaitUntil([](const std::string& screen) { return RowOf(screen, 1).empty(); },
                                std::chrono::milliseconds(6000)))
      << "gone after a moment: " << session.Capture();
  EXPECT_NE(session.Capture().find(kBoardTitle), std::string::npos);
  session.Type("x");
  ASSERT_TRUE(session.WaitForText(kBoardHeading));
  EXPECT_EQ(session.Capture().find("This terminal"), std::string::npos) << "once";
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace hairylark::testing
