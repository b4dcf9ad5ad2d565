// Both programs in a real pseudo-terminal, read back through tmux.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tmux_session.h"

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

}  // namespace
}  // namespace hairylark::testing
