// Signals while the real programs run in a real terminal: a new size in a
// key wait and in the middle of the logo slide, Ctrl-Z and a resume, and
// SIGTERM and SIGHUP at every kind of wait the programs have. After each,
// the page is whole, or the terminal has been given back, the tune has
// stopped and its WAV file is complete.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/show/title_page_rows.h"
#include "tests/tune/wav_analysis.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

class ProgramSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

// The rows of a screen cut to a smaller terminal's size.
std::vector<std::string> Fitted(const std::string& screen, int width, int height) {
  std::vector<std::string> rows = RowsOf(screen, height);
  for (std::string& row : rows) {
    std::size_t bytes = 0;
    for (int column = 0; column < width && bytes < row.size(); ++column) {
      ++bytes;
      while (bytes < row.size() && (static_cast<unsigned char>(row[bytes]) & 0xC0) == 0x80) {
        ++bytes;
      }
    }
    row.resize(bytes);
    while (!row.empty() && row.back() == ' ') {
      row.pop_back();
    }
  }
  return rows;
}

// The rows of the title page that are finished once the panels are drawn
// and before the caption and the cascade begin: the logo and the
// computer's panel, rows 1-10 and 13.
bool LogoAndComputerAreWhole(const std::string& screen) {
  const std::vector<std::string> wanted = TitlePageRows(TitlePageFixturePath());
  const std::vector<std::string> shown = RowsOf(screen, 13);
  for (int row = 1; row <= 13; ++row) {
    if (row != 11 && row != 12 && shown[row - 1] != wanted[row - 1]) {
      return false;
    }
  }
  return true;
}

TEST_F(ProgramSignalsTest, ANewSizeRedrawsTheWholePageAtAKeyWaitAndInTheLogoSlide) {
  TmuxSession::Options options = ShowOptions();
  options.environment["HAIRYLARK_PACE"] = "pc";  // the slide takes its three seconds
  TmuxSession session(ShellQuote(HAIRYLAR_PATH), options);

  // At the first page's key wait: what fits, then all of it again.
  ASSERT_TRUE(session.WaitForText(kShowFirstPageEnd));
  const std::string page = session.Capture();
  session.Resize(60, 20);
  EXPECT_TRUE(session.WaitUntil([&](const std::string& screen) {
    return RowsOf(screen, 20) == Fitted(page, 60, 20);
  })) << session.Capture();
  session.Resize(80, 25);
  EXPECT_TRUE(session.WaitUntil([&](const std::string& screen) {
    return RowsOf(screen, 25) == RowsOf(page, 25);
  })) << session.Capture();

  // In the middle of the slide, smaller and back: no letter lost.
  ASSERT_TRUE(TypeThroughTheShowsPages(session));
  ASSERT_TRUE(session.WaitForText(kShowLogoBlock));
  session.Resize(70, 22);
  session.Resize(80, 25);
  EXPECT_EQ(session.Capture().find(kShowMotto), std::string::npos) << "still sliding";
  ASSERT_TRUE(session.WaitForText(kShowMotto, milliseconds(10000)));
  EXPECT_TRUE(session.WaitUntil(LogoAndComputerAreWhole)) << session.Capture();

  kill(session.ProgramPid(), SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

// Ctrl-Z, then checks that the terminal is the shell's while the program
// is stopped, scribbles on it, resumes the program and waits until `whole`
// holds of the screen.
void SuspendAndResume(TmuxSession& session, int pid, const std::string& what,
                      const std::function<bool(const std::string&)>& whole) {
  const std::string raw_modes = session.TerminalModesNow();
  EXPECT_NE(raw_modes, session.TerminalModesBefore()) << what;
  session.Press("C-z");
  ASSERT_TRUE(WaitForProcessState(pid, 'T')) << what << ": stopped";
  EXPECT_EQ(session.TerminalModesNow(), session.TerminalModesBefore()) << what;
  EXPECT_TRUE(session.CursorNow().visible) << what;

  const int tty = open(session.PaneTty().c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(tty, 0);
  const std::string scribble = "\x1b[2J\x1b[HSCRIBBLE";
  ASSERT_EQ(write(tty, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
  close(tty);
  ASSERT_TRUE(session.WaitForText("SCRIBBLE")) << what;

  kill(pid, SIGCONT);
  EXPECT_TRUE(session.WaitUntil(whole, milliseconds(10000))) << what << ":\n" << session.Capture();
  EXPECT_EQ(session.TerminalModesNow(), raw_modes) << what;
  EXPECT_FALSE(session.CursorNow().visible) << what;
}

TEST_F(ProgramSignalsTest, CtrlZSuspendsTheShowAtAKeyWaitAndInTheSlideAndAResumeRedraws) {
  TmuxSession::Options options = ShowOptions();
  options.environment["HAIRYLARK_PACE"] = "pc";
  TmuxSession session(ShellQuote(OWN_GROUP_PATH) + " " + ShellQuote(HAIRYLAR_PATH), options);
  ASSERT_TRUE(session.WaitForText(kShowFirstPageEnd));
  const int pid = FirstChildOf(session.ProgramPid());
  ASSERT_GT(pid, 0);

  const std::string page = session.Capture();
  SuspendAndResume(session, pid, "at a key wait",
                   [&](const std::string& screen) { return screen == page; });
  session.Type(" ");
  ASSERT_TRUE(session.WaitForText(kShowPageTexts[1])) << "the keys still come";

  for (int next = 1; next < 4; ++next) {
    ASSERT_TRUE(session.WaitForText(kShowPageTexts[next]));
    session.Type(" ");
  }
  ASSERT_TRUE(session.WaitForText(kShowLogoBlock));
  EXPECT_EQ(session.Capture().find(kShowMotto), std::string::npos) << "still sliding";
  SuspendAndResume(session, pid, "in the slide", LogoAndComputerAreWhole);

  kill(pid, SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

TEST_F(ProgramSignalsTest, CtrlZSuspendsTheBoardBetweenTheColumnAndTheRowKey) {
  TmuxSession session(ShellQuote(OWN_GROUP_PATH) + " " + ShellQuote(FLIPSIE_PATH), BoardOptions());
  ASSERT_TRUE(session.WaitForText(kBoardTitle));
  const int pid = FirstChildOf(session.ProgramPid());
  ASSERT_GT(pid, 0);
  session.Type("x");
  ASSERT_TRUE(session.WaitForText(kBoardHeading));
  session.Type("C");
  ASSERT_TRUE(
      session.WaitUntil([&](const std::string&) { return session.Row(7).rfind("C ", 0) == 0; }));
  const std::string board = session.Capture();
  SuspendAndResume(session, pid, "at the row wait",
                   [&](const std::string& screen) { return screen == board; });
  session.Type("4");
  EXPECT_TRUE(
      session.WaitUntil([&](const std::string&) { return session.Row(7).rfind("C4", 0) == 0; }));
  EXPECT_NE(session.Row(11).find("☺"), std::string::npos) << "the piece at row 11";
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

// Where the program stands when the signal comes, and how it gets there:
// each step types keys (or presses tmux keys), then waits until the text
// shows (or is gone).
struct Step {
  std::string type;
  std::string press;
  std::string shows;
  std::string not_yet;  // checked once `shows` has come
};

enum class Program { kShow, kBoard, kBoardWithoutPicture };

struct WaitCase {
  const char* name;
  Program program;
  bool paced;
  std::vector<Step> steps;
  int signal_number;
  bool tune_begun;  // the tune has begun, so its WAV file holds sounds
};

// Names the case in the test list.
void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<Step> ToTheTitlePage(const std::string& shows, const std::string& not_yet) {
  std::vector<Step> steps;
  for (int page = 0; page < 4; ++page) {
    steps.push_back(Step{page == 0 ? "" : " ", "", kShowPageTexts[page], ""});
  }
  steps.push_back(Step{" ", "", shows, not_yet});
  return steps;
}

const WaitCase kWaitCases[] = {
    {"ShowFirstPageKeyWait",
     Program::kShow,
     false,
     {{"", "", kShowPageTexts[0], ""}},
     SIGTERM,
     false},
    {"ShowThirdPageKeyWait",
     Program::kShow,
     false,
     {{"", "", kShowPageTexts[0], ""},
      {" ", "", kShowPageTexts[1], ""},
      {" ", "", kShowPageTexts[2], ""}},
     SIGHUP,
     false},
    {"ShowLogoSlidesPacedOutput", Program::kShow, true, ToTheTitlePage(kShowLogoBlock, kShowMotto),
     SIGTERM, false},
    {"ShowPlayTunesWait", Program::kShow, false, ToTheTitlePage(kShowMotto, kShowCaption), SIGHUP,
     true},
    {"ShowCaptionPause", Program::kShow, false, ToTheTitlePage(kShowCaption, ""), SIGTERM, true},
    {"ShowClosingPromptAfterABreak",
     Program::kShow,
     false,
     {{"", "", kShowPageTexts[0], ""}, {"", "C-c", "", ""}, {" ", "", kClosingPrompt, ""}},
     SIGHUP,
     false},
    {"BoardTitleKeyWait", Program::kBoard, false, {{"", "", kBoardTitle, ""}}, SIGHUP, false},
    {"BoardColumnKeyWait",
     Program::kBoard,
     false,
     {{"", "", kBoardTitle, ""}, {"x", "", kBoardHeading, ""}},
     SIGTERM,
     false},
    {"BoardRowKeyWait",
     Program::kBoard,
     false,
     {{"", "", kBoardTitle, ""}, {"x", "", kBoardHeading, ""}, {"L", "", "\nL ", ""}},
     SIGHUP,
     false},
    {"BoardClosingPromptAfterAFailedLoad",
     Program::kBoardWithoutPicture,
     false,
     {{"", "", kBoardTitle, ""}, {"x", "", kClosingPrompt, ""}},
     SIGTERM,
     false},
};

class TerminationTest : public ProgramSignalsTest,
                        public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TerminationTest, GivesTheTerminalBackSilencesTheTuneAndCompletesItsFile) {
  const WaitCase& c = GetParam();
  const TempDirectory folder(std::string("termination-") + c.name);
  const std::string wav = folder.File("tune.wav");
  TmuxSession::Options options = c.program == Program::kShow ? ShowOptions() : BoardOptions();
  if (c.program == Program::kBoardWithoutPicture) {
    options.working_directory = folder.path().string();
  }
  options.environment["HAIRYLARK_AUDIO"] = "wav:" + wav;
  if (c.paced) {
    options.environment["HAIRYLARK_PACE"] = "pc";
  }
  TmuxSession session(c.program == Program::kShow ? ShowThenMark() : BoardThenMark(), options);
  for (const Step& step : c.steps) {
    session.Type(step.type);
    if (!step.press.empty()) {
      session.Press(step.press);
    }
    if (!step.shows.empty()) {
      ASSERT_TRUE(session.WaitForText(step.shows, milliseconds(10000))) << session.Capture();
    }
    if (!step.not_yet.empty()) {
      ASSERT_EQ(session.Capture().find(step.not_yet), std::string::npos) << session.Capture();
    }
  }
  if (c.tune_begun) {
    // Long enough for the first tone's pitch to be measured.
    ASSERT_TRUE(test::WaitForFirstTone(wav, milliseconds(10000))) << "the tune's first note";
    const Step& last = c.steps.back();
    if (!last.not_yet.empty()) {
      ASSERT_EQ(session.Capture().find(last.not_yet), std::string::npos)
          << "still in the wait: " << session.Capture();
    }
  }
  const int pid = FirstChildOf(session.ProgramPid());  // the program, in the marking shell
  ASSERT_GT(pid, 0);
  kill(pid, c.signal_number);
  EXPECT_EQ(session.WaitForExit(), 128 + c.signal_number);
  ExpectTerminalGivenBack(session, c.name);

  const test::WavContents contents = test::ReadWav(wav);
  ASSERT_EQ(contents.problem, "") << "a complete WAV file";
  const std::vector<test::MeasuredTone> tones = test::FindTones(contents.samples);
  if (!c.tune_begun) {
    EXPECT_TRUE(tones.empty());
    return;
  }
  ASSERT_FALSE(tones.empty());
  EXPECT_NEAR(tones.front().frequency_hz, 392, 0.5) << "the tune's first note";
  constexpr int kShowTuneTicks = 9105;
  EXPECT_LT(contents.samples.size(), static_cast<std::size_t>(test::SampleOfTick(kShowTuneTicks)))
      << "cut short by the signal";
  EXPECT_LT(std::abs(contents.samples.back()), 600) << "ramped down to silence";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfWait, TerminationTest, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hairylark::testing
