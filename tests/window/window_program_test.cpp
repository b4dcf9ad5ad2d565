// The programs asked for a window where none can be opened, and their
// window as their desktop entries start it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hairylark/font.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/child_process.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

// What standard error said: one line that names what asked for the window
// (`asked_by`), the window's problem and that the terminal is used.
void ExpectOneLineThatTheTerminalIsUsed(const std::string& errors_file,
                                        const std::string& asked_by) {
  const std::string message = ReadTextFile(errors_file);
  EXPECT_EQ(message.rfind(asked_by + ": ", 0), 0U) << message;
  EXPECT_NE(message.find("; using the terminal\n"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

// A program asked for a window where none can open, in a real terminal,
// its standard error in a file.
class NoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }

  void ExpectOneLineThatTheTerminalIsUsed() const {
    testing::ExpectOneLineThatTheTerminalIsUsed(errors_, "HAIRYLARK_DISPLAY=window");
  }

  const TempDirectory directory_{"no-window"};
  const std::string errors_ = directory_.File("errors.txt");
};

TEST_F(NoWindowTest, WithoutAWindowSaysSoInOneLineAndUsesTheTerminal) {
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "no-such-driver"}};
  // The board picture the build made lies next to the program.
  options.working_directory = std::filesystem::path(FLIPSIE_PATH).parent_path().string();
  TmuxSession session(ShellQuote(FLIPSIE_PATH) + " 2>" + ShellQuote(errors_), options);
  ASSERT_TRUE(session.WaitForText("Press Any Key . . ."));
  session.Type("x");
  ASSERT_TRUE(session.WaitForText("HAIRYLARK SOFTWARE:  FLIPSIE"));
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
  ExpectOneLineThatTheTerminalIsUsed();
}

// With no display SDL falls back to a video driver that shows nothing; a
// window there could never get a key. Unless the user names that driver,
// it counts as no window at all.
TEST_F(NoWindowTest, WithNoDisplayTheShowRunsToItsEndInTheTerminal) {
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_DISPLAY", "window"},
                         {"HAIRYLARK_PACE", "off"},
                         {"HAIRYLARK_AUDIO", "off"},
                         // Where Wayland's own library would look, so that it does not
                         // complain of a session without one.
                         {"XDG_RUNTIME_DIR", directory_.path().string()}};
  TmuxSession session("unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; printf 12345 | " +
                          ShellQuote(HAIRYLAR_PATH) + " 2>" + ShellQuote(errors_),
                      options);
  EXPECT_EQ(session.WaitForExit(std::chrono::seconds(20)), 0) << session.Capture();
  EXPECT_NE(session.Capture().find("P R O D U C T I O N S"), std::string::npos)
      << "the finished title page, in the terminal\n"
      << session.Capture();
  ExpectOneLineThatTheTerminalIsUsed();
}

// --window asks for the window whatever HAIRYLARK_DISPLAY says, and where
// none opens the one line names the option.
TEST(WindowOptionTest, OverTheEnvironmentAndNamedWhereNoWindowOpens) {
  const TempDirectory directory("window-option");
  ChildOptions options;
  options.argv = {HAIRYLAR_PATH, "--window"};
  options.environment = {{"HAIRYLARK_DISPLAY", "terminal"},
                         {"HAIRYLARK_AUDIO", "off"},
                         {"SDL_VIDEODRIVER", "no-such-driver"}};
  options.stderr_path = directory.File("errors.txt");
  ChildProcess show(options);
  show.CloseInput();  // the show then ends at its first key wait
  EXPECT_EQ(show.ReadToEnd().rfind("HAIRYLARK SOFTWARE CONCEPT\r\n", 0), 0U)
      << "the first page, to the pipe";
  EXPECT_EQ(show.Wait(), 0);
  ExpectOneLineThatTheTerminalIsUsed(options.stderr_path, "--window");
}

#ifdef HAIRYLARK_HAS_WINDOW

// What a desktop entry says after "KEY=", up to the end of its line.
std::string EntryValue(const std::string& entry_file, const std::string& key) {
  const std::string entry = ReadTextFile(entry_file);
  const std::size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) {
    return "";
  }
  const std::size_t start = at + key.size() + 2;
  return entry.substr(start, entry.find('\n', start) - start);
}

// The arguments of a desktop entry's command: its Exec line after the
// program's own (quoted) path, split at blanks.
std::vector<std::string> EntryArguments(const std::string& entry_file) {
  const std::string exec = EntryValue(entry_file, "Exec");
  std::size_t at = exec.starts_with('"') ? exec.find('"', 1) + 1 : exec.find(' ');
  std::vector<std::string> arguments;
  while (at != std::string::npos && at < exec.size()) {
    const std::size_t start = exec.find_first_not_of(' ', at);
    if (start == std::string::npos) {
      break;
    }
    at = exec.find(' ', start);
    arguments.push_back(exec.substr(start, at == std::string::npos ? at : at - start));
  }
  return arguments;
}

// Each desktop entry starts its program in the window by the program's own
// command line, whatever the environment says; and a desktop groups a
// program's windows under its entry by the class the entry names in
// StartupWMClass: each program's window on a real X server (Xvfb), started
// as its entry starts it, must carry that class.
TEST(WindowProgram, TheEntrysCommandOpensTheWindowWithTheClassTheEntryNames) {
  if (RunCommand("command -v Xvfb && command -v xprop && command -v xwininfo").find("xwininfo") ==
      std::string::npos) {
    GTEST_SKIP() << "Xvfb, xprop or xwininfo is not installed (xvfb, x11-utils)";
  }
  if (!std::filesystem::exists(kConsoleDataFontPath) && !std::filesystem::exists(kUnifontHexPath)) {
    GTEST_SKIP() << "no PC font is installed (console-data or unifont)";
  }
  ChildOptions server_options;
  server_options.argv = {"/bin/sh", "-c",
                         "exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null"};
  ChildProcess server(server_options);
  ASSERT_TRUE(server.ReadUntil([](const std::string& output) {
    return output.find('\n') != std::string::npos;
  })) << "Xvfb gave no display number";
  std::string display = server.Output();
  display.resize(display.find('\n'));
  display.insert(0, 1, ':');

  const struct {
    const char* program;
    const char* title;
    const char* entry;
  } cases[] = {
      {HAIRYLAR_PATH, "HAIRYLAR", "hairylar.desktop"},
      {FLIPSIE_PATH, "FLIPSIE", "flipsie.desktop"},
  };
  for (const auto& c : cases) {
    const std::string entry = std::string(DESKTOP_ENTRIES_DIR) + "/" + c.entry;
    const std::string wanted = EntryValue(entry, "StartupWMClass");
    ASSERT_FALSE(wanted.empty()) << c.entry;
    const std::vector<std::string> arguments = EntryArguments(entry);
    EXPECT_EQ(arguments, std::vector<std::string>{"--window"}) << c.entry;
    ChildOptions options;
    options.argv = {c.program};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.environment = {
        {"DISPLAY", display}, {"HAIRYLARK_DISPLAY", "terminal"}, {"HAIRYLARK_AUDIO", "off"}};
    ChildProcess program(options);
    const std::string x = "DISPLAY=" + display + " ";
    std::string window_id;
    for (int attempt = 0; attempt < 100 && window_id.empty(); ++attempt) {
      const std::string tree = RunCommand(x + "xwininfo -root -tree 2>/dev/null");
      const std::size_t title = tree.find(std::string("\"") + c.title + "\"");
      if (title != std::string::npos) {
        const std::size_t id = tree.rfind("0x", title);
        window_id = tree.substr(id, tree.find(' ', id) - id);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    ASSERT_FALSE(window_id.empty()) << c.title << ": no window came";
    const std::string wm_class = RunCommand(x + "xprop -id " + window_id + " WM_CLASS");
    EXPECT_NE(wm_class.find("\"" + wanted + "\""), std::string::npos)
        << c.entry << " names " << wanted << "; the window has " << wm_class;
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 128 + SIGTERM) << c.title;
  }
}

#endif

}  // namespace
}  // namespace hairylark::testing
