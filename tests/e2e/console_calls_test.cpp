// The console's calls for programs brought over from the PC, in a real
// program (calls_probe.cpp): in a real terminal read back through tmux, and
// with standard input and output redirected. A key poll with and without a
// key, the keys without a character as 0x00 and the PC's scan code, text
// without a line end across the line end and on row 25, a line of input
// with its editing and limit, tones in the WAV file to the sample, the
// random numbers of each run, and a help that names no manual page where
// the program has none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hairylark/command_line.h"
#include "tests/e2e/tmux_session.h"
#include "tests/tune/wav_analysis.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

std::string Probe(const std::string& arguments) {
  return ShellQuote(CALLS_PROBE_PATH) + " " + arguments;
}

TmuxSession::Options Silent() {
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_AUDIO", "off"}};
  return options;
}

class ConsoleCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

// The number after "EMPTY POLLS " on the probe's row 2; -1 before it shows.
int EmptyPolls(TmuxSession& session) {
  const std::string row = session.Row(2);
  const std::string label = "EMPTY POLLS ";
  return row.rfind(label, 0) == 0 ? std::stoi(row.substr(label.size())) : -1;
}

TEST_F(ConsoleCallsTest, APollComesBackAtOnceWithoutAKeyAndWithTheKeysThatWait) {
  TmuxSession session(Probe("poll"), Silent());
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) { return EmptyPolls(session) >= 10; }))
      << session.Capture();
  EXPECT_EQ(session.Row(3), "KEYS") << "no key yet";
  session.Type("a");
  session.Press("Up");
  ASSERT_TRUE(session.WaitForRow(3, "KEYS 61 00 48")) << session.Capture();
  const int polls = EmptyPolls(session);
  EXPECT_TRUE(session.WaitUntil([&](const std::string&) {
    return EmptyPolls(session) > polls + 5;
  })) << "the polls go on once the keys are read";
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

TEST_F(ConsoleCallsTest, KeysWithoutACharacterAreZeroAndThePcsScanCode) {
  // tmux's names of the keys, and the PC's scan code of each from its
  // keyboard documentation.
  struct Case {
    const char* key;
    const char* codes;
  };
  const Case cases[] = {
      {"Up", "00 48"},     {"Down", "00 50"}, {"Left", "00 4B"},   {"Right", "00 4D"},
      {"Home", "00 47"},   {"End", "00 4F"},  {"PPage", "00 49"},  {"NPage", "00 51"},
      {"IC", "00 52"},     {"DC", "00 53"},   {"F1", "00 3B"},     {"F2", "00 3C"},
      {"F3", "00 3D"},     {"F4", "00 3E"},   {"F5", "00 3F"},     {"F6", "00 40"},
      {"F7", "00 41"},     {"F8", "00 42"},   {"F9", "00 43"},     {"F10", "00 44"},
      {"F11", "00 85"},    {"F12", "00 86"},  {"C-Left", "00 73"}, {"C-Right", "00 74"},
      {"C-Home", "00 77"}, {"S-F1", "00 54"}, {"C-F10", "00 67"},  {"M-F4", "00 6B"},
      {"M-Up", "00 98"},   {"M-x", "00 2D"},  {"BTab", "00 0F"},   {"a", "61"},
      {"Enter", "0D"},     {"BSpace", "08"},
  };
  TmuxSession session(Probe("keys"), Silent());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  // The probe shows the codes of the keys so far, the last 78 characters.
  std::string codes;
  for (const Case& c : cases) {
    session.Press(c.key);
    codes += std::string(c.codes) + " ";
    const std::string shown = codes.substr(codes.size() > 78 ? codes.size() - 78 : 0);
    EXPECT_TRUE(session.WaitForRow(3, shown.substr(0, shown.size() - 1)))
        << c.key << ": " << session.Row(3);
  }
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(ConsoleCallsTest, TextWithoutALineEndWrapsAtColumn80AndScrollsRow25OnlyPastIt) {
  TmuxSession session(Probe("text"), Silent());
  ASSERT_TRUE(session.WaitForText("SCORE 7")) << session.Capture();
  EXPECT_EQ(session.Row(1), "TEXT:");
  EXPECT_EQ(session.Row(4), std::string(78, '.') + "AB");
  EXPECT_EQ(session.Row(5), "CDE") << "the rest on the next row, E right after it";
  EXPECT_EQ(session.Row(25), "SCORE 7" + std::string(68, ' ') + "TIME5");
  session.Type("x");
  ASSERT_TRUE(session.WaitForRow(25, "!")) << session.Capture();
  EXPECT_EQ(session.Row(1), "second row") << "the window scrolled up a row";
  EXPECT_EQ(session.Row(4), "CDE");
  EXPECT_EQ(session.Row(24), "SCORE 7" + std::string(68, ' ') + "TIME5");
  session.Type("x");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(ConsoleCallsTest, ALineTypedWithEchoBackspaceAndItsLimitTheCursorShownMeanwhile) {
  TmuxSession session(Probe("input 4"), Silent());
  ASSERT_TRUE(session.WaitForText("NAME?"));
  TmuxSession::Cursor cursor = session.CursorNow();
  EXPECT_TRUE(cursor.visible) << "the cursor shows while the line is typed";
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 7);
  session.Type("ANX");
  ASSERT_TRUE(session.WaitForRow(5, "NAME? ANX"));
  session.Press("BSpace");
  ASSERT_TRUE(session.WaitForRow(5, "NAME? AN"));
  session.Type("NNNN");  // one more than the limit of 4
  ASSERT_TRUE(session.WaitForRow(5, "NAME? ANNN"));
  cursor = session.CursorNow();
  EXPECT_EQ(cursor.column, 11);
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForRow(7, "GOT [ANNN]")) << session.Capture();
  EXPECT_FALSE(session.CursorNow().visible) << "hidden again, as it was";
  session.Type("x");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(ConsoleCallsTest, ALineFromARedirectedInputIsEchoedOnTheTerminal) {
  TmuxSession session("printf 'ANX\\bN\\r' | " + Probe("input 8"), Silent());
  EXPECT_EQ(session.WaitForExit(), 0) << "the end of the input ends the key wait after it";
  // The page as it ended: the line below it scrolled it up a row.
  const std::vector<std::string> rows = RowsOf(session.Capture(), 25);
  EXPECT_EQ(rows[3], "NAME? ANN");
  EXPECT_EQ(rows[5], "GOT [ANN]");
}

TEST(ConsoleCallsRedirectedTest, ALineIsReadToItsLineEndWithItsEditingAndLimit) {
  struct Case {
    const char* name;
    std::string input;
    std::string arguments;
    std::string output;
  };
  const std::string prompt = "INPUT:\r\nNAME? ";
  const Case cases[] = {
      {"Backspace and the limit", "ANX\\bNNNNN\\r", "input 4", prompt + "GOT [ANNN]\r\n"},
      {"a line end of LF", "BOB\\nx", "input 8", prompt + "GOT [BOB]\r\n"},
      {"the end of the input ends the line", "AB", "input 8", prompt + "GOT [AB]\r\n"},
      {"nothing before the end of the input ends the program", "", "input 8", prompt},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string output =
        RunCommand("printf '" + c.input + "' | HAIRYLARK_AUDIO=off " + Probe(c.arguments), &status);
    EXPECT_EQ(output, c.output) << c.name;
    EXPECT_EQ(status, 0) << c.name;
  }
}

TEST(ConsoleCallsRedirectedTest, TonesInTheWavFileToTheSample) {
  const TempDirectory folder("console-calls");
  const std::string wav = folder.File("sound.wav");
  int status = -1;
  const std::string output = RunCommand(
      "HAIRYLARK_AUDIO=" + ShellQuote("wav:" + wav) + " " + Probe("sound") + " </dev/null",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "SOUND:\r\nSOUNDED\r\n");
  const test::WavContents contents = test::ReadWav(wav);
  ASSERT_EQ(contents.problem, "");
  const std::vector<test::MeasuredTone> tones = test::FindTones(contents.samples);
  ASSERT_EQ(tones.size(), 2U);
  // 0.25 s is 145.6 ticks of 2048/1193182 s: 146; the rest of a sixteenth
  // at the tempo of 120 is 50 units, 75 ticks; 0.125 s is 72.8 ticks: 73.
  EXPECT_EQ(tones[0].start_sample, 0);
  EXPECT_EQ(tones[0].length_samples, test::SampleOfTick(146));
  EXPECT_NEAR(tones[0].frequency_hz, 440, 0.5);
  EXPECT_EQ(tones[1].start_sample, test::SampleOfTick(146 + 75));
  EXPECT_EQ(tones[1].length_samples,
            test::SampleOfTick(146 + 75 + 73) - test::SampleOfTick(146 + 75));
  EXPECT_NEAR(tones[1].frequency_hz, 880, 0.5);
}

TEST_F(ConsoleCallsTest, RandomNumbersAreTheSameOnEveryRunUnlessSeededAndForTheSameSeed) {
  // Rows 2-6 of the probe: five numbers.
  const auto numbers = [](const std::string& arguments) {
    TmuxSession session(Probe(arguments), Silent());
    std::vector<std::string> rows;
    if (!session.WaitUntil([&](const std::string&) { return !session.Row(6).empty(); })) {
      ADD_FAILURE() << arguments << ": " << session.Capture();
      return rows;
    }
    for (int row = 2; row <= 6; ++row) {
      rows.push_back(session.Row(row));
      const double number = std::stod(rows.back());
      EXPECT_GE(number, 0.0) << arguments;
      EXPECT_LT(number, 1.0) << arguments;
    }
    session.Type("x");
    EXPECT_EQ(session.WaitForExit(), 0) << arguments;
    return rows;
  };
  const std::vector<std::string> unseeded = numbers("random");
  ASSERT_EQ(unseeded.size(), 5U);
  EXPECT_EQ(numbers("random"), unseeded);
  const std::vector<std::string> seeded = numbers("random 7");
  EXPECT_EQ(numbers("random 7"), seeded);
  EXPECT_NE(seeded, unseeded);
  EXPECT_NE(numbers("random 8"), seeded);
}

// SEEDS, the library's example game, played in a real terminal.
TEST_F(ConsoleCallsTest, SeedsPlaysInTheTerminal) {
  TmuxSession session(ShellQuote(SEEDS_PATH), Silent());
  ASSERT_TRUE(session.WaitForText("SCORE 000")) << session.Capture();
  const std::string lark = "\u263B";  // ☻, CP437's 0x02
  EXPECT_NE(session.Row(12).find(lark), std::string::npos) << "the lark starts in the middle";
  session.Press("Up");
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
    return session.Row(11).find(lark) != std::string::npos;
  })) << session.Capture();
  EXPECT_EQ(session.Row(12).find(lark), std::string::npos);
  session.Press("Escape");
  ASSERT_TRUE(session.WaitForText("Your name:")) << session.Capture();
  session.Type("ANN");
  session.Press("Enter");
  ASSERT_TRUE(session.WaitForText("1. ANN")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Another round? (Y/N)"));
  session.Type("n");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

TEST(HelpTextTest, NamesAManualPageOnlyWhenTheProgramHasOne) {
  const std::string with = HelpText({"hairylar", "1.1", "HAIRYLAR.\n", "hairylar(6)"});
  const std::string without = HelpText({"seeds", "1.0", "SEEDS.\n"});
  EXPECT_EQ(with, HelpText({"hairylar", "1.1", "HAIRYLAR.\n"}) + "\nSee hairylar(6) for more.\n")
      << "the same help, and the manual page last";
  EXPECT_EQ(without.find("See "), std::string::npos);
  EXPECT_EQ(without.find("(6)"), std::string::npos);
  // And the programs, which have their pages, name them.
  for (const char* program : {HAIRYLAR_PATH, FLIPSIE_PATH}) {
    const std::string help = RunCommand(ShellQuote(program) + " --help");
    EXPECT_NE(help.find("(6) for more.\n"), std::string::npos) << program;
  }
}

}  // namespace
}  // namespace hairylark::testing
