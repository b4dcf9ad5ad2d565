// What the console asks the terminal at start (synchronized output, then
// the device attributes that every terminal answers), and what becomes of
// the answers: they turn synchronized output on where the terminal has it,
// never become keys, and none is left for the shell.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/pty_program.h"
#include "tests/e2e/tmux_session.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

constexpr const char* kQuestions = "\x1b[?2026$p\x1b[c";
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

}  // namespace
}  // namespace hairylark::testing
