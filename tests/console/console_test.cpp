// The console on simulated devices: pauses against the clock, keys with
// type-ahead, the break key, the fatal error report, redirected output and
// every kind of program end.

#include "hairylark/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <string>

#include "hairylark/simulated.h"
#include "tests/support/row_text.h"

namespace hairylark {
namespace {

// The simulated clock counts nanoseconds; times in these tests are written as multiples of this.
constexpr std::int64_t kMs = kNanosPerMilli;

constexpr std::int64_t TimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  // Adds up to hundredths, then goes to milliseconds and nanoseconds: (0, 0, 1, 18) is 118
  // hundredths, 1180 ms.
  return (((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths) * 10 * kMs;
}

TEST(ClockTest, ClockSecondsCountsHundredthsSinceMidnight) {
  struct Case {
    std::int64_t time_of_day_ns;
    float seconds;
  };
  const Case cases[] = {
      {0, 0.0F},
      {TimeOfDay(0, 0, 0, 10), 0.1F},
      {TimeOfDay(1, 2, 3, 45), 3723.0F + 0.45F},
      {TimeOfDay(23, 59, 59, 99) + 9 * kMs, 86399.0F + 0.99F},  // within a hundredth
      // Just after midnight the whole seconds plus the hundredths / 100 are
      // not all the hundredths / 100: 1.0F + 0.18F is a little above 1.18F.
      {TimeOfDay(0, 0, 1, 18), 1.0F + 0.18F},
      {TimeOfDay(0, 0, 1, 93), 1.0F + 0.93F},
      {TimeOfDay(0, 0, 2, 36), 2.0F + 0.36F},
      {TimeOfDay(0, 0, 4, 53), 4.0F + 0.53F},
      {TimeOfDay(0, 0, 7, 97), 7.0F + 0.97F},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine({.time_of_day_ns = c.time_of_day_ns});
    // Compared without a tolerance, so the expected values must be built by the same
    // single-precision sum that the clock is to make.
    EXPECT_EQ(machine.console.ClockSeconds(), c.seconds) << c.time_of_day_ns;
  }
}

// How long a pause of the given length lasts when it starts at the given
// time of day, in simulated milliseconds.
std::int64_t PauseLastsMs(std::int64_t time_of_day_ns, float seconds) {
  // A new machine's monotonic clock stands at 0, so its reading after the pause is the time the
  // pause took.
  SimulatedMachine machine({.time_of_day_ns = time_of_day_ns});
  machine.console.PauseSeconds(seconds);
  return machine.clock.MonotonicNs() / kMs;
}

// Pauses, and when each ends: at the first reading at or past its start
// plus its length.
struct PauseCase {
  std::int64_t time_of_day_ns;
  float seconds;
  std::int64_t lasts_ms;
};
// Run twice, with the default slices and with a display that lets the console sleep long, and both
// must end at the same reading. In the last case the clock reads 0.00 at 5 ms past midnight and
// reaches 0.10 after 95 ms more.
constexpr PauseCase kPauses[] = {
    // At midnight the reading 0.1 equals 0.0 + 0.1 exactly and ends the pause.
    {0, 0.1F, 100},
    // At 1000.0 s the reading 1000.1 falls short of 1000.0 + 0.1 as computed;
    // rounding that sum to single precision would end one reading early.
    {TimeOfDay(0, 16, 40, 0), 0.1F, 110},
    {TimeOfDay(0, 16, 40, 0), 0.15F, 150},
    // Half-way into a hundredth: the first reading that counts comes 100 ms on.
    {TimeOfDay(0, 0, 0, 0) + 5 * kMs, 0.1F, 95},
};

TEST(PauseTest, EndsAtTheFirstReadingAtOrPastStartPlusLength) {
  for (const PauseCase& c : kPauses) {
    EXPECT_EQ(PauseLastsMs(c.time_of_day_ns, c.seconds), c.lasts_ms)
        << c.time_of_day_ns << " + " << c.seconds;
  }
}

TEST(PauseTest, APauseAcrossMidnightLastsItsLength) {
  // Start plus length is 86400.05 s, a reading the clock does not reach because it falls back to 0
  // at midnight. A plain comparison with that sum would not end the pause.
  const std::int64_t lasted = PauseLastsMs(TimeOfDay(23, 59, 59, 95), 0.1F);
  EXPECT_GE(lasted, 100);
  // Two hundredths of slack, since the end is found at a clock reading.
  EXPECT_LE(lasted, 120);
}

TEST(PauseTest, SleepsBetweenReadingsInsteadOfSpinning) {
  SimulatedMachine machine;
  machine.console.PauseSeconds(0.15F);
  // The pause spans 15 hundredths, so the bound leaves room for a few extra sleeps but not for
  // finer slices.
  EXPECT_LE(machine.clock.Sleeps(), 20) << "one sleep for each hundredth at most";
}

// A display that is looked after only when it asks to be (the browser's
// page, at its blink turns): the console's waits sleep until then, or in a
// pause until the first hundredth that can end it, and end when they would
// with the default slices.
TEST(PauseTest, WaitsSleepUntilTheDisplayWantsLookingAfterOrTheWaitCanEnd) {
  // Asks to be looked after a fixed time from whenever it is asked, and counts how often that
  // happens.
  class SleepyDisplay : public HeadlessDisplay {
   public:
    explicit SleepyDisplay(std::int64_t every_ns) : every_ns_(every_ns) {}
    void Idle(const Screen& /*screen*/) override { ++idles; }
    std::int64_t NextIdleNs(std::int64_t now_ns) override { return now_ns + every_ns_; }
    int idles = 0;

   private:
    std::int64_t every_ns_;
  };
  // The simulated machine, with that display.
  struct SleepyMachine {
    SleepyMachine(std::int64_t time_of_day_ns, std::int64_t idle_every_ns)
        : clock(time_of_day_ns), display(idle_every_ns) {}
    // Members are built in this order, and the later ones take references to the earlier: keys and
    // tune to the clock, the console to the rest. Moving the console up would hand it devices that
    // do not exist yet.
    SimulatedClock clock;
    SleepyDisplay display;
    ScriptedKeys keys{clock};
    Interrupts interrupts;
    RecordedTones tones;
    TunePlayer tune{clock, tones, PlaybackTimer::kPlayerCalls};
    Console console{"TEST", ConsoleDevices{display, keys, clock, interrupts, tune}};
  };
  for (const PauseCase& c : kPauses) {
    // In effect never. Half the maximum leaves room for NextIdleNs to add the current time without
    // overflow.
    SleepyMachine machine(c.time_of_day_ns, std::numeric_limits<std::int64_t>::max() / 2);
    machine.console.PauseSeconds(c.seconds);
    EXPECT_EQ(machine.clock.MonotonicNs() / kMs, c.lasts_ms)
        << c.time_of_day_ns << " + " << c.seconds;
    // One sleep to the first hundredth that could end the pause, and one more where that reading
    // falls short, as 1000.1 does in the 110 ms case.
    EXPECT_LE(machine.clock.Sleeps(), 2) << c.time_of_day_ns << " + " << c.seconds;
  }

  // A display that wants looking after every 37 ms gets it in a pause.
  SleepyMachine machine(0, 37 * kMs);
  machine.console.PauseSeconds(1.0F);
  EXPECT_EQ(machine.clock.MonotonicNs(), 1000 * kMs);
  // 1000 / 37 is 27 in whole numbers, so 27 to 30 turns are accepted.
  EXPECT_GE(machine.display.idles, 1000 / 37);
  EXPECT_LE(machine.display.idles, 1000 / 37 + 3);
}

TEST(PauseTest, HonoursABreakRequestWhileItWaits) {
  SimulatedMachine machine;
  machine.BreakAt(50 * kMs);
  // Answers the closing prompt that the break brings up; the run ends soon after it, hence the
  // bound of 2100 ms.
  machine.keys.Type("k", 2000 * kMs);
  const ProgramEnd end = machine.Run([](Console& console) { console.PauseSeconds(1.0F); });
  EXPECT_EQ(end.reason, EndReason::kBreak);
  EXPECT_LT(machine.clock.MonotonicNs(), 2100 * kMs);
}

TEST(KeysTest, TypeAheadComesFirstAndInOrder) {
  SimulatedMachine machine;
  // The length must be given, as a string built from the bare literal would stop at the zero byte.
  machine.keys.Type(std::string("a\0b", 3), 0);
  machine.keys.Type("cd", 700 * kMs);
  EXPECT_EQ(machine.console.ReadKeys(1), "a");
  EXPECT_EQ(machine.console.ReadKeys(1), std::string(1, '\0')) << "a key without a character";
  // The "b" is already waiting, but the second key comes at 700 ms, so this call blocks half-way
  // and leaves the "d" behind.
  EXPECT_EQ(machine.console.ReadKeys(2), "bc");
  EXPECT_GE(machine.clock.MonotonicNs(), 700 * kMs) << "waited for the key still to come";
  EXPECT_EQ(machine.console.ReadKeys(1), "d");
}

TEST(KeysTest, ABreakDuringAKeyWaitActsAtTheNextStep) {
  SimulatedMachine machine;
  machine.BreakAt(100 * kMs);
  machine.keys.Type("x", 500 * kMs);
  machine.keys.Type("y", 1500 * kMs);
  std::string read;
  const ProgramEnd end = machine.Run([&](Console& console) {
    // The break at 100 ms does not cut this wait short: the "x" at 500 ms is still returned, and
    // CheckBreak then ends the program. The "y" is there for the closing prompt.
    read = console.ReadKeys(1);
    console.CheckBreak();
    read += "unreachable";
  });
  EXPECT_EQ(read, "x");
  EXPECT_EQ(end.reason, EndReason::kBreak);
}

TEST(BreakTest, DiscardsTypeAheadWritesBreakAtTheCursorAndPrompts) {
  SimulatedMachine machine;
  machine.keys.Type("abc", 0);
  machine.keys.Type("z", 2000 * kMs);  // the key that answers the prompt
  machine.BreakAt(10 * kMs);
  const ProgramEnd end = machine.Run([](Console& console) {
    console.SetTextWindow(1, 25);
    console.SetColour(12, 1, 0);
    console.Locate(4, 30, 0);
    console.PrintLine("text");
    console.Locate(4, 35, 0);
    console.PauseSeconds(0.5F);
  });
  EXPECT_EQ(end.reason, EndReason::kBreak);
  const Screen& screen = machine.console.screen();
  // "text" fills columns 30 to 33, column 34 stays blank, and the break is written from the cursor
  // at column 35.
  EXPECT_EQ(RowText(screen, 4).substr(29), "text *Break*");
  // The colour set above would have given 0x1C; nothing was printed in this cell, so it keeps its
  // 0x07.
  EXPECT_EQ(screen.Cell(4, 35).attribute, 0x07) << "the system's text keeps each cell's colour";
  EXPECT_EQ(RowText(screen, 5), "Hit any key to return to system");
  EXPECT_GE(machine.clock.MonotonicNs(), 2000 * kMs) << "waited for a new key";
  // "abc" was thrown away and "z" used up by the prompt.
  EXPECT_EQ(machine.keys.Pending(), 0U);
  EXPECT_TRUE(screen.Cursor().visible);
  EXPECT_EQ(screen.Cursor().row, 6);
}

TEST(BreakTest, CtrlCAtTheClosingPromptCountsAsItsKey) {
  SimulatedMachine machine;
  machine.BreakAt(10 * kMs);           // the break that brings the prompt
  machine.BreakAt(200 * kMs);          // within the prompt's pause: thrown away as keys are
  machine.BreakAt(2000 * kMs);         // the answer
  machine.keys.Type("z", 9000 * kMs);  // keeps the input open
  const ProgramEnd end = machine.Run([](Console& console) { console.PauseSeconds(1.0F); });
  EXPECT_EQ(end.reason, EndReason::kBreak);
  EXPECT_GE(machine.clock.MonotonicNs(), 2000 * kMs) << "the break in the pause is no answer";
  EXPECT_LT(machine.clock.MonotonicNs(), 2100 * kMs) << "the break is the answer";
  // The "z" is still unread, so it was the break that ended the prompt and not a key.
  EXPECT_EQ(machine.keys.Pending(), 1U);
  EXPECT_EQ(RowText(machine.console.screen(), 2), "Hit any key to return to system");
  EXPECT_EQ(machine.console.screen().Cursor().row, 3) << "the prompt's line break";
}

TEST(BreakTest, NoPromptUnlessBothInputAndOutputAreTheConsole) {
  // Exactly one side is redirected in each round: the input in the first, the output in the
  // second.
  for (const bool output_redirected : {false, true}) {
    SimulatedMachine machine({.output_redirected = output_redirected,
                              .input_redirected = !output_redirected});
    // Without a prompt to discard them, keys typed ahead would be left to
    // whatever reads the input next, the Enter among them.
    machine.keys.Type("ls\r", 0);
    machine.keys.Type("z", 5000 * kMs);
    machine.BreakAt(0);
    const ProgramEnd end = machine.Run([](Console& console) { console.CheckBreak(); });
    EXPECT_EQ(end.reason, EndReason::kBreak);
    EXPECT_EQ(machine.keys.Pending(), 1U) << "the keys typed ahead are gone, the later one not";
    if (output_redirected) {
      EXPECT_EQ(machine.output.Text(), "*Break*");
    } else {
      EXPECT_EQ(RowText(machine.console.screen(), 1), "*Break*");
      EXPECT_EQ(RowText(machine.console.screen(), 3), "");
    }
    EXPECT_EQ(machine.clock.MonotonicNs(), 0) << "no pause, no key wait";
  }
}

TEST(FatalErrorTest, ReportNamesMessageLineModuleAndAddress) {
  struct Case {
    std::string module;
    ErrorCode code;
    // nullopt means that PassLine is not called, and the report then says "No line number in
    // module" where it would say "10 of module".
    std::optional<int> line;
    CodeAddress where;
    std::string expected;
  };
  // The module name is padded to eight columns: "FLIPSIE" leaves two blanks before "at",
  // "HAIRYLAR" one, and "X" eight. The address is always four upper-case hex digits on each side.
  const Case cases[] = {
      {"FLIPSIE", ErrorCode::kFileNotFound, std::nullopt, {0x0B0A, 0x0002},
       "File not found in line No line number in module FLIPSIE  at address 0B0A:0002"},
      {"FLIPSIE", ErrorCode::kIllegalFunctionCall, 10, {0xBEEF, 0x00A0},
       "Illegal function call in line 10 of module FLIPSIE  at address BEEF:00A0"},
      {"HAIRYLAR", ErrorCode::kBadFileMode, std::nullopt, {0, 0},
       "Bad file mode in line No line number in module HAIRYLAR at address 0000:0000"},
      {"X", ErrorCode::kPermissionDenied, std::nullopt, {1, 2},
       "Permission denied in line No line number in module X        at address 0001:0002"},
      {"X", ErrorCode::kPathFileAccessError, 20, {1, 2},
       "Path/File access error in line 20 of module X        at address 0001:0002"},
      {"X", ErrorCode::kPathNotFound, std::nullopt, {1, 2},
       "Path not found in line No line number in module X        at address 0001:0002"},
  };
  for (const Case& c : cases) {
    // Redirected output keeps the report as bytes and brings no closing prompt, so no key has to
    // be typed.
    SimulatedMachine machine({.module_name = c.module, .output_redirected = true});
    const ProgramEnd end = machine.Run([&](Console& console) {
      if (c.line) {
        console.PassLine(*c.line);
      }
      console.ReportFatalError(c.code, c.where);
    });
    EXPECT_EQ(end.reason, EndReason::kFatalError);
    // The report opens with a line break of its own, which is why it stands on row 2 when the
    // cursor was on row 1.
    EXPECT_EQ(machine.output.Text(), "\r\n" + c.expected + "\r\n");
  }
}

TEST(FatalErrorTest, MissingFileLineIs77CharactersOnRow2AndPromptOnRow4) {
  SimulatedMachine machine({.module_name = "FLIPSIE"});
  machine.keys.Type("k", 1000 * kMs);
  const ProgramEnd end = machine.Run([](Console& console) {
    console.SetTextWindow(1, 25);
    console.SetColour(15, 0, 0);
    console.ClearScreen();
    console.ReportFatalError(ErrorCode::kFileNotFound, {0x0001, 0x0002});
  });
  EXPECT_EQ(end.reason, EndReason::kFatalError);
  const Screen& screen = machine.console.screen();
  EXPECT_EQ(RowText(screen, 1), "");
  // "File not found" is 14 characters, " in line No line number in module " 34, the padded name 8,
  // " at address " 12 and the address 9.
  EXPECT_EQ(RowText(screen, 2).size(), 77U);
  EXPECT_EQ(RowText(screen, 2).substr(0, 14), "File not found");
  EXPECT_EQ(screen.Cell(2, 1).attribute, 0x0F);
  EXPECT_EQ(RowText(screen, 4), "Hit any key to return to system");
}

TEST(FatalErrorTest, ReportCharactersTakeTheColourOfTheCellsBeneath) {
  // With the input redirected there is no closing prompt to wait for a key.
  SimulatedMachine machine({.input_redirected = true});
  machine.Run([](Console& console) {
    console.SetTextWindow(1, 25);
    console.SetColour(2, 4, 0);
    console.Locate(2, 1, 0);
    // Colours columns 1 to 5 of row 2 as 0x42, background 4 and foreground 2, and leaves the cells
    // from column 6 on as they were.
    console.PrintLine("xxxxx");
    console.SetColour(15, 0, 0);
    console.Locate(1, 1, 0);
    console.ReportFatalError(ErrorCode::kBadFileMode, {});
  });
  const Screen& screen = machine.console.screen();
  EXPECT_EQ(screen.Cell(2, 1), (ScreenCell{'B', 0x42}));
  EXPECT_EQ(screen.Cell(2, 5), (ScreenCell{'f', 0x42}));
  // The sixth character of "Bad file mode" falls on an untouched cell. The colour in force, 15 on
  // 0, would have made it 0x0F.
  EXPECT_EQ(screen.Cell(2, 6), (ScreenCell{'i', 0x07}));
}

TEST(FatalErrorTest, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  struct Case {
    const char* name;
    void (*call)(Console&);
  };
  // Each call is made on a new console, so Locate is refused row 25 with no SetTextWindow before
  // it.
  const Case cases[] = {
      {"SetTextWindow", [](Console& c) { c.SetTextWindow(0, 25); }},
      {"SetColour", [](Console& c) { c.SetColour(32); }},
      {"Locate", [](Console& c) { c.Locate(25, 1); }},
      {"ReadKeys", [](Console& c) { c.ReadKeys(0); }},
      {"PauseSeconds", [](Console& c) { c.PauseSeconds(std::numeric_limits<float>::infinity()); }},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine({.output_redirected = true});
    const ProgramEnd end = machine.Run(c.call);
    EXPECT_EQ(end.reason, EndReason::kFatalError) << c.name;
    // These 27 characters take in the line break and the message; the line, module and address
    // after them are not compared.
    EXPECT_EQ(machine.output.Text().substr(0, 27), "\r\nIllegal function call in ") << c.name;
  }
}

TEST(EndTest, EveryEndIsObservableAndLeavesTheCursorShown) {
  struct Case {
    const char* name;
    EndReason reason;
    std::function<void(SimulatedMachine&)> arrange;
  };
  const Case cases[] = {
      {"normal", EndReason::kNormal, [](SimulatedMachine&) {}},
      {"end of input", EndReason::kEndOfInput, [](SimulatedMachine&) {}},
      {"break", EndReason::kBreak,
       [](SimulatedMachine& m) {
         m.BreakAt(0);
         m.keys.Type("k", 10);
       }},
      {"signal", EndReason::kSignal, [](SimulatedMachine& m) { m.SignalAt(30 * kMs, SIGTERM); }},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine;
    c.arrange(machine);
    // No key is scripted for these two, so ReadKeys has nothing to return and the end must come
    // from the pause or from that call.
    const bool wants_key = c.reason == EndReason::kEndOfInput || c.reason == EndReason::kSignal;
    const ProgramEnd end = machine.Run([&](Console& console) {
      console.SetTextWindow(1, 25);
      console.Locate(16, 1, 0);
      if (wants_key) {
        console.PauseSeconds(0.1F);
        console.ReadKeys(1);
      }
      console.CheckBreak();
      // Reached in the normal case alone; the other three must have left the body by now.
      console.EndProgram();
    });
    EXPECT_EQ(end.reason, c.reason) << c.name;
    if (c.reason == EndReason::kSignal) {
      EXPECT_EQ(end.signal_number, SIGTERM);
    } else {
      EXPECT_TRUE(machine.console.screen().Cursor().visible) << c.name;
    }
  }
}

TEST(RedirectedOutputTest, PrintLineWritesBytesAsTheyAreWithCrLfAndLeavesTheCells) {
  SimulatedMachine machine({.output_redirected = true});
  machine.Run([](Console& console) {
    console.SetTextWindow(1, 25);
    console.Locate(3, 10, 0);
    console.PrintLine("\xDB\xDC\x01 a");
    console.PrintLine("");
    // Redirected, the bell and the tab go out as plain bytes; on the display the bell character
    // rings, as the next test counts.
    console.PrintLine("\a\t");
  });
  EXPECT_EQ(machine.output.Text(), "\xDB\xDC\x01 a\r\n\r\n\a\t\r\n");
  EXPECT_EQ(machine.console.screen().Cell(3, 10).code, 0x20);
  EXPECT_EQ(machine.display.Updates(), 0);
}

TEST(DisplayTest, EveryScreenOperationIsShownAtOnce) {
  SimulatedMachine machine;
  // A value no count of updates can give, so a body that did not run fails the test.
  int shown_after_print = -1;
  machine.Run([&](Console& console) {
    console.Locate(2, 2, 0);
    // Taken after Locate, so that what moving the cursor shows is not counted with the print.
    const int before = machine.display.Updates();
    console.PrintLine("\aab");
    shown_after_print = machine.display.Updates() - before;
  });
  // One update for the whole line, not one for each character.
  EXPECT_EQ(shown_after_print, 1);
  EXPECT_EQ(machine.display.Bells(), 1);
}

}  // namespace
}  // namespace hairylark
