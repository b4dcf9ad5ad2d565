// The programs in real terminals under Xvfb (xterm with DejaVu Sans Mono,
// Liberation Mono and Hack; st), run live to their end: a screenshot of
// what stays, against one of the same final screen drawn in one pass in the
// same terminal (tests/e2e/one_pass.cpp). No cell may differ by a pixel: a
// glyph that once painted into a neighbour, a sliver of a block that moved,
// a blink caught in its off phase would all show. Skips where X, the
// terminal, xdotool, xwd or the font is missing (tests/e2e/x_terminal.h
// starts them).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/e2e/x_terminal.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kPageRows = 25;
constexpr int kPageColumns = 80;

struct Terminal {
  XTerminalKind kind;
  const char* font;
};

std::string Name(const Terminal& terminal) {
  std::string name = std::string(XTerminalName(terminal.kind)) + "-" + terminal.font;
  for (char& ch : name) {
    ch = ch == ' ' ? '-' : ch;
  }
  return name;
}

void PrintTo(const Terminal& terminal, std::ostream* out) {
  *out << Name(terminal);
}

// The cells, "row,column", whose pixels differ between the screenshots,
// with the count of differing pixels in each; "" where none does.
std::string CellsThatDiffer(const Screenshot& live, const Screenshot& one_pass) {
  if (live.width != one_pass.width || live.height != one_pass.height) {
    return "sizes differ";
  }
  const int cell_width = (live.width - 2 * kXTerminalInnerBorder) / kPageColumns;
  const int cell_height = (live.height - 2 * kXTerminalInnerBorder) / kPageRows;
  std::string cells;
  int count = 0;
  for (int row = 0; row < kPageRows; ++row) {
    for (int column = 0; column < kPageColumns; ++column) {
      int pixels = 0;
      for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
          const int at_x = kXTerminalInnerBorder + column * cell_width + x;
          const int at_y = kXTerminalInnerBorder + row * cell_height + y;
          pixels += live.Rgb(at_x, at_y) != one_pass.Rgb(at_x, at_y) ? 1 : 0;
        }
      }
      if (pixels > 0) {
        ++count;
        cells.append(" ").append(std::to_string(row + 1)).append(",");
        cells.append(std::to_string(column + 1)).append(" (").append(std::to_string(pixels));
        cells.append(" px)");
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " cells:" + cells;
}

class TerminalPixelTest : public ::testing::TestWithParam<Terminal> {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingForXTerminal(GetParam().kind, GetParam().font);
        !missing.empty()) {
      GTEST_SKIP() << missing << " is not installed";
    }
  }

  // Runs the program live in the terminal with the keys typed ahead, and
  // compares what stays with the one-pass drawing of the same screen.
  void CompareLiveWithOnePass(const std::string& program, const std::string& which,
                              const std::string& keys, std::chrono::seconds longest) {
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string name = Name(GetParam()) + "-" + which;
    const TempDirectory folder(name);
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
    options.kind = GetParam().kind;
    options.font = GetParam().font;
    options.font_size = 11;
    options.environment = {
        {"LC_ALL", "C.UTF-8"}, {"HAIRYLARK_AUDIO", "off"}, {"HAIRYLARK_COLOUR", "truecolor"}};
    options.command = {"sh", folder.File("run")};
    const XTerminal terminal(display, options);
    ASSERT_FALSE(terminal.Window().empty()) << "no window of " << XTerminalName(options.kind);
    terminal.Type(keys);

    ASSERT_TRUE(WaitForFile(folder.File("ended"), longest)) << which << " did not end";
    EXPECT_EQ(ReadTextFile(folder.File("ended")), "0\n");
    std::this_thread::sleep_for(milliseconds(300));
    terminal.Screenshot(folder.File("live.xwd"));
    std::ofstream(folder.File("go")) << "\n";
    ASSERT_TRUE(WaitForFile(folder.File("drawn"), seconds(10)));
    std::this_thread::sleep_for(milliseconds(300));
    terminal.Screenshot(folder.File("one-pass.xwd"));

    const std::optional<Screenshot> live = ReadXwd(folder.File("live.xwd"));
    const std::optional<Screenshot> one_pass = ReadXwd(folder.File("one-pass.xwd"));
    ASSERT_TRUE(live && one_pass) << "no screenshots";
    EXPECT_GT(live->width, 600) << "80 columns";
    const std::string differences = CellsThatDiffer(*live, *one_pass);
    if (!differences.empty()) {
      // Kept for a look: the screenshots and the program's final screen.
      const std::string kept = "/tmp/hairylark-pixels-" + name;
      std::filesystem::create_directories(kept);
      for (const char* kept_file : {"live.xwd", "one-pass.xwd", "one-pass"}) {
        std::filesystem::copy_file(folder.File(kept_file), kept + "/" + kept_file,
                                   std::filesystem::copy_options::overwrite_existing);
      }
      ADD_FAILURE() << name << ": " << differences << " (screenshots in " << kept << ")";
    }
  }
};

TEST_P(TerminalPixelTest, TheShowsFinishedTitlePageLooksAsDrawnInOnePass) {
  // Four pages and the title page, each key typed ahead of its wait.
  CompareLiveWithOnePass(HAIRYLAR_PATH, "show", "12345", seconds(90));
}

TEST_P(TerminalPixelTest, TheBoardAfterAFewPiecesLooksAsDrawnInOnePass) {
  CompareLiveWithOnePass(FLIPSIE_PATH, "board", "xA1C3L9F5q", seconds(30));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalPixelTest,
                         ::testing::Values(Terminal{XTerminalKind::kXterm, "DejaVu Sans Mono"},
                                           Terminal{XTerminalKind::kXterm, "Liberation Mono"},
                                           Terminal{XTerminalKind::kXterm, "Hack"},
                                           Terminal{XTerminalKind::kSt, "DejaVu Sans Mono"}),
                         [](const ::testing::TestParamInfo<Terminal>& info) {
                           std::string name = Name(info.param);
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace hairylark::testing
