// The terminal display on a console in simulated time: pacing, the
// emulated blink, and the terminal's events (resize, suspend).

#include "console/terminal/private/terminal_display.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "hairylark/console.h"
#include "hairylark/page_picture.h"
#include "hairylark/simulated.h"
#include "tests/console/fake_terminal.h"
#include "tests/support/logo_slide.h"
#include "tests/support/pc_colours.h"

namespace hairylark {
namespace {

using testing::FakeTerminal;

constexpr std::int64_t kMs = kNanosPerMilli;

// Output with the simulated moment of each write.
class TimedOutput : public OutputStream {
 public:
  explicit TimedOutput(Clock& clock) : clock_(clock) {}
  void Write(std::string_view bytes) override {
    writes.push_back(Timed{clock_.MonotonicNs(), std::string(bytes)});
    all.append(bytes);
  }
  struct Timed {
    std::int64_t at_ns;
    std::string bytes;
  };
  std::vector<Timed> writes;
  std::string all;

 private:
  Clock& clock_;
};

class FakePort : public TerminalPort {
 public:
  FakePort(TimedOutput& out, TerminalSize size) : size(size), out_(out) {}
  TerminalSize Size() override { return size; }
  bool SynchronizesOutput() override { return synchronized; }
  TerminalEvent TakeEvent() override {
    if (events.empty()) {
      return TerminalEvent::kNone;
    }
    const TerminalEvent event = events.front();
    events.pop_front();
    return event;
  }
  void Suspend() override { output_at_suspend.push_back(out_.all.size()); }
  void PumpInput() override { ++pumps; }

  TerminalSize size;
  bool synchronized = false;
  std::deque<TerminalEvent> events;
  std::vector<std::size_t> output_at_suspend;
  int pumps = 0;

 private:
  TimedOutput& out_;
};

Settings Style(PaceMode pace, BlinkMode blink = BlinkMode::kEmulate) {
  Settings settings;
  settings.colour = ColourMode::kTrueColour;
  settings.pace = pace;
  settings.blink = blink;
  return settings;
}

// A console drawing on a terminal display, in simulated time.
struct Rig {
  explicit Rig(const Settings& settings, bool output_redirected = false,
               TerminalSize size = TerminalSize{})
      : out(clock),
        port(out, size),
        display(std::make_unique<TerminalDisplay>(out, clock, port, settings)),
        console("TEST", ConsoleDevices{*display, keys, clock, interrupts, tune,
                                       output_redirected ? &redirected : nullptr}) {}

  SimulatedClock clock;
  TimedOutput out;
  FakePort port;
  ScriptedKeys keys{clock};
  Interrupts interrupts;
  SilentOutput tones;
  TunePlayer tune{clock, tones, PlaybackTimer::kPlayerCalls};
  CapturedOutput redirected;
  std::unique_ptr<TerminalDisplay> display;
  Console console;
};

// The show's logo slide, with stand-in glyphs.
void SlideLetters(Console& console) {
  testing::DrawLogoSlide([&console](int row, int column, std::string_view bytes) {
    console.Locate(row, column, 0);
    console.PrintLine(bytes);
  });
}

TEST(TerminalDisplayTest, TheLogoSlideTakesThePcsTimePacedAndNoTimeUnpaced) {
  Rig paced(Style(PaceMode::kPc));
  paced.console.SetTextWindow(1, 25);  // the first page, a row's worth
  const std::int64_t start_ns = paced.clock.MonotonicNs();
  SlideLetters(paced.console);
  // 3150 updates of 0.12 ms and 14410 cells of 0.16 ms, less the last debt
  // of up to 4 ms.
  const std::int64_t paced_ns = paced.clock.MonotonicNs() - start_ns;
  EXPECT_LE(paced_ns, 2'683'600'000);
  EXPECT_GE(paced_ns, 2'679'600'000);
  EXPECT_LT(paced.clock.Sleeps(), 2000) << "sleeps come in slices, not per character";

  Rig unpaced(Style(PaceMode::kOff));
  unpaced.console.SetTextWindow(1, 25);
  SlideLetters(unpaced.console);
  EXPECT_EQ(unpaced.clock.MonotonicNs(), 0);
  EXPECT_EQ(paced.out.all, unpaced.out.all) << "pacing changes neither order nor content";
}

TEST(TerminalDisplayTest, PacingNeverDelaysATimedWaitNorRedirectedOutput) {
  Rig rig(Style(PaceMode::kPc));
  rig.console.SetTextWindow(1, 25);
  for (int row = 1; row <= 20; ++row) {
    rig.console.Locate(row, 1, 0);
    rig.console.PrintLine(std::string(75, 'x'));
  }
  const std::int64_t printed_ns = rig.clock.MonotonicNs();
  // The first page, a row's worth (12.92 ms), then 20 rows of a Locate and
  // a PrintLine of 75 cells (20 x 12.24 ms), less the last debt of up to
  // 4 ms.
  EXPECT_GE(printed_ns, 253'720'000) << "the time goes by while printing";
  EXPECT_LE(printed_ns, 257'720'000);
  rig.console.PauseSeconds(0.2F);
  const std::int64_t paused_ns = rig.clock.MonotonicNs() - printed_ns;

  // The same pause from the same moment, with nothing printed before it.
  Rig quiet(Style(PaceMode::kPc));
  quiet.clock.Advance(printed_ns);
  quiet.console.PauseSeconds(0.2F);
  EXPECT_EQ(paused_ns, quiet.clock.MonotonicNs() - printed_ns);

  const std::int64_t before_ns = rig.clock.MonotonicNs();
  rig.console.Locate(21, 1, 0);
  rig.console.PrintLine("x");
  EXPECT_EQ(rig.clock.MonotonicNs(), before_ns) << "nothing owed from before the pause";

  Rig redirected(Style(PaceMode::kPc), /*output_redirected=*/true);
  for (int line = 0; line < 100; ++line) {
    redirected.console.PrintLine(std::string(75, 'x'));
  }
  EXPECT_EQ(redirected.clock.MonotonicNs(), 0);
}

// The moments at which the terminal's cell (row, column) changed glyph.
std::vector<std::int64_t> ChangesOf(const TimedOutput& out, int row, int column) {
  std::vector<std::int64_t> moments;
  FakeTerminal terminal(kRows, kColumns);
  char32_t last = terminal.At(row, column).glyph;
  for (const TimedOutput::Timed& write : out.writes) {
    terminal.Feed(write.bytes);
    if (terminal.At(row, column).glyph != last) {
      last = terminal.At(row, column).glyph;
      moments.push_back(write.at_ns);
    }
  }
  return moments;
}

TEST(TerminalDisplayTest, BlinkingCellsChangeTogetherAtThePcsRateWhileTheProgramWaits) {
  Rig rig(Style(PaceMode::kOff));
  rig.console.SetColour(18, 1, 0);
  rig.console.Locate(17, 60, 0);
  rig.console.PrintLine("\xdb\xdb");
  rig.console.SetColour(17, 2, 0);
  rig.console.Locate(17, 62, 0);
  rig.console.PrintLine("\xdb\xdb");
  rig.keys.Type("x", 2 * kNanosPerSecond);
  rig.console.ReadKeys(1);

  const std::vector<std::int64_t> first = ChangesOf(rig.out, 17, 60);
  EXPECT_EQ(first, ChangesOf(rig.out, 17, 63)) << "all blinking cells change together";
  // 2 s hold eight phase changes (at 1 to 8 times 0.2286 s).
  ASSERT_EQ(first.size(), 9U) << "drawn once, then eight phase changes";
  for (std::size_t change = 1; change < first.size(); ++change) {
    const std::int64_t boundary = static_cast<std::int64_t>(change) * kBlinkPhaseNs;
    EXPECT_GE(first[change], boundary);
    EXPECT_LE(first[change], boundary + 50 * kMs) << "within one poll of the key wait";
  }
}

TEST(TerminalDisplayTest, TheTerminalsOwnBlinkAndNoBlinkDrawOnce) {
  for (const BlinkMode mode : {BlinkMode::kTerminal, BlinkMode::kOff}) {
    Rig rig(Style(PaceMode::kOff, mode));
    rig.console.SetColour(20, 7, 0);
    rig.console.Locate(7, 56, 0);
    rig.console.PrintLine("\xf8");
    rig.keys.Type("x", kNanosPerSecond);
    rig.console.ReadKeys(1);
    EXPECT_EQ(ChangesOf(rig.out, 7, 56).size(), 1U);
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(rig.out.all);
    EXPECT_EQ(terminal.At(7, 56).pen.Blink(), mode == BlinkMode::kTerminal);
  }
}

TEST(TerminalDisplayTest, AResizeRedrawsThePageForTheNewSize) {
  Rig rig(Style(PaceMode::kOff));
  rig.console.SetTextWindow(1, 25);
  rig.console.Locate(1, 1, 0);
  rig.console.PrintLine("TOP");
  rig.console.Locate(24, 78, 0);
  rig.console.PrintLine("END");
  rig.port.size = TerminalSize{31, 100};
  rig.port.events.push_back(TerminalEvent::kResized);
  const std::size_t before = rig.out.all.size();
  rig.display->Idle(rig.console.screen());

  FakeTerminal grown(31, 100);
  grown.Feed(rig.out.all.substr(before));
  EXPECT_EQ(grown.Text(4).substr(10, 3), "TOP");
  EXPECT_EQ(grown.Text(27).substr(87, 3), "END");
}

// The terminal answers that it has 24-bit colour after the page began in
// 256 colours: while the page is being drawn, or once it waits for a key.
// The page goes on, and every cell is drawn anew in the PC's exact colours.
TEST(TerminalDisplayTest, AnAnswerOf24BitColourDrawsThePageAnewInIt) {
  for (const bool while_waiting : {false, true}) {
    Settings settings = Style(PaceMode::kOff);
    settings.colour = ColourMode::k256;
    Rig rig(settings);
    rig.console.SetTextWindow(1, 25);
    for (int colour = 0; colour < 16; ++colour) {
      if (colour == 8 && !while_waiting) {
        rig.port.events.push_back(TerminalEvent::kTrueColourAnswered);
      }
      rig.console.SetColour(colour, 0, 0);
      rig.console.Locate(colour + 1, 1, 0);
      rig.console.PrintLine(std::string(10, '\xdb'));
    }
    for (int background = 0; background < 8; ++background) {
      rig.console.SetColour(15, background, 0);
      rig.console.Locate(17 + background, 1, 0);
      rig.console.PrintLine("PC " + std::to_string(background));
    }
    if (while_waiting) {
      rig.port.events.push_back(TerminalEvent::kTrueColourAnswered);
    }
    rig.keys.Type("x", kNanosPerSecond);
    rig.console.ReadKeys(1);

    const char* when = while_waiting ? "answered at the key wait" : "answered while drawing";
    const std::size_t first_exact = rig.out.all.find("38;2;170;85;0");
    ASSERT_NE(first_exact, std::string::npos) << when;
    EXPECT_NE(rig.out.all.rfind("38;5;130", first_exact), std::string::npos)
        << when << ": brown went out in 256 colours first";
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(rig.out.all);
    for (int colour = 0; colour < 16; ++colour) {
      for (int column = 1; column <= 10; ++column) {
        const FakeTerminal::Cell& cell = terminal.At(colour + 1, column);
        ASSERT_EQ(cell.glyph, U'\u2588') << when;
        const testing::SgrPen pen = cell.pen.Shown();
        EXPECT_EQ(testing::SgrColourRgb(pen.foreground), testing::kPcColoursHex[colour])
            << when << ": colour " << colour << " at column " << column << ", drawn "
            << pen.foreground;
      }
    }
    for (int background = 0; background < 8; ++background) {
      EXPECT_EQ(terminal.Text(17 + background).substr(0, 4), "PC " + std::to_string(background));
      for (int column = 1; column <= 4; ++column) {
        const testing::SgrPen pen = terminal.At(17 + background, column).pen.Shown();
        EXPECT_EQ(testing::SgrColourRgb(pen.background), testing::kPcColoursHex[background])
            << when << ": background " << background << " at column " << column << ", drawn "
            << pen.background;
      }
    }
  }
}

TEST(TerminalDisplayTest, ASuspendGivesTheTerminalBackFirstAndRedrawsEverythingAfter) {
  Rig rig(Style(PaceMode::kOff));
  rig.console.SetTextWindow(1, 25);
  rig.console.Locate(5, 5, 0);
  rig.console.PrintLine("PAGE");
  rig.port.events.push_back(TerminalEvent::kSuspendRequested);
  const std::size_t before = rig.out.all.size();
  rig.display->Idle(rig.console.screen());

  ASSERT_EQ(rig.port.output_at_suspend.size(), 1U);
  const std::string given_back = rig.out.all.substr(before, rig.port.output_at_suspend[0] - before);
  EXPECT_NE(given_back.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(given_back.find("\x1b[?25h"), std::string::npos);
  // As at the end: the page stays, the cursor below it, for the shell.
  FakeTerminal stopped(kRows, kColumns);
  stopped.Feed(rig.out.all.substr(0, rig.port.output_at_suspend[0]));
  EXPECT_EQ(stopped.CursorRow(), 25);
  EXPECT_EQ(stopped.CursorColumn(), 1);
  EXPECT_EQ(stopped.Scrollback().size(), 1U) << "the page up a line to make room";
  EXPECT_EQ(stopped.Text(4).substr(4, 4), "PAGE");

  const std::string taken_again = rig.out.all.substr(rig.port.output_at_suspend[0]);
  EXPECT_EQ(taken_again.substr(0, 6), "\x1b[?25l");
  FakeTerminal fresh(kRows, kColumns);
  fresh.Feed(taken_again);
  EXPECT_EQ(fresh.Text(5).substr(4, 4), "PAGE") << "the whole page drawn anew";
  EXPECT_GT(rig.port.pumps, 0) << "the keyboard is read while the display works";
}

TEST(TerminalDisplayTest, TheBellRings) {
  Rig rig(Style(PaceMode::kOff));
  rig.console.SetTextWindow(1, 25);
  rig.console.Locate(10, 1, 0);
  rig.console.PrintLine("\a\a");
  rig.keys.Type("x", 0);
  rig.console.ReadKeys(1);
  FakeTerminal terminal(kRows, kColumns);
  terminal.Feed(rig.out.all);
  EXPECT_EQ(terminal.Bells(), 2);
}

// The first column of the five rows of a slide frame, on the terminal.
std::vector<int> FrameColumns(const FakeTerminal& terminal) {
  std::vector<int> columns;
  for (int row = 3; row <= 7; ++row) {
    int column = 1;
    while (column <= kColumns && terminal.At(row, column).glyph != U'█') {
      ++column;
    }
    columns.push_back(column);
  }
  return columns;
}

TEST(TerminalDisplayTest, EachFrameGoesOutInOneWriteAndIsNeverSeenHalfDrawn) {
  for (const PaceMode pace : {PaceMode::kPc, PaceMode::kOff}) {
    Rig rig(Style(pace));
    rig.console.SetTextWindow(1, 25);
    rig.console.SetColour(10, 0, 0);
    rig.console.ClearScreen();
    rig.keys.Type("xy", 0);
    rig.console.ReadKeys(1);
    const std::size_t before = rig.out.writes.size();
    SlideLetters(rig.console);
    rig.console.ReadKeys(1);
    // 315 frames of five rows; the first frame of a letter goes out with
    // the last one of the letter before, which it does not draw over.
    EXPECT_EQ(rig.out.writes.size() - before, 315U - 9U + 1U);
    FakeTerminal terminal(kRows, kColumns);
    for (std::size_t write = 0; write < rig.out.writes.size(); ++write) {
      terminal.Feed(rig.out.writes[write].bytes);
      if (write >= before) {
        const std::vector<int> columns = FrameColumns(terminal);
        EXPECT_EQ(std::count(columns.begin(), columns.end(), columns.front()), 5)
            << "write " << write << ": rows 3 to 7 a column apart";
      }
    }
  }
}

TEST(TerminalDisplayTest, FramesAreSynchronizedWhereTheTerminalHasItAndNeverWhereNot) {
  for (const bool synchronized : {true, false}) {
    Rig rig(Style(PaceMode::kOff));
    rig.port.synchronized = synchronized;
    rig.console.SetTextWindow(1, 25);
    SlideLetters(rig.console);
    rig.keys.Type("x", 3 * kNanosPerSecond);
    rig.console.SetColour(18, 1, 0);  // and a blinking block for the idle frames
    rig.console.Locate(17, 60, 0);
    rig.console.PrintLine("\xdb\xdb");
    rig.console.ReadKeys(1);
    rig.display.reset();
    ASSERT_GT(rig.out.writes.size(), 300U);
    for (const TimedOutput::Timed& write : rig.out.writes) {
      if (synchronized) {
        EXPECT_EQ(write.bytes.rfind("\x1b[?2026h", 0), 0U);
        EXPECT_EQ(write.bytes.substr(write.bytes.size() - 8), "\x1b[?2026l");
      } else {
        EXPECT_EQ(write.bytes.find("2026"), std::string::npos);
      }
    }
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(rig.out.all);
    EXPECT_EQ(terminal.UnknownSequences(), 0) << "begun and ended in turn";
    EXPECT_EQ(terminal.SynchronizedFrames(),
              synchronized ? static_cast<int>(rig.out.writes.size()) : 0);
    EXPECT_FALSE(terminal.SynchronizedFrameOpen());
  }
}

// In a terminal of 24 rows the view follows what the console writes:
// rows 1 to 24, and rows 2 to 25 while something below row 24 changes.
TEST(TerminalDisplayTest, ATerminalOfFewerRowsShowsTheRowsWhereTheOutputGoes) {
  Rig rig(Style(PaceMode::kOff), false, TerminalSize{24, 80});
  rig.console.SetTextWindow(1, 25);
  rig.console.SetColour(15, 0, 0);
  rig.console.ClearScreen();  // blanks in another colour show nothing new
  rig.console.Locate(1, 1, 0);
  rig.console.PrintLine("TOP");
  rig.console.Locate(24, 1, 0);
  rig.console.PrintLine("ROW 24");
  // Once the note of the start has gone from the top row.
  rig.keys.Type("xyz", kSmallTerminalNoteNs + kNanosPerSecond);
  rig.console.ReadKeys(1);
  FakeTerminal terminal(24, 80);
  terminal.Feed(rig.out.all);
  EXPECT_EQ(terminal.Text(1).substr(0, 3), "TOP");
  EXPECT_EQ(terminal.Text(24).substr(0, 6), "ROW 24");

  // Straight into the cells, as a screen image does: PrintLine on row 25
  // would scroll the window.
  std::string row_25;
  for (const char ch : std::string("ROW 25")) {
    row_25 += std::string(1, ch) + "\x0f";
  }
  rig.console.StoreScreenBytes(2 * CellIndex(25, 1), row_25);
  rig.console.ReadKeys(1);
  FakeTerminal below(24, 80);
  below.Feed(rig.out.all);
  EXPECT_EQ(below.Text(23).substr(0, 6), "ROW 24");
  EXPECT_EQ(below.Text(24).substr(0, 6), "ROW 25");

  rig.console.Locate(1, 1, 0);
  rig.console.PrintLine("NEW");
  rig.console.ReadKeys(1);
  FakeTerminal back(24, 80);
  back.Feed(rig.out.all);
  EXPECT_EQ(back.Text(1).substr(0, 3), "NEW");
  EXPECT_EQ(back.Text(24).substr(0, 6), "ROW 24");
}

// The view of a terminal of fewer rows goes down with a shown cursor below
// its rows, as with output there: the cursor shows where it waits, not
// over the row above it.
TEST(TerminalDisplayTest, AShownCursorBelowTheRowsOfASmallerTerminalIsFollowedIntoView) {
  struct Case {
    TerminalSize size;
    int cursor_row = 0;  // on the page
    bool visible = false;
    int first_page_row = 0;  // on the terminal's first row
  };
  const Case cases[] = {
      {{24, 80}, 25, true, 2},
      {{24, 80}, 25, false, 1},
      {{24, 80}, 24, true, 1},
      {{20, 80}, 25, true, 6},
  };
  for (const Case& c : cases) {
    Rig rig(Style(PaceMode::kOff), false, c.size);
    rig.console.SetTextWindow(1, 25);
    // Row 25 straight into the cells (PrintLine there would scroll the
    // window), then the rows above: the view is on the top rows.
    std::string row_25;
    for (const char ch : std::string("ROW 25;")) {
      row_25 += std::string(1, ch) + "\x07";
    }
    rig.console.StoreScreenBytes(2 * CellIndex(25, 1), row_25);
    for (int row = 1; row < kRows; ++row) {
      rig.console.Locate(row, 1, 0);
      rig.console.PrintLine("ROW " + std::to_string(row) + ";");
    }
    rig.console.Locate(c.cursor_row, 10, c.visible ? 1 : 0);
    // Once the note of the start has gone from the top row.
    rig.keys.Type("x", kSmallTerminalNoteNs + kNanosPerSecond);
    rig.console.ReadKeys(1);
    FakeTerminal terminal(c.size.rows, c.size.columns);
    terminal.Feed(rig.out.all);
    const std::string what = std::to_string(c.size.rows) + " rows, cursor on row " +
                             std::to_string(c.cursor_row) + (c.visible ? "" : ", hidden");
    const std::string first = "ROW " + std::to_string(c.first_page_row) + ";";
    EXPECT_EQ(terminal.Text(1).substr(0, first.size()), first) << what;
    if (c.visible) {
      EXPECT_TRUE(terminal.CursorVisible()) << what;
      EXPECT_EQ(terminal.CursorRow(), c.cursor_row - c.first_page_row + 1) << what;
      EXPECT_EQ(terminal.CursorColumn(), 10) << what;
    }
  }
}

TEST(TerminalDisplayTest, ASmallerTerminalSaysSoOnItsTopRowForAMomentAtTheStart) {
  Rig rig(Style(PaceMode::kOff), false, TerminalSize{24, 80});
  rig.console.SetTextWindow(1, 25);
  rig.console.Locate(1, 1, 0);
  rig.console.PrintLine("THE PAGE'S FIRST ROW");
  rig.keys.Type("x", kSmallTerminalNoteNs + kNanosPerSecond);
  const std::size_t first_write = 0;
  rig.console.ReadKeys(1);
  FakeTerminal terminal(24, 80);
  terminal.Feed(rig.out.writes[first_write].bytes);
  EXPECT_EQ(terminal.Text(1).substr(0, 49), "This terminal is 80 x 24; the whole page needs 80");
  terminal.Feed(rig.out.all.substr(rig.out.writes[first_write].bytes.size()));
  EXPECT_EQ(terminal.Text(1).substr(0, 20), "THE PAGE'S FIRST ROW") << "after the moment";
  EXPECT_EQ(terminal.At(1, 60).glyph, U' ');

  Rig whole(Style(PaceMode::kOff));
  whole.console.Locate(1, 1, 0);
  whole.console.PrintLine("FIRST");
  EXPECT_EQ(whole.out.all.find("This terminal"), std::string::npos) << "80 x 25 says nothing";
}

// The end leaves the page with its blinking cells on and the cursor shown
// once, at column 1 of the line below the page; a page that reaches the
// terminal's last row scrolls up a line to make it.
TEST(TerminalDisplayTest, TheEndLeavesThePageBlinkingCellsOnAndTheCursorBelowIt) {
  struct Case {
    TerminalSize size;
    int cursor_row;      // on the terminal, after the end
    int page_top;        // the terminal row of page row 1 (0: scrolled off)
    int scrolled_lines;  // into the scrollback
  };
  const Case cases[] = {
      {{25, 80}, 25, 0, 1},
      {{30, 80}, 28, 3, 0},
      {{24, 80}, 24, 0, 1},
      {{20, 60}, 20, 0, 1},
      // One spare row below the page: nothing needs the room, nothing
      // scrolls; then a margin row above it too.
      {{26, 80}, 26, 1, 0},
      {{27, 80}, 27, 2, 0},
  };
  for (const Case& c : cases) {
    Rig rig(Style(PaceMode::kOff), false, c.size);
    rig.console.SetTextWindow(1, 25);
    rig.console.Locate(1, 1, 0);
    rig.console.PrintLine("FIRST");
    rig.console.SetColour(31, 0, 0);  // blinking white
    rig.console.Locate(2, 1, 0);
    rig.console.PrintLine("BLINKING");
    rig.console.Locate(16, 1, 0);
    // Ends in the blink's off phase: 1.2 s is phase 5 of 0.2286 s.
    rig.keys.Type("x", 1200 * kMs);
    rig.console.ReadKeys(1);
    try {
      rig.console.EndProgram();
    } catch (const ProgramEnd&) {
    }
    rig.display.reset();

    FakeTerminal terminal(c.size.rows, c.size.columns);
    terminal.Feed(rig.out.all);
    const std::string what = std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows);
    EXPECT_TRUE(terminal.CursorVisible()) << what;
    EXPECT_EQ(terminal.CursorRow(), c.cursor_row) << what;
    EXPECT_EQ(terminal.CursorColumn(), 1) << what;
    std::size_t shows = 0;
    for (std::size_t at = rig.out.all.find("\x1b[?25h"); at != std::string::npos;
         at = rig.out.all.find("\x1b[?25h", at + 1)) {
      ++shows;
    }
    EXPECT_EQ(shows, 1U) << what << ": the cursor shown once";
    ASSERT_EQ(terminal.Scrollback().size(), static_cast<std::size_t>(c.scrolled_lines)) << what;
    const std::string first_row =
        c.page_top == 0 ? terminal.Scrollback().back() : terminal.Text(c.page_top);
    const std::string second_row = terminal.Text(c.page_top == 0 ? 1 : c.page_top + 1);
    EXPECT_EQ(first_row.substr(0, 5), "FIRST") << what;
    EXPECT_EQ(second_row.substr(0, 8), "BLINKING") << what << ": in its on phase";
  }
}

}  // namespace
}  // namespace hairylark
