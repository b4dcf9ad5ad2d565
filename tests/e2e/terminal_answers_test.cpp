// What the console asks the terminal at start (synchronized output, where
// the environment leaves it open 24-bit colour, then the device attributes
// that every terminal answers), and what becomes of the answers: they turn
// synchronized output on where the terminal has it, bring 24-bit colour
// where it has that, never become keys, and none is left for the shell.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/console/fake_terminal.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/pty_program.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/pc_colours.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

// DECRQM for mode 2026; a pen in the PC's brown read back by DECRQSS, and
// the pen reset; DA1.
constexpr const char* kSynchronizedOutput = "\x1b[?2026$p";
constexpr const char* kPenReadBack = "\x1b[38;2;170;85;0m\x1bP$qm\x1b\\\x1b[m";
constexpr const char* kRxvtVersion = "\x1b]702;?\x07";
constexpr const char* kAttributes = "\x1b[c";
// As they are asked of the test's terminal, TERM=xterm-256color.
const std::string kQuestions = std::string(kSynchronizedOutput) + kPenReadBack + kAttributes;
constexpr const char* kBegin = "\x1b[?2026h";
constexpr const char* kEnd = "\x1b[?2026l";
constexpr int kKeysRow = 9;

std::string Directory() {
  return std::filesystem::path(CONSOLE_PROBE_PATH).parent_path().string();
}

TEST(TerminalAnswersTest, AnAnswerThatTheTerminalSynchronizesTurnsTheFramesInto2026Frames) {
  struct Case {
    const char* what;
    std::string answer;  // typed by "the terminal" once it has been asked
    bool synchronized;
  };
  const Case cases[] = {
      {"mode 2026 reset, the terminal has it", "\x1b[?2026;2$y\x1b[?62;22c", true},
      {"mode 2026 set", "\x1b[?2026;1$y\x1b[?62;22c", true},
      {"mode 2026 unknown", "\x1b[?2026;0$y\x1b[?62;22c", false},
      {"no DECRQM, only the attributes", "\x1b[?1;2c", false},
  };
  for (const Case& c : cases) {
    PtyProgram probe(CONSOLE_PROBE_PATH, Directory());
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForOutput(kQuestions)) << c.what << ": asked at once";
    ASSERT_TRUE(probe.WaitForOutput("KEYS:")) << c.what << ": the page waits for nothing";
    EXPECT_EQ(probe.Output().find(kBegin), std::string::npos) << c.what << ": not before";
    probe.Type(c.answer);
    const std::size_t before = probe.Output().size();
    probe.Type("a");
    while (probe.Output().find("61", before) == std::string::npos) {
      ASSERT_TRUE(probe.WaitForMoreOutput()) << c.what << ": the key's frame";
    }
    const std::string frame = probe.Output().substr(before);
    EXPECT_EQ(frame.find(kBegin) != std::string::npos, c.synchronized) << c.what;
    EXPECT_EQ(frame.find(kEnd) != std::string::npos, c.synchronized) << c.what;
    EXPECT_EQ(frame.find("00 "), std::string::npos) << c.what << ": no key of the answer";
    probe.Type("q");
    EXPECT_EQ(probe.WaitForExit(), 0) << c.what;
  }
}

TEST(TerminalAnswersTest, TheColoursAreAskedAboutWhereTheEnvironmentLeavesThemOpen) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string questions;
  };
  const std::string kWithoutColour = std::string(kSynchronizedOutput) + kAttributes;
  const Case cases[] = {
      {"TERM=xterm-256color", {}, kQuestions},
      {"xterm over ssh", {{"TERM", "xterm"}}, kQuestions},
      {"urxvt",
       {{"TERM", "rxvt-unicode-256color"}, {"COLORTERM", "rxvt-xpm"}},
       std::string(kSynchronizedOutput) + kPenReadBack + kRxvtVersion + kAttributes},
      {"the setting overrides", {{"HAIRYLARK_COLOUR", "256"}}, kWithoutColour},
      {"a sure sign", {{"COLORTERM", "truecolor"}}, kWithoutColour},
      {"no colours", {{"NO_COLOR", "1"}}, kWithoutColour},
      {"GNU screen", {{"STY", "1234.pts-0.host"}}, kWithoutColour},
      {"the Linux console", {{"TERM", "linux"}}, kWithoutColour},
  };
  for (const Case& c : cases) {
    PtyProgram probe(CONSOLE_PROBE_PATH, Directory(), c.environment);
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForOutput("KEYS:")) << c.what;
    EXPECT_EQ(probe.Output().substr(0, c.questions.size()), c.questions)
        << c.what << ": asked first, in one go";
    const std::string rest = probe.Output().substr(c.questions.size());
    EXPECT_EQ(rest.find("\x1bP"), std::string::npos) << c.what << ": asked once";
    EXPECT_EQ(rest.find("\x1b]"), std::string::npos) << c.what << ": asked once";
    probe.Type("q");
    EXPECT_EQ(probe.WaitForExit(), 0) << c.what;
  }
}

// The questions are bytes for a terminal: a dumb one, which could only show
// them, and output that goes to a file get none of them, whatever TERM the
// keyboard's terminal has.
TEST(TerminalAnswersTest, NothingIsAskedOfADumbTerminalNorInRedirectedOutput) {
  PtyProgram dumb(CONSOLE_PROBE_PATH, Directory(), {{"TERM", "dumb"}});
  ASSERT_TRUE(dumb.Started());
  ASSERT_TRUE(dumb.WaitForOutput("KEYS:"));
  dumb.Type("q");
  EXPECT_EQ(dumb.WaitForExit(), 0);
  EXPECT_EQ(dumb.Output().find('\x1b'), std::string::npos) << "TERM=dumb: " << dumb.Output();

  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const TempDirectory folder("redirected");
  const std::string file = folder.File("output");
  TmuxSession session("env -u HAIRYLARK_COLOUR -u HAIRYLARK_COLOR -u NO_COLOR -u COLORTERM " +
                      ShellQuote(CONSOLE_PROBE_PATH) + " > " + ShellQuote(file));
  ASSERT_TRUE(session.WaitUntil([&file](const std::string&) {
    return ReadTextFile(file).find("KEYS:") != std::string::npos;
  }));
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  const std::string output = ReadTextFile(file);
  EXPECT_NE(output.find("ENDING normal"), std::string::npos);
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "output to a file: " << output;
}

// The colour 0xRRGGBB that each of the fixture's letters A-P (colours 0-15,
// row 3) shows on a terminal that was sent the output.
std::vector<std::optional<std::uint32_t>> LetterColours(const std::string& output) {
  FakeTerminal terminal(25, 80);
  terminal.Feed(output);
  std::vector<std::optional<std::uint32_t>> colours;
  colours.reserve(16);
  for (int colour = 0; colour < 16; ++colour) {
    colours.push_back(SgrColourRgb(terminal.At(3, colour + 1).pen.Shown().foreground));
  }
  return colours;
}

// The first page goes out in the colours of the environment's table, and
// once the terminal has answered that it has 24-bit colour everything is
// drawn anew in it; an answer of anything else changes nothing.
TEST(TerminalAnswersTest, ATerminalThatAnswers24BitColourGetsItOnceItHasAnswered) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string answer;  // typed by "the terminal" once the first page is out
    bool true_colour;
    const char* brown_before = "38;5;130";  // as the environment's table has it
  };
  const Case cases[] = {
      {"xterm 379 reads the pen back",
       {{"TERM", "xterm"}},
       "\x1b[?2026;0$y\x1bP1$r0;38:2::170:85:0m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       true,
       "33"},
      {"the pen read back with semicolons",
       {},
       "\x1b[?2026;0$y\x1bP1$r0;38;2;170;85;0m\x1b\\\x1b[?62;22c",
       true},
      {"urxvt 9.30 gives its version",
       {{"TERM", "rxvt-unicode-256color"}, {"COLORTERM", "rxvt-xpm"}},
       "\x1b[?2026;0$y\x1b]702;rxvt-unicode;urxvt;9;3\x07\x1b[?1;2c",
       true},
      {"urxvt 9.22",
       {{"TERM", "rxvt-unicode-256color"}},
       "\x1b[?2026;0$y\x1b]702;rxvt-unicode;urxvt;9;2\x07\x1b[?1;2c",
       false},
      {"the nearest of 256 colours read back",
       {},
       "\x1b[?2026;0$y\x1bP1$r0;38:5:130m\x1b\\\x1b[?62;22c",
       false},
      {"a pen not understood", {}, "\x1bP0$r\x1b\\\x1b[?62;22c", false},
      {"the attributes alone (st, tmux)", {}, "\x1b[?1;2c", false},
  };
  for (const Case& c : cases) {
    PtyProgram probe(CONSOLE_PROBE_PATH, Directory(), c.environment);
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForOutput("KEYS:")) << c.what << ": the page waits for nothing";
    FakeTerminal first_page(25, 80);
    first_page.Feed(probe.Output());
    EXPECT_EQ(first_page.At(3, 7).pen.Shown().foreground, c.brown_before)
        << c.what << ": brown in the colours of the environment's table";
    const std::vector<std::optional<std::uint32_t>> before = LetterColours(probe.Output());
    const std::size_t answered_at = probe.Output().size();
    probe.Type(c.answer);
    probe.Type("a");
    while (probe.Output().find("61", answered_at) == std::string::npos) {
      ASSERT_TRUE(probe.WaitForMoreOutput()) << c.what << ": the key's frame";
    }
    const std::string after = probe.Output().substr(answered_at);
    EXPECT_EQ(after.find("00 "), std::string::npos) << c.what << ": no key of the answer";
    EXPECT_EQ(after.find("GLYPHS:") != std::string::npos, c.true_colour)
        << c.what << ": the page drawn anew, or not at all";
    const std::vector<std::optional<std::uint32_t>> colours = LetterColours(probe.Output());
    for (int colour = 0; colour < 16; ++colour) {
      const bool exact = colours[colour] == kPcColoursHex[colour];
      EXPECT_TRUE(exact || !c.true_colour) << c.what << ": colour " << colour << " exact";
    }
    if (!c.true_colour) {
      EXPECT_EQ(colours, before) << c.what << ": the colours as they were";
    }
    probe.Type("q");
    EXPECT_EQ(probe.WaitForExit(), 0) << c.what;
  }
}

// A terminal that answers nothing: nothing waits at the start, and the end
// waits half a second after asking at most.
TEST(TerminalAnswersTest, ATerminalThatAnswersNothingDelaysNeitherTheStartNorTheEnd) {
  PtyProgram probe(CONSOLE_PROBE_PATH, Directory());
  ASSERT_TRUE(probe.Started());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(probe.WaitForOutput("KEYS:"));
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
  EXPECT_EQ(probe.Output().find(kBegin), std::string::npos);
}

TEST(TerminalAnswersTest, AnswersTypedIntoTmuxNeverBecomeKeys) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  TmuxSession session(ShellQuote(CONSOLE_PROBE_PATH));
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  session.Type("\x1b[?2026;2$y");
  session.Type("\x1b[?62;22;52c");
  session.Type("a");
  ASSERT_TRUE(session.WaitForRow(kKeysRow, "61")) << session.Row(kKeysRow);
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(RowOf(session.CaptureWithHistory(1), kKeysRow), "61 71")
      << "tmux's own answers at the start neither";
}

// Inside tmux the answers are tmux's own: tmux reads no pen back and
// answers the device attributes at once. The colours stay as TERM says
// (tmux-256color: 256), neither the start nor the end waits, and a 24-bit
// answer typed later is neither a key nor an answer.
TEST(TerminalAnswersTest, InTmuxTheAnswerIsTmuxsOwnAndNothingWaitsForIt) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const auto start = std::chrono::steady_clock::now();
  TmuxSession session("env -u HAIRYLARK_COLOUR -u HAIRYLARK_COLOR -u NO_COLOR -u COLORTERM " +
                      ShellQuote(CONSOLE_PROBE_PATH));
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
  const auto brown = [&session] {
    const std::optional<SgrPen> pen = PenAt(session.Capture(/*with_escapes=*/true), 3, 7);
    return pen ? SgrColourRgb(pen->foreground) : std::nullopt;
  };
  EXPECT_EQ(brown(), 0xAF5F00U) << "the 256 colours of TERM=tmux-256color";

  session.Type("\x1bP1$r0;38:2::170:85:0m\x1b\\");
  session.Type("\x1b]702;rxvt-unicode;urxvt;9;3\x07");
  session.Type("a");
  ASSERT_TRUE(session.WaitForRow(kKeysRow, "61")) << session.Row(kKeysRow);
  EXPECT_EQ(brown(), 0xAF5F00U) << "typed after tmux answered: no answer";
  const auto ending = std::chrono::steady_clock::now();
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - ending, milliseconds(2000));
  EXPECT_EQ(RowOf(session.CaptureWithHistory(1), kKeysRow), "61 71")
      << "neither the typed answers nor tmux's own became keys";
}

}  // namespace
}  // namespace hairylark::testing
