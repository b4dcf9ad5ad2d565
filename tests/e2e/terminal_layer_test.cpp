// The console's terminal layer in a real pseudo-terminal, read back through
// tmux: glyphs, colours, blink, cursor, keys, break, resize, suspend, and
// the terminal given back on every end. The program is the test-only
// console_probe (console_probe.cpp).

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

// Under AddressSanitizer a SIGSEGV ends in its report and exit status 1,
// under ThreadSanitizer in its report and exit status 66.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSegvStatus = 1;
#elif defined(__SANITIZE_THREAD__)
constexpr int kSegvStatus = 66;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSegvStatus = 1;
#elif __has_feature(thread_sanitizer)
constexpr int kSegvStatus = 66;
#else
// A shell reports a child killed by a signal as 128 plus the signal's number, so with SIGSEGV at
// 11 this is 139.
constexpr int kSegvStatus = 128 + SIGSEGV;
#endif
#else
constexpr int kSegvStatus = 128 + SIGSEGV;
#endif

// The two blanks before the E survive the comparison because RowOf strips blanks at the end of a
// row and leaves those inside it.
const std::string kGlyphs = "☺⌂█▄▀░▒─├┤°►◄  E";
const std::string kBlinkOn = "████ Z";
constexpr int kKeysRow = 9;

// The path is quoted for the shell but the arguments are not, so they may hold several words or
// shell syntax.
std::string Probe(const std::string& arguments = "normal") {
  return ShellQuote(CONSOLE_PROBE_PATH) + " " + arguments;
}

TmuxSession::Options With(std::map<std::string, std::string> environment, int width = 80,
                          int height = 25) {
  TmuxSession::Options options;
  options.environment = std::move(environment);
  options.width = width;
  options.height = height;
  return options;
}

// A skip raised in SetUp keeps the test body from running, so the tests don't have to ask for tmux
// themselves.
class TerminalLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

TEST_F(TerminalLayerTest, GlyphsShowAsTheirUnicodeForms) {
  TmuxSession session(Probe());
  // Row and Capture read the screen as it is at that moment, so a test first waits for this text
  // as the sign that the probe has drawn its page.
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  EXPECT_EQ(session.Row(2), kGlyphs);
  EXPECT_EQ(session.Row(3), "ABCDEFGHIJKLMNOP");
  // UTF-8 writes U+FE00 to U+FE0F, the variation selectors, as EF B8 followed by one more byte, so
  // looking for the two leading bytes finds them all.
  EXPECT_EQ(session.Capture().find("\xef\xb8"), std::string::npos) << "no variation selectors";
}

TEST_F(TerminalLayerTest, ColoursInEachColourMode) {
  struct Case {
    const char* mode;
    std::vector<std::string> cells;  // an SGR sequence and the cell it colours
  };
  // The letters A to P stand for colours 0 to 15 in the PC's order, where blue is 1 and red is 4,
  // while SGR has red at 1 and blue at 4; so B is expected as 34 and E as 31. In the 256-colour
  // cube an index is 16 + 36r + 6g + b with levels 0 to 5: brown (170,85,0) is nearest to r=3,
  // g=1, b=0, which gives 16 + 108 + 6 = 130.
  const Case cases[] = {
      {"truecolor",
       {"\x1b[38;2;0;0;170mB", "\x1b[38;2;0;170;170mD", "\x1b[38;2;170;0;0mE",
        "\x1b[38;2;170;85;0mG", "\x1b[38;2;85;85;255mJ", "\x1b[48;2;170;85;0mB"}},
      {"256",
       {"\x1b[38;5;19mB", "\x1b[38;5;37mD", "\x1b[38;5;124mE", "\x1b[38;5;130mG", "\x1b[38;5;63mJ",
        "\x1b[48;5;130mB"}},
      {"16",
       {"\x1b[34mB", "\x1b[36mD", "\x1b[31mE", "\x1b[33mG", "\x1b[94mJ", "\x1b[97mP", "\x1b[43mB"}},
  };
  for (const Case& c : cases) {
    // The environment is exported before the probe starts, so a new mode needs a new session; the
    // old one is torn down at the end of the loop body.
    TmuxSession session(Probe(), With({{"HAIRYLARK_COLOUR", c.mode}}));
    ASSERT_TRUE(session.WaitForText("KEYS:")) << c.mode;
    const std::string screen = session.Capture(/*with_escapes=*/true);
    for (const std::string& cell : c.cells) {
      // The escape byte is cut off the message so that a failure doesn't recolour the terminal it
      // is printed on.
      EXPECT_NE(screen.find(cell), std::string::npos) << c.mode << ": " << cell.substr(1);
    }
  }
}

TEST_F(TerminalLayerTest, NoColorDrawsInTheTerminalsOwnColoursWithBoldAndReverse) {
  // Both variables are set to show that NO_COLOR wins over an explicit colour mode.
  TmuxSession session(Probe(), With({{"NO_COLOR", "1"}, {"HAIRYLARK_COLOUR", "truecolor"}}));
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  const std::string screen = session.Capture(/*with_escapes=*/true);
  // Matches an SGR sequence with a foreground or background colour among its parameters, such as
  // 0;34. The codes 39 and 49 are left out because they select the terminal's default colours, and
  // the word boundaries keep a plain 1 or 7 from matching.
  const std::regex colour("\x1b\\[[^m]*\\b(3[0-8]|4[0-8]|9[0-7]|10[0-7])\\b[^m]*m");
  EXPECT_FALSE(std::regex_search(screen, colour)) << "no colour escapes";
  EXPECT_NE(screen.find("\x1b[1mI"), std::string::npos) << "bright as bold";
  EXPECT_NE(screen.find("\x1b[7mR"), std::string::npos) << "black on grey as reverse";
  EXPECT_EQ(session.Row(3), " BCDEFGHIJKLMNOP") << "black on black shows nothing";
}

TEST_F(TerminalLayerTest, EmulatedBlinkTurnsAllBlinkingCellsOnAndOffTogether) {
  TmuxSession session(Probe());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  // The second pass starts after the row was seen blank, so it proves that the cells come back and
  // go again, not just that they vanished once.
  for (int phase = 0; phase < 2; ++phase) {
    EXPECT_TRUE(session.WaitForRow(5, kBlinkOn, milliseconds(2000))) << "on, phase " << phase;
    EXPECT_TRUE(session.WaitForRow(5, "", milliseconds(2000))) << "off, phase " << phase;
  }
  // Never half on and half off.
  const bool mixed = session.WaitUntil(
      [](const std::string& screen) {
        const std::string row = RowOf(screen, 5);
        return row != kBlinkOn && !row.empty();
      },
      milliseconds(1000));
  // The wait is used in reverse: it polls for a forbidden state for a whole second and has to time
  // out.
  EXPECT_FALSE(mixed);
  // SGR 5 would hand the blinking to the terminal; here the probe has to do it by redrawing.
  EXPECT_EQ(session.Capture(true).find("\x1b[5m"), std::string::npos);
}

TEST_F(TerminalLayerTest, TheTerminalsOwnBlinkAndNoBlink) {
  for (const char* mode : {"terminal", "off"}) {
    TmuxSession session(Probe(), With({{"HAIRYLARK_BLINK", mode}}));
    ASSERT_TRUE(session.WaitForText("KEYS:"));
    // A capture holds a cell's text whether or not the terminal is blinking it, so the row reads
    // the same in both modes and the escape alone tells them apart.
    EXPECT_EQ(session.Row(5), kBlinkOn) << mode;
    const bool sgr_blink = session.Capture(true).find("\x1b[5m") != std::string::npos;
    EXPECT_EQ(sgr_blink, std::string(mode) == "terminal") << mode;
    EXPECT_FALSE(session.WaitForRow(5, "", milliseconds(700))) << mode << ": drawn steady";
  }
}

TEST_F(TerminalLayerTest, TheCursorIsHiddenWhileTheProgramRunsAndShownBelowThePageAtTheEnd) {
  TmuxSession session(Probe());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  EXPECT_FALSE(session.CursorNow().visible);
  session.Type("q");
  ASSERT_EQ(session.WaitForExit(), 0);
  const TmuxSession::Cursor cursor = session.CursorNow();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 25) << "on the line the page made room for";
  EXPECT_EQ(cursor.column, 1);
  // Making room for the cursor's line scrolled the page up by one, so its first row is now in the
  // history. Starting the capture one line back gives the glyphs their row number 2 again.
  EXPECT_EQ(RowOf(session.CaptureWithHistory(1), 2), kGlyphs) << "the last screen stays";
}

TEST_F(TerminalLayerTest, KeysArriveAsThePcGivesThem) {
  struct Step {
    const char* what;
    std::string press;  // tmux key names
    std::string type;   // or bytes typed as they are
    std::string keys;   // the hex codes they give
  };
  const Step steps[] = {
      {"Up", "Up", "", "00"},
      {"Esc alone", "Escape", "", "1B"},
      {"Alt-x", "M-x", "", "00"},
      {"F5", "F5", "", "00"},
      {"Backspace", "BSpace", "", "08"},
      {"Enter", "Enter", "", "0D"},
      {"Tab", "Tab", "", "09"},
      {"Home End PgUp PgDn Ins Del", "Home End PPage NPage IC DC", "", "00 00 00 00 00 00"},
      {"Ctrl-Right", "C-Right", "", "00"},
      {"Shift-F3", "S-F3", "", "00"},
      {"Ctrl-A", "", "\x01", "01"},
      {"Ctrl-\\, Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O", "", "\x1c\x13\x11\x16\x0f", "1C 13 11 16 0F"},
      {"é", "", "\xc3\xa9", "82"},
      {"€", "", "\xe2\x82\xac", "00"},
      {"a sequence cut short", "", "\x1b[1;5", "00"},
  };
  // One session serves all the steps, and the probe's row grows with every key. The 24 codes here
  // and the closing 71 take 24 * 3 + 2 = 74 of the 80 columns, which leaves room for two more.
  TmuxSession session(Probe());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  std::string shown;
  for (const Step& step : steps) {
    // Named keys let tmux choose the byte sequence; the other steps need exact bytes. In code page
    // 437 é is 82, while € has no place there and gives 00.
    if (!step.press.empty()) {
      session.Press(step.press);
    } else {
      session.Type(step.type);
    }
    shown += step.keys + " ";
    std::string expected = shown;
    // RowOf strips blanks at the end of a row, so the expected text must not end in one: after Up
    // and Esc it is "00 1B".
    expected.pop_back();
    // Waiting after every step also keeps the keys apart in time. An Esc followed at once by the
    // next key's bytes could be read as one Alt key, and the sequence cut short has to be given up
    // before the q arrives.
    ASSERT_TRUE(session.WaitForRow(kKeysRow, expected)) << step.what << ": " << session.Row(9);
  }
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  // The whole row is compared, with 71 for the q, so an extra code from any earlier step would
  // show up here.
  EXPECT_EQ(RowOf(session.CaptureWithHistory(1), kKeysRow), shown + "71") << "no stray keys";
}

TEST_F(TerminalLayerTest, CtrlCIsTheBreakKeyAndNeverKillsTheProgram) {
  TmuxSession session(Probe());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  session.Press("C-c");
  // A break asked for in a key wait acts at the first step after the key.
  EXPECT_FALSE(session.WaitForText("*Break*", milliseconds(300)));
  EXPECT_FALSE(session.Exited());
  session.Type("a");
  ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session.Row(kKeysRow), "*Break*") << "at the cursor, before the key is shown";
  // The closing prompt throws away keys typed ahead of it, so a single key sent too early would be
  // lost; it is sent again until the probe ends.
  EXPECT_EQ(session.TypeUntilExit("x"), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

// One way of ending the probe: what to type, a signal to send, and how it
// ends.
struct Ending {
  const char* name;
  const char* probe;
  std::string type_first;  // typed once the fixture is up
  const char* wait_for;    // then waited for on the screen (or "")
  int signal_number;       // then sent (or 0)
  std::string type_then;   // then typed
  const char* prompt;      // the closing prompt waited for, then a key
  int status;
};

// Plays one ending in a fixed order: type, wait, signal, type, answer the prompt, then compare the
// terminal with how it was before. A failed ASSERT leaves this function but not the caller's loop,
// so the remaining endings still run.
void CheckEnding(const Ending& ending) {
  TmuxSession session(Probe(ending.probe));
  ASSERT_TRUE(session.WaitForText("KEYS:")) << ending.name;
  const int pid = ProbePid(session);
  // A pid of 0 must not get as far as kill, which would then signal the test's own process group.
  ASSERT_GT(pid, 0);
  session.Type(ending.type_first);
  // The signal has to find the probe in the state under test, so the text that announces that
  // state must be on the screen first.
  if (*ending.wait_for != '\0') {
    ASSERT_TRUE(session.WaitForText(ending.wait_for)) << ending.name;
  }
  if (ending.signal_number != 0) {
    kill(pid, ending.signal_number);
  }
  session.Type(ending.type_then);
  if (*ending.prompt != '\0') {
    ASSERT_TRUE(session.WaitForText(ending.prompt)) << ending.name;
    EXPECT_EQ(session.TypeUntilExit("x"), ending.status) << ending.name;
  } else {
    EXPECT_EQ(session.WaitForExit(), ending.status) << ending.name;
  }
  // The saved modes are complete once the exit status is known, so this comparison has to follow
  // the wait for the end.
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore()) << ending.name;
  EXPECT_TRUE(session.CursorNow().visible) << ending.name;
  EXPECT_EQ(session.Capture(true).find("\x1b[5m"), std::string::npos) << ending.name;
}

const char kPrompt[] = "Hit any key to return to system";

TEST_F(TerminalLayerTest, TheTerminalIsGivenBackAfterEveryEndWithStatus0) {
  const Ending endings[] = {
      {"normal end", "normal", "q", "", 0, "", "", 0},
      {"break in a pause", "pause", "q", "ENDING pause", SIGINT, "", kPrompt, 0},
      {"break while drawing", "draw", "q", "DRAWING", SIGINT, "", kPrompt, 0},
      {"fatal error", "fatal", "q", "", 0, "", kPrompt, 0},
  };
  for (const Ending& ending : endings) {
    CheckEnding(ending);
  }
}

TEST_F(TerminalLayerTest, TheTerminalIsGivenBackAfterATerminationSignalFromEveryWait) {
  // The expected status is the shell's view of a death by signal: 128 + 15 = 143 for SIGTERM and
  // 128 + 1 = 129 for SIGHUP. The last entry waits for the closing prompt as its state, so its own
  // prompt field stays empty and no key answers it.
  const Ending endings[] = {
      {"SIGTERM in a key wait", "normal", "", "", SIGTERM, "", "", 128 + SIGTERM},
      {"SIGHUP in a key wait", "normal", "", "", SIGHUP, "", "", 128 + SIGHUP},
      {"SIGTERM in a pause", "pause", "q", "ENDING pause", SIGTERM, "", "", 128 + SIGTERM},
      {"SIGHUP while drawing", "draw", "q", "DRAWING", SIGHUP, "", "", 128 + SIGHUP},
      {"SIGTERM at the closing prompt", "fatal", "q", kPrompt, SIGTERM, "", "", 128 + SIGTERM},
  };
  for (const Ending& ending : endings) {
    CheckEnding(ending);
  }
}

TEST_F(TerminalLayerTest, TheTerminalIsGivenBackAfterACrash) {
  const Ending endings[] = {
      {"SIGABRT", "abort", "q", "", 0, "", "", 128 + SIGABRT},
      {"SIGSEGV", "segv", "q", "", 0, "", "", kSegvStatus},
  };
  for (const Ending& ending : endings) {
    CheckEnding(ending);
  }
}

TEST_F(TerminalLayerTest, ThePageSitsInTheMiddleOfALargerTerminalAndWhatFitsOfASmallerOne) {
  TmuxSession session(Probe(), With({}, 100, 31));
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  // The page is 80 by 25, so a 100 by 31 terminal leaves (100 - 80) / 2 = 10 columns on the left
  // and (31 - 25) / 2 = 3 rows above, which moves the glyphs from row 2 to row 5.
  EXPECT_EQ(session.Row(5), std::string(10, ' ') + kGlyphs);

  session.Resize(60, 20);
  // A terminal smaller than the page shows it from its top left corner, without an offset. The
  // redraw comes some time after the resize, hence the wait.
  ASSERT_TRUE(session.WaitForRow(2, kGlyphs)) << session.Capture();
  session.Type("a");
  ASSERT_TRUE(session.WaitForRow(kKeysRow, "61")) << "still running";

  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForRow(2, kGlyphs));
  EXPECT_EQ(session.Row(kKeysRow), "61");
  session.Resize(90, 27);
  // (90 - 80) / 2 = 5 columns and (27 - 25) / 2 = 1 row, so the glyphs move to row 3 and row 1 is
  // blank.
  ASSERT_TRUE(session.WaitForRow(3, std::string(5, ' ') + kGlyphs));
  EXPECT_EQ(session.Row(1), "");
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(TerminalLayerTest, CtrlZGivesTheTerminalBackAndAResumeTakesItAndRedraws) {
  // In a process group of its own with the terminal, as a shell with job
  // control runs a job; the shell's part (fg) is a SIGCONT.
  TmuxSession session(ShellQuote(OWN_GROUP_PATH) + " " + Probe());
  ASSERT_TRUE(session.WaitForText("KEYS:"));
  const int pid = ProbePid(session);
  ASSERT_GT(pid, 0);
  // Kept to check that the resume sets exactly these modes again.
  const std::string raw_modes = session.TerminalModesNow();
  EXPECT_NE(raw_modes, session.TerminalModesBefore());

  session.Press("C-z");
  // The modes and the cursor may be read only once the kernel reports the process as stopped;
  // before that the probe could still be giving them back.
  ASSERT_TRUE(WaitForProcessState(pid, 'T')) << "stopped";
  EXPECT_EQ(session.TerminalModesNow(), session.TerminalModesBefore());
  EXPECT_TRUE(session.CursorNow().visible);

  // Somebody else writes on the terminal meanwhile.
  const int tty = open(session.PaneTty().c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(tty, 0);
  // Clears the screen and writes at its top left, so the glyphs found later can only come from a
  // redraw.
  const std::string scribble = "\x1b[2J\x1b[HSCRIBBLE";
  ASSERT_EQ(write(tty, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
  close(tty);
  ASSERT_TRUE(session.WaitForText("SCRIBBLE"));

  kill(pid, SIGCONT);
  ASSERT_TRUE(session.WaitForRow(2, kGlyphs)) << "redrawn";
  EXPECT_TRUE(session.WaitForRow(1, "GLYPHS:"));
  EXPECT_FALSE(session.CursorNow().visible);
  EXPECT_EQ(session.TerminalModesNow(), raw_modes);
  session.Type("a");
  ASSERT_TRUE(session.WaitForRow(kKeysRow, "61"));
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

// The keys wait in the pipe from the start, so the test goes straight to the end. A pipeline's
// status is that of its last command, here the probe. From a pipe an Esc followed by q counts as
// two keys, 1B and 71, not as one Alt key.
TEST_F(TerminalLayerTest, KeysFromAPipeWithTheScreenOnTheTerminal) {
  TmuxSession session("printf 'ab\\033q' | " + Probe());
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(RowOf(session.CaptureWithHistory(1), kKeysRow), "61 62 1B 71");
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

// The probe with its standard output in a file and its keys from the
// terminal.
struct ProbeWritingAFile {
  explicit ProbeWritingAFile(const std::string& ending)
      : session(Probe(ending) + " > " + ShellQuote(folder.File("out"))) {}

  std::string Output() const { return ReadTextFile(folder.File("out")); }
  // Uses WaitUntil for its polling and timeout alone; the screen it passes in is ignored and the
  // file is read afresh each time.
  bool WaitForOutput(const std::string& text) {
    return session.WaitUntil(
        [&](const std::string&) { return Output().find(text) != std::string::npos; });
  }

  // Members are destroyed in reverse order, so the session is ended before its output folder is
  // removed.
  TempDirectory folder{"probe-output"};  // before the session that writes into it
  TmuxSession session;
};

TEST_F(TerminalLayerTest, ABreakWithTheOutputInAFileLeavesNoKeyTypedAheadInTheTerminal) {
  ProbeWritingAFile probe("pause");
  ASSERT_TRUE(probe.WaitForOutput("KEYS:\r\n"));
  probe.session.Type("q");
  ASSERT_TRUE(probe.WaitForOutput("ENDING pause\r\n"));
  // Typed during the pause, so still waiting when the break comes; with no
  // prompt to throw them away, the break itself must.
  probe.session.Type("ls\r");
  probe.session.Press("C-c");
  EXPECT_EQ(probe.session.WaitForExit(), 0);
  const std::string output = probe.Output();
  // Comparing everything from ENDING to the end of the file shows that no closing prompt follows
  // the break when the output is not a terminal.
  EXPECT_EQ(output.substr(output.find("ENDING")), "ENDING pause\r\n*Break*");
  EXPECT_EQ(probe.session.UnreadInput(), "") << "nothing reaches the shell after the program";
  EXPECT_EQ(probe.session.TerminalModesAfter(), probe.session.TerminalModesBefore());
}

TEST_F(TerminalLayerTest, KeysFromTheTerminalWithTheOutputInAFile) {
  ProbeWritingAFile probe("normal");
  ASSERT_TRUE(probe.WaitForOutput("KEYS:\r\n"));
  probe.session.Type("a");
  probe.session.Press("Up");
  probe.session.Type("q");
  EXPECT_EQ(probe.session.WaitForExit(), 0);
  const std::string output = probe.Output();
  // Without a terminal the probe can't redraw a row, so every key writes the whole list again on a
  // new line, with the blank after the last code still there.
  EXPECT_NE(output.find("KEYS:\r\n61 \r\n61 00 \r\n61 00 71 \r\n"), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_EQ(probe.session.Row(1), "") << "nothing drawn and nothing echoed";
  EXPECT_EQ(probe.session.TerminalModesAfter(), probe.session.TerminalModesBefore());
}

}  // namespace
}  // namespace hairylark::testing
