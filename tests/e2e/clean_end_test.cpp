// The end of a program in a terminal: the picture stays whole with its
// blinking cells in their on phase, the cursor stands at column 1 of the
// line below it, where the shell's prompt then comes, and the terminal's
// modes are as before. Where the page fills the terminal that line scrolls
// the page's first row into the history. The same on Ctrl-Z.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/show/title_page_rows.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

// The probe's fixture (console_probe.cpp) once it has ended normally:
// rows 1 to 11, its blinking cells on.
const char* const kProbeRows[] = {
    "GLYPHS:", "☺⌂█▄▀░▒─├┤°►◄  E", "ABCDEFGHIJKLMNOP", "BBBBBBBB", "████ Z", "", "R", "KEYS:", "71",
    "",        "ENDING normal"};

class CleanEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

std::string Probe(const std::string& arguments = "normal") {
  return ShellQuote(CONSOLE_PROBE_PATH) + " " + arguments;
}

void ExpectProbeRows(const std::vector<std::string>& rows, const std::string& what) {
  for (std::size_t row = 0; row < std::size(kProbeRows); ++row) {
    if (row == 5) {
      EXPECT_EQ(rows[row].rfind("PID ", 0), 0U) << what << ", row 6";
      continue;
    }
    EXPECT_EQ(rows[row], kProbeRows[row]) << what << ", row " << row + 1;
  }
}

TEST_F(CleanEndTest, At80x25ThePageScrollsUpALineAndTheCursorWaitsBelowIt) {
  // Whatever the blink's phase when the key comes.
  for (const int delay_ms : {0, 110, 230}) {
    TmuxSession session(Probe());
    ASSERT_TRUE(session.WaitForText("KEYS:"));
    std::this_thread::sleep_for(milliseconds(delay_ms));
    session.Type("q");
    ASSERT_EQ(session.WaitForExit(), 0);
    const std::string what = "q after " + std::to_string(delay_ms) + " ms";
    ExpectProbeRows(RowsOf(session.CaptureWithHistory(1), 11), what);
    const TmuxSession::Cursor cursor = session.CursorNow();
    EXPECT_TRUE(cursor.visible) << what;
    EXPECT_EQ(cursor.row, 25) << what;
    EXPECT_EQ(cursor.column, 1) << what;
    EXPECT_EQ(session.Row(25), "") << what << ": the line below the page is the shell's";
    EXPECT_EQ(session.Tmux("display -p '#{history_size}'"), "1\n") << what;
    EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore()) << what;
  }
}

TEST_F(CleanEndTest, At80x30TheShowsTitlePageStaysWholeAndTheCursorWaitsBelowIt) {
  TmuxSession::Options options = ShowOptions();
  options.environment["HAIRYLARK_BLINK"] = "emulate";
  options.height = 30;
  TmuxSession session(ShowThenMark(), options);
  ASSERT_TRUE(TypeThroughTheShowsPages(session));
  // Typed ahead, the key ends the title page's wait as it begins.
  session.Type("q");
  ASSERT_EQ(session.WaitForExit(milliseconds(40000)), 0);
  const std::vector<std::string> wanted = TitlePageRows(TitlePageFixturePath());
  const std::vector<std::string> shown = RowsOf(session.Capture(), 30);
  // The page in the middle: terminal rows 3 to 27.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(shown[static_cast<std::size_t>(row + 1)], wanted[static_cast<std::size_t>(row - 1)])
        << "page row " << row;
  }
  EXPECT_EQ(shown[27], kAfterTheProgram) << "the shell's mark at column 1 of row 28";
  EXPECT_EQ(session.Tmux("display -p '#{history_size}'"), "0\n") << "nothing scrolled";
  ExpectTerminalGivenBack(session, "80 x 30");
}

TEST_F(CleanEndTest, CtrlZLeavesThePageAndTheCursorBelowItTooAndAResumeRedraws) {
  TmuxSession session(ShellQuote(OWN_GROUP_PATH) + " " + Probe());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  const int pid = ProbePid(session);
  ASSERT_GT(pid, 0);
  session.Press("C-z");
  ASSERT_TRUE(WaitForProcessState(pid, 'T')) << "stopped";
  const TmuxSession::Cursor cursor = session.CursorNow();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 25);
  EXPECT_EQ(cursor.column, 1);
  const std::vector<std::string> rows = RowsOf(session.CaptureWithHistory(1), 8);
  EXPECT_EQ(rows[1], kProbeRows[1]);
  EXPECT_EQ(rows[4], kProbeRows[4]) << "the blinking cells on";
  EXPECT_EQ(session.TerminalModesNow(), session.TerminalModesBefore());

  kill(pid, SIGCONT);
  ASSERT_TRUE(session.WaitForRow(2, kProbeRows[1])) << "redrawn where it was";
  EXPECT_FALSE(session.CursorNow().visible);
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

}  // namespace
}  // namespace hairylark::testing
