// The PC's sixteen colours in real terminals under Xvfb, each in the
// environment it gives its programs and with the colours left to auto: an
// xterm as it is met over ssh or through sudo (no XTERM_VERSION), st
// (TERM=st-256color) and urxvt (TERM=rxvt-unicode-256color,
// COLORTERM=rxvt-xpm). A screenshot's pixel in the middle of each colour's
// cells must be the colour exactly. Skips where X, a terminal or the font
// is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/e2e/x_terminal.h"
#include "tests/support/pc_colours.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

constexpr const char* kFont = "DejaVu Sans Mono";

// The variables of the test's own environment that would say something of
// the colours before the terminal had its say.
const std::vector<std::string> kColourSigns = {"HAIRYLARK_COLOUR",
                                               "HAIRYLARK_COLOR",
                                               "NO_COLOR",
                                               "COLORTERM",
                                               "XTERM_VERSION",
                                               "VTE_VERSION",
                                               "KONSOLE_VERSION",
                                               "KITTY_WINDOW_ID",
                                               "WT_SESSION",
                                               "TERM_PROGRAM",
                                               "TMUX",
                                               "STY"};

std::string Hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

// A place on the chart (colour_chart.cpp) and the colour it must show.
struct Sample {
  std::string what;
  int row;
  int column;
  std::uint32_t rgb;
};

std::vector<Sample> ChartSamples() {
  std::vector<Sample> samples;
  samples.reserve(16 + 8);
  for (int colour = 0; colour < 16; ++colour) {
    samples.push_back({"foreground " + std::to_string(colour), colour + 1, 20,
                       kPcColoursHex[static_cast<std::size_t>(colour)]});
  }
  for (int colour = 0; colour < 8; ++colour) {
    samples.push_back({"background " + std::to_string(colour), colour + 1, 60,
                       kPcColoursHex[static_cast<std::size_t>(colour)]});
  }
  return samples;
}

// The samples a screenshot of the 80 x 25 window gets wrong, one line
// each; "" when every one is exact.
std::string WrongColours(const Screenshot& shot, const std::vector<Sample>& samples) {
  const int cell_width = (shot.width - 2 * kXTerminalInnerBorder) / 80;
  const int cell_height = (shot.height - 2 * kXTerminalInnerBorder) / 25;
  if (cell_width * 80 + 2 * kXTerminalInnerBorder != shot.width ||
      cell_height * 25 + 2 * kXTerminalInnerBorder != shot.height) {
    return "a window of " + std::to_string(shot.width) + " x " + std::to_string(shot.height) +
           " pixels is no 80 x 25 cells within the border";
  }
  std::string wrong;
  for (const Sample& sample : samples) {
    const int x = kXTerminalInnerBorder + (sample.column - 1) * cell_width + cell_width / 2;
    const int y = kXTerminalInnerBorder + (sample.row - 1) * cell_height + cell_height / 2;
    const std::uint32_t shown = shot.Rgb(x, y);
    if (shown != sample.rgb) {
      wrong += "\n  " + sample.what + ": " + Hex(shown) + ", not " + Hex(sample.rgb);
    }
  }
  return wrong;
}

struct TerminalCase {
  XTerminalKind kind;
  std::vector<std::string> unset_for_command;
  const char* term;  // what the terminal sets, as the chart must see it
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << XTerminalName(c.kind);
}

class TerminalColourTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalColourTest, EachPcColourIsExact) {
  const TerminalCase& c = GetParam();
  const char* name = XTerminalName(c.kind);
  if (const std::string missing = MissingForXTerminal(c.kind, kFont); !missing.empty()) {
    GTEST_SKIP() << missing << " is not installed";
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const TempDirectory folder(std::string("colours-") + name);
  const std::string environment_file = folder.File("environment");
  XTerminalOptions options;
  options.kind = c.kind;
  options.font = kFont;
  options.environment = {{"LC_ALL", "C.UTF-8"}, {"HAIRYLARK_AUDIO", "off"}};
  options.unset = kColourSigns;
  options.unset_for_command = c.unset_for_command;
  options.command = {"sh", "-c", "env > " + ShellQuote(environment_file) + "; exec \"$0\"",
                     COLOUR_CHART_PATH};
  const XTerminal terminal(display, options);
  ASSERT_FALSE(terminal.Window().empty()) << "no " << name << " window";
  ASSERT_TRUE(WaitForFile(environment_file, milliseconds(10000)));

  // The answer to the question at start may come after the first page:
  // the chart is looked at until it is right, for a few seconds at most.
  const std::vector<Sample> samples = ChartSamples();
  std::string wrong = "no screenshot";
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(8000);
  while (!wrong.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(200));
    terminal.Screenshot(folder.File("chart.xwd"));
    if (const std::optional<Screenshot> shot = ReadXwd(folder.File("chart.xwd"))) {
      wrong = WrongColours(*shot, samples);
    }
  }
  const std::string environment = ReadTextFile(environment_file);
  EXPECT_NE(environment.find(std::string("\nTERM=") + c.term + "\n"), std::string::npos)
      << name << " gave the chart:\n"
      << environment;
  for (const std::string& removed : c.unset_for_command) {
    EXPECT_EQ(environment.find("\n" + removed + "="), std::string::npos) << removed;
  }
  EXPECT_EQ(wrong, "") << name;
}

INSTANTIATE_TEST_SUITE_P(
    RealTerminals, TerminalColourTest,
    ::testing::Values(TerminalCase{XTerminalKind::kXterm, {"XTERM_VERSION"}, "xterm"},
                      TerminalCase{XTerminalKind::kSt, {}, "st-256color"},
                      TerminalCase{XTerminalKind::kUrxvt, {}, "rxvt-unicode-256color"}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) {
      return std::string(XTerminalName(info.param.kind));
    });

}  // namespace
}  // namespace hairylark::testing
