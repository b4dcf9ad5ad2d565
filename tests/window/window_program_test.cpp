// The programs asked for a window where none can be opened.

#include <gtest/gtest.h>

#include <filesystem>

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
  // The board picture the build made lies next to the program.
  options.working_directory = std::filesystem::path(FLIPSIE_PATH).parent_path().string();
  TmuxSession session(ShellQuote(FLIPSIE_PATH) + " 2>" + ShellQuote(errors), options);
  ASSERT_TRUE(session.WaitForText("Press Any Key . . ."));
  session.Type("x");
  ASSERT_TRUE(session.WaitForText("HAIRYLARK SOFTWARE:  FLIPSIE"));
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
  const std::string message = ReadTextFile(errors);
  EXPECT_EQ(message.rfind("HAIRYLARK_DISPLAY=window: ", 0), 0U) << message;
  EXPECT_NE(message.find("; using the terminal\n"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

}  // namespace
}  // namespace hairylark::testing
