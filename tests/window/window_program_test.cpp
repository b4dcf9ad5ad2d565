// The programs asked for a window where none can be opened.

#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

TEST(WindowProgram, WithoutAWindowSaysSoInOneLineAndUsesTheTerminal) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const TempDirectory directory("window");
  const std::string errors = directory.File("errors.txt");
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "no-such-driver"}};
  TmuxSession session(ShellQuote(FLIPSIE_PATH) + " 2>" + ShellQuote(errors), options);
  ASSERT_TRUE(session.WaitForText("Press Any Key . . ."));
  session.Type("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
  const std::string message = ReadTextFile(errors);
  EXPECT_EQ(message.rfind("HAIRYLARK_DISPLAY=window: ", 0), 0U) << message;
  EXPECT_NE(message.find("; using the terminal\n"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

}  // namespace
}  // namespace hairylark::testing
