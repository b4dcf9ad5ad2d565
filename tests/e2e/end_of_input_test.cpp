// The end of standard input at every key wait of both programs: keys from a
// pipe that ends, with the screen on a real terminal, and a terminal whose
// input ends (its other side closed). Every such end has exit status 0 and
// leaves the terminal as it was.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "tests/e2e/programs.h"
#include "tests/e2e/pty_program.h"
#include "tests/e2e/tmux_session.h"
#include "tests/show/title_page_rows.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

struct PipeCase {
  const char* name;
  bool show;  // else the board
  const char* keys;
  const char* shows;  // on the screen when the input ends
};

// Names the case in the test list.
void PrintTo(const PipeCase& c, std::ostream* out) {
  *out << c.name;
}

const PipeCase kPipeCases[] = {
    {"ShowFirstPage", true, "", kShowPageTexts[0]},
    {"ShowSecondPage", true, "a", kShowPageTexts[1]},
    {"ShowThirdPage", true, "ab", kShowPageTexts[2]},
    {"ShowFourthPage", true, "abc", kShowPageTexts[3]},
    {"ShowFinalKeyWait", true, "abcd", kShowCaption},
    {"BoardTitlePage", false, "", kBoardTitle},
    {"BoardColumnKeyWait", false, "x", kBoardHeading},
    {"BoardRowKeyWait", false, "xC", "\nC "},
};

class PipeEndTest : public ::testing::TestWithParam<PipeCase> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

TEST_P(PipeEndTest, EndsWithStatus0AndTheTerminalAsItWas) {
  const PipeCase& c = GetParam();
  const std::string keys = "printf %s " + ShellQuote(c.keys) + " | ";
  TmuxSession session(c.show ? ShowThenMark(keys) : BoardThenMark(keys),
                      c.show ? ShowOptions() : BoardOptions());
  // The show's last wait comes after the tune's five seconds and the
  // caption's and the cascade's nine.
  EXPECT_EQ(session.WaitForExit(milliseconds(40000)), 0) << c.name;
  // The page stays, scrolled up a line so that the shell's mark comes below it.
  const std::string page = session.CaptureWithHistory(1);
  EXPECT_NE(page.find(c.shows), std::string::npos) << page;
  if (std::string(c.name) == "ShowFinalKeyWait") {
    const std::vector<std::string> wanted = TitlePageRows(TitlePageFixturePath());
    const std::vector<std::string> shown = RowsOf(page, 25);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(shown[row - 1], wanted[row - 1]) << "row " << row;
    }
  }
  ExpectTerminalGivenBack(session, c.name);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, PipeEndTest, ::testing::ValuesIn(kPipeCases),
                         [](const ::testing::TestParamInfo<PipeCase>& info) {
                           return std::string(info.param.name);
                         });

struct TerminalCase {
  const char* name;
  bool show;
  bool with_picture;
  const char* first_shows;  // in the output before the keys are typed
  const char* keys;         // each typed once the output before it has come
};

// Names the case in the test list.
void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.name;
}

const TerminalCase kTerminalCases[] = {
    {"ShowFirstPage", true, true, "CONCEPT", ""},
    {"ShowSecondPage", true, true, "CONCEPT", "a"},
    {"BoardTitlePage", false, true, "Flipsie", ""},
    {"BoardColumnKeyWait", false, true, "Flipsie", "x"},
    {"BoardRowKeyWait", false, true, "Flipsie", "xC"},
    {"BoardClosingPrompt", false, false, "Flipsie", "x"},
};

class TerminalInputEndTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalInputEndTest, EndsWithStatus0) {
  const TerminalCase& c = GetParam();
  const TempDirectory empty(std::string("input-end-") + c.name);
  const std::string directory = c.with_picture
                                    ? std::filesystem::path(FLIPSIE_PATH).parent_path().string()
                                    : empty.path().string();
  PtyProgram program(c.show ? HAIRYLAR_PATH : FLIPSIE_PATH, directory);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForOutput(c.first_shows));
  for (const char* key = c.keys; *key != '\0'; ++key) {
    program.Type(std::string(1, *key));
    ASSERT_TRUE(program.WaitForMoreOutput()) << "key " << *key;
  }
  if (!c.with_picture) {
    ASSERT_TRUE(program.WaitForOutput("return to system"));
  }
  program.CloseTerminal();
  EXPECT_EQ(program.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, TerminalInputEndTest, ::testing::ValuesIn(kTerminalCases),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hairylark::testing
