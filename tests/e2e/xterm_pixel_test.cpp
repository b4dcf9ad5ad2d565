// The programs in a real xterm (under Xvfb, with DejaVu Sans Mono 11), run
// live to their end: a screenshot of what stays, against one of the same
// final screen drawn in one pass in the same xterm (tests/e2e/one_pass.cpp).
// The two must be equal pixel for pixel: a glyph that once painted into a
// neighbour, a block left half moved, a blink caught in its off phase
// would all show. Skips where X, xterm, xdotool, xwd or the font is missing
// (tests/e2e/x_terminal.h starts them).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/e2e/x_terminal.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kFont = "DejaVu Sans Mono";

class XtermPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingForXTerminal(XTerminalKind::kXterm, kFont);
        !missing.empty()) {
      GTEST_SKIP() << missing << " is not installed";
    }
  }

  // Runs the program live in an xterm with the keys typed ahead, and
  // compares what stays with the one-pass drawing of the same screen.
  void CompareLiveWithOnePass(const std::string& program, const std::string& which,
                              const std::string& keys, std::chrono::seconds longest) {
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const TempDirectory folder("xterm-" + which);
    const std::string directory = std::filesystem::path(program).parent_path().string();
    ASSERT_EQ(
        std::system(("cd " + ShellQuote(directory) + " && " + ShellQuote(ONE_PASS_PATH) + " " +
                     which + " " + ShellQuote(keys) + " > " + ShellQuote(folder.File("one-pass")))
                        .c_str()),
        0);
    const auto file = [&](const char* name) { return ShellQuote(folder.File(name)); };
    std::ofstream(folder.File("run"))
        << "cd " << ShellQuote(directory) << " || exit 1\n"
        << ShellQuote(program) << "\n"
        << "echo $? > " << file("ended") << "\n"
        << "while [ ! -e " << file("go") << " ]; do sleep 0.05; done\n"
        << "printf '\\033[H\\033[2J\\033[3J'\n"
        << "cat " << file("one-pass") << "\n"
        << "touch " << file("drawn") << "\n"
        << "exec sleep 600\n";
    XTerminalOptions options;
    options.font = kFont;
    options.font_size = 11;
    options.environment = {
        {"LC_ALL", "C.UTF-8"}, {"HAIRYLARK_AUDIO", "off"}, {"HAIRYLARK_COLOUR", "truecolor"}};
    options.command = {"sh", folder.File("run")};
    const XTerminal xterm(display, options);
    ASSERT_FALSE(xterm.Window().empty()) << "no xterm window";
    xterm.Type(keys);

    ASSERT_TRUE(WaitForFile(folder.File("ended"), longest)) << which << " did not end";
    EXPECT_EQ(ReadTextFile(folder.File("ended")), "0\n");
    std::this_thread::sleep_for(milliseconds(300));
    xterm.Screenshot(folder.File("live.xwd"));
    std::ofstream(folder.File("go")) << "\n";
    ASSERT_TRUE(WaitForFile(folder.File("drawn"), seconds(10)));
    std::this_thread::sleep_for(milliseconds(300));
    xterm.Screenshot(folder.File("one-pass.xwd"));

    const std::optional<Screenshot> live = ReadXwd(folder.File("live.xwd"));
    const std::optional<Screenshot> one_pass = ReadXwd(folder.File("one-pass.xwd"));
    ASSERT_TRUE(live && one_pass) << "no screenshots";
    EXPECT_GT(live->width, 600) << "80 columns";
    const std::string differences = Differences(*live, *one_pass);
    if (!differences.empty()) {
      // Kept for a look: the screenshots and the program's final screen.
      const std::string kept = "/tmp/hairylark-xterm-" + which;
      std::filesystem::create_directories(kept);
      for (const char* name : {"live.xwd", "one-pass.xwd", "one-pass"}) {
        std::filesystem::copy_file(folder.File(name), kept + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
      }
      ADD_FAILURE() << which << ": " << differences << " (screenshots in " << kept << ")";
    }
  }
};

TEST_F(XtermPixelTest, TheShowsFinishedTitlePageLooksAsDrawnInOnePass) {
  // Four pages and the title page, each key typed ahead of its wait.
  CompareLiveWithOnePass(HAIRYLAR_PATH, "show", "12345", seconds(90));
}

TEST_F(XtermPixelTest, TheBoardAfterAFewPiecesLooksAsDrawnInOnePass) {
  CompareLiveWithOnePass(FLIPSIE_PATH, "board", "xA1C3L9F5q", seconds(30));
}

}  // namespace
}  // namespace hairylark::testing
