// The programs asked for a window where none can be opened.

#include <gtest/gtest.h>

#include <chrono>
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

// With no display SDL falls back to a video driver that shows nothing; a
// window there could never get a key. Unless the user names that driver,
// it counts as no window at all.
TEST(WindowProgram, WithNoDisplayTheShowRunsToItsEndInTheTerminal) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const TempDirectory directory("no-display");
  const std::string errors = directory.File("errors.txt");
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_DISPLAY", "window"},
                         {"HAIRYLARK_PACE", "off"},
                         {"HAIRYLARK_AUDIO", "off"},
                         // Where Wayland's own library would look, so that it does not
                         // complain of a session without one.
                         {"XDG_RUNTIME_DIR", directory.path().string()}};
  TmuxSession session("unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; printf 12345 | " +
                          ShellQuote(HAIRYLAR_PATH) + " 2>" + ShellQuote(errors),
                      options);
  EXPECT_EQ(session.WaitForExit(std::chrono::seconds(20)), 0) << session.Capture();
  EXPECT_NE(session.Capture().find("P R O D U C T I O N S"), std::string::npos)
      << "the finished title page, in the terminal\n"
      << session.Capture();
  const std::string message = ReadTextFile(errors);
  EXPECT_EQ(message.rfind("HAIRYLARK_DISPLAY=window: ", 0), 0U) << message;
  EXPECT_NE(message.find("; using the terminal\n"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

}  // namespace
}  // namespace hairylark::testing
