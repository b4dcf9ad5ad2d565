// The console's calls for programs brought over from the PC, on simulated
// devices: keys with their scan codes, with and without waiting; text
// without a line end; a line of input; a single tone; random numbers; a
// port's own error codes; and keys scripted to come once the screen shows a
// text.

#include "hairylark/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hairylark/simulated.h"
#include "tests/support/row_text.h"

namespace hairylark {
namespace {

// Runs small programs against a Console whose keyboard, clock, output and sound are simulated. A
// test first scripts keys and breaks at given moments, then runs the program, and afterwards looks
// at the screen, the captured output, the tones or the clock. A wait moves the simulated clock
// forward to the next event, so times can be compared exactly. Programs that are expected to end
// early run through machine.Run, which returns the ProgramEnd with its reason; what they read
// until then is kept in variables captured by reference.
constexpr std::int64_t kMs = kNanosPerMilli;

// Builds the string byte by byte, so that a 0x00 inside it survives; a string made from a literal
// would stop there.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (const int byte : bytes) {
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

TEST(ReadKeyIfAnyTest, GivesTheWaitingKeyOrNothingAndNeverWaits) {
  SimulatedMachine machine;
  machine.keys.Type("ab", 0);
  machine.keys.Type("c", 300 * kMs);
  Console& console = machine.console;
  EXPECT_EQ(console.ReadKeyIfAny(), "a");
  EXPECT_EQ(console.ReadKeyIfAny(), "b");
  EXPECT_EQ(console.ReadKeyIfAny(), "") << "c is not typed yet";
  EXPECT_EQ(machine.clock.MonotonicNs(), 0) << "a poll never waits";
  // Up to 299 ms c must stay hidden, and one millisecond later, at exactly 300 ms, it must be
  // there: a key counts as typed from its own moment on.
  machine.clock.Advance(299 * kMs);
  EXPECT_EQ(console.ReadKeyIfAny(), "");
  machine.clock.Advance(1 * kMs);
  EXPECT_EQ(console.ReadKeyIfAny(), "c");
  EXPECT_EQ(machine.clock.MonotonicNs(), 300 * kMs);
}

TEST(ReadKeyIfAnyTest, AtTheEndOfTheInputTheProgramEnds) {
  for (const bool redirected : {false, true}) {
    SimulatedMachine machine({.input_redirected = redirected});
    machine.keys.Type("q", 0);
    std::string read;
    const ProgramEnd end = machine.Run([&](Console& console) {
      read += console.ReadKeyIfAny();
      // This second poll finds the input used up and ends the program, so the line after it does
      // not run and read keeps just the q. An empty string here would let a program that polls in
      // a loop run for ever.
      read += console.ReadKeyIfAny();
      read += "unreachable";
    });
    EXPECT_EQ(end.reason, EndReason::kEndOfInput) << redirected;
    EXPECT_EQ(read, "q");
  }
}

TEST(ReadKeyIfAnyTest, ABreakRequestActsAtThePollAsBeforeAnyStep) {
  SimulatedMachine machine;
  machine.keys.Type("x", 0);
  // Typed well after the break, since a key already waiting when the break acts is thrown away
  // with it and could not answer the prompt.
  machine.keys.Type("k", 2000 * kMs);  // the closing prompt's key
  machine.BreakAt(0);
  const ProgramEnd end = machine.Run([](Console& console) {
    console.SetTextWindow(1, 25);
    static_cast<void>(console.ReadKeyIfAny());
  });
  EXPECT_EQ(end.reason, EndReason::kBreak);
  EXPECT_EQ(RowText(machine.console.screen(), 1), "*Break*");
  EXPECT_EQ(machine.keys.Pending(), 0U) << "x went with the break, k answered the prompt";
}

// The PC's scan codes of the keys without a character, as its keyboard
// documentation lists them.
struct ScanCase {
  const char* key;
  int scan_code;
};
constexpr ScanCase kScanCases[] = {
    {"Up", 0x48},   {"Down", 0x50}, {"Left", 0x4B}, {"Right", 0x4D}, {"Home", 0x47},
    {"End", 0x4F},  {"PgUp", 0x49}, {"PgDn", 0x51}, {"Ins", 0x52},   {"Del", 0x53},
    {"F1", 0x3B},   {"F5", 0x3F},   {"F10", 0x44},  {"F12", 0x86},   {"Ctrl-Left", 0x73},
    {"Alt-X", 0x2D},
};

TEST(ReadKeyTest, AKeyWithoutACharacterIsZeroAndItsScanCodeButReadKeysGivesTheZeroAlone) {
  for (const ScanCase& c : kScanCases) {
    SimulatedMachine machine;
    // Pressed three times, one for each way of reading below: two of them give the pair 0x00 and
    // scan code, ReadKeys just the 0x00.
    machine.keys.Press(static_cast<std::uint8_t>(c.scan_code), 0);
    machine.keys.Press(static_cast<std::uint8_t>(c.scan_code), 0);
    machine.keys.Press(static_cast<std::uint8_t>(c.scan_code), 0);
    EXPECT_EQ(machine.console.ReadKeyIfAny(), Bytes({0x00, c.scan_code})) << c.key;
    EXPECT_EQ(machine.console.ReadKey(), Bytes({0x00, c.scan_code})) << c.key;
    EXPECT_EQ(machine.console.ReadKeys(1), Bytes({0x00})) << c.key;
  }
}

TEST(ReadKeyTest, WaitsForTheKeyAndABreakMeanwhileActsAtTheNextStep) {
  SimulatedMachine machine;
  // Falls while ReadKey waits for the key at 500 ms. The key is still returned, and the break acts
  // at CheckBreak; InputLine differs here and ends at once.
  machine.BreakAt(100 * kMs);
  machine.keys.Press(0x50, 500 * kMs);
  // Answers the closing prompt that follows the break.
  machine.keys.Type("k", 1500 * kMs);
  std::string read;
  const ProgramEnd end = machine.Run([&](Console& console) {
    read = console.ReadKey();
    console.CheckBreak();
    read += "unreachable";
  });
  EXPECT_EQ(read, Bytes({0x00, 0x50}));
  EXPECT_EQ(end.reason, EndReason::kBreak);
  EXPECT_GE(machine.clock.MonotonicNs(), 500 * kMs);
}

TEST(ReadKeyTest, FromARedirectedInputAZeroByteAndTheByteAfterItAreOneKey) {
  SimulatedMachine machine({.input_redirected = true});
  // Five bytes that make four keys: a, then 0x00 with 0x48 as one key, then b, then the last 0x00,
  // whose scan code is given as 0x00.
  machine.keys.Type(Bytes({'a', 0x00, 0x48, 'b', 0x00}), 0);
  std::vector<std::string> keys;
  const ProgramEnd end = machine.Run([&](Console& console) {
    // Has no exit of its own: the ReadKey after the last byte ends the program.
    for (;;) {
      keys.push_back(console.ReadKey());
    }
  });
  const std::vector<std::string> expected = {"a", Bytes({0x00, 0x48}), "b", Bytes({0x00, 0x00})};
  EXPECT_EQ(keys, expected) << "a 0x00 at the very end has no scan code";
  EXPECT_EQ(end.reason, EndReason::kEndOfInput);

  SimulatedMachine bytes({.input_redirected = true});
  bytes.keys.Type(Bytes({0x00, 0x48}), 0);
  EXPECT_EQ(bytes.console.ReadKeys(2), Bytes({0x00, 0x48})) << "ReadKeys takes bytes as they are";
}

TEST(PrintTextTest, WritesWithoutALineEndAndWrapsAsPrintLineDoes) {
  SimulatedMachine machine;
  Console& console = machine.console;
  console.SetTextWindow(1, 25);
  console.Locate(3, 1, 0);
  for (const char digit : std::string("12345")) {
    console.PrintText(std::string(1, digit));
  }
  EXPECT_EQ(RowText(console.screen(), 3), "12345") << "echoed digits stay on one line";
  // Five digits from column 1 leave the cursor at column 6, hidden as Locate set it.
  EXPECT_EQ(console.screen().Cursor(), (CursorState{3, 6, false}));

  // Across the line end: the rest goes on at column 1 of the next row.
  console.Locate(5, 1, 0);
  // 83 characters are more than a whole row holds. They begin where the cursor stands, fill row 5
  // with 80 and put the other three on row 6.
  console.PrintText(std::string(80, 'a') + "bcd");
  EXPECT_EQ(RowText(console.screen(), 5), std::string(80, 'a'));
  EXPECT_EQ(RowText(console.screen(), 6), "bcd");
  EXPECT_EQ(console.screen().Cursor(), (CursorState{6, 4, false}));

  // A text that does not fit the rest of the row begins on the next one,
  // as in PrintLine; a byte at column 80 leaves the cursor at column 81.
  console.Locate(8, 78, 0);
  // From column 78 three cells are left, 78 to 80. Four characters do not fit, so the whole text
  // moves to row 9 and row 8 stays empty; the three of xyz below stay on row 8.
  console.PrintText("wxyz");
  EXPECT_EQ(RowText(console.screen(), 8), "");
  EXPECT_EQ(RowText(console.screen(), 9), "wxyz");
  console.Locate(8, 78, 0);
  console.PrintText("xyz");
  EXPECT_EQ(RowText(console.screen(), 8), std::string(77, ' ') + "xyz") << "it just fits";
  console.Locate(10, 80, 0);
  console.PrintText("p");
  EXPECT_EQ(console.screen().Cell(10, 80).code, 'p');
  // Column 81 stands for a full row whose wrap is still to come: the cursor moves to the next row
  // when another byte is written, here the q.
  EXPECT_EQ(console.screen().Cursor(), (CursorState{10, 81, false}));
  console.PrintText("q");
  EXPECT_EQ(console.screen().Cell(11, 1).code, 'q');

  // Control codes act as in PrintLine.
  console.Locate(12, 1, 0);
  // The CR goes on to the start of row 13, c is written there, 0x1D steps back one column and d
  // replaces c. The literal is split because d is a hex digit and would join the escape before it.
  console.PrintText("ab\rc\x1d" "d");
  EXPECT_EQ(RowText(console.screen(), 12), "ab");
  EXPECT_EQ(RowText(console.screen(), 13), "d");
}

TEST(PrintTextTest, OnTheWindowsLastRowItScrollsOnlyWhenTheTextGoesPastColumn80) {
  SimulatedMachine machine;
  Console& console = machine.console;
  console.SetTextWindow(1, 25);
  console.Locate(1, 1, 0);
  console.PrintLine("top");
  console.Locate(2, 1, 0);
  console.PrintLine("second");
  console.SetColour(15, 1);
  console.Locate(25, 1, 0);
  console.PrintText("SCORE 7");
  console.Locate(25, 76, 0);
  // Five characters from column 76 end exactly at column 80, the last cell of the window. The
  // cursor waits at column 81 and nothing has scrolled.
  console.PrintText("TIME5");
  EXPECT_EQ(RowText(console.screen(), 1), "top") << "no scroll yet";
  EXPECT_EQ(RowText(console.screen(), 25), "SCORE 7" + std::string(68, ' ') + "TIME5");
  EXPECT_EQ(console.screen().Cursor(), (CursorState{25, 81, false}));

  // The one byte more that needs a new row: the window moves up and the text begins at column 1 of
  // row 25.
  console.PrintText("!");
  EXPECT_EQ(RowText(console.screen(), 1), "second") << "the window scrolled up a row";
  EXPECT_EQ(RowText(console.screen(), 24).substr(0, 7), "SCORE 7");
  EXPECT_EQ(RowText(console.screen(), 25), "!");
  // Column 2 was not written after the scroll, so its attribute comes from the scroll's own
  // filling: background 1 in the high four bits and foreground 15 in the low, 0x1F.
  EXPECT_EQ(console.screen().Cell(25, 2).attribute, 0x1F) << "the new row in the colours";
}

TEST(PrintTextTest, RedirectedItWritesTheBytesWithoutCrLf) {
  SimulatedMachine machine({.output_redirected = true});
  machine.Run([](Console& console) {
    console.PrintText("SCORE ");
    console.PrintText("\xDB" "7");
    console.PrintLine("!");
    console.PrintText("\t");
  });
  // The line end comes from PrintLine alone, and 0xDB goes out as the single byte it is, not as
  // UTF-8. The cell check below shows that the screen is left untouched.
  EXPECT_EQ(machine.output.Text(), "SCORE \xDB" "7!\r\n\t");
  EXPECT_EQ(machine.console.screen().Cell(1, 1).code, 0x20);
}

// A machine on which a line is typed after a "?" at row 10, column 4, in
// yellow on blue.
struct TypedLine {
  std::string line;
  ProgramEnd end;
  // Set from the screen once InputLine has returned. When the program ends inside InputLine, it
  // keeps this value and line stays empty.
  bool cursor_shown_after = true;
};

// Prints the prompt in column 4, so the first character typed lands in column 5. The tests below
// count their columns from there. Yellow 14 on blue 1 makes the attribute 0x1E.
TypedLine TypeLine(SimulatedMachine& machine, int max_length) {
  TypedLine typed;
  typed.end = machine.Run([&](Console& console) {
    console.SetTextWindow(1, 25);
    console.SetColour(14, 1);
    console.Locate(10, 4, 0);
    console.PrintText("?");
    typed.line = console.InputLine(max_length);
    typed.cursor_shown_after = console.screen().Cursor().visible;
  });
  return typed;
}

TEST(InputLineTest, EchoesInTheColoursWithTheCursorShownAndEndsAtEnter) {
  SimulatedMachine machine;
  machine.keys.Type("AN", 100 * kMs);
  machine.keys.Type("N\r", 200 * kMs);
  bool cursor_shown_while_waiting = false;
  // Runs between the two groups of keys, while InputLine is waiting, which is the one time the
  // cursor should be visible.
  machine.clock.At(150 * kMs,
                   [&] { cursor_shown_while_waiting = machine.console.screen().Cursor().visible; });
  const TypedLine typed = TypeLine(machine, 10);
  EXPECT_EQ(typed.line, "ANN");
  const Screen& screen = machine.console.screen();
  EXPECT_EQ(RowText(screen, 10), "   ?ANN");
  EXPECT_EQ(screen.Cell(10, 5).attribute, 0x1E);
  EXPECT_EQ(screen.Cell(10, 7).attribute, 0x1E);
  // The line ends at the moment of the Enter, with no delay added for the echo.
  EXPECT_EQ(machine.clock.MonotonicNs(), 200 * kMs);
  EXPECT_TRUE(cursor_shown_while_waiting);
  EXPECT_FALSE(typed.cursor_shown_after) << "as it was before";
  EXPECT_EQ(screen.Cursor().row, 10);
  // The prompt in column 4 and three characters in 5 to 7 leave the cursor at 8.
  EXPECT_EQ(screen.Cursor().column, 8) << "after the text, no line end";
}

TEST(InputLineTest, BackspaceEscAndTheLengthLimit) {
  struct Case {
    const char* name;
    std::string keys;
    int max_length;
    std::string line;
    std::string row;    // row 10 afterwards
    // The row's text leaves out trailing blanks, so an erased cell has to be looked at by itself.
    // In ANX the X stands in column 7; after the Backspace that cell must hold a blank in the
    // current colours.
    int erased_column;  // a cell erased and left blank, 0 for none
  };
  // The limit counts what is in the line now, not the keys pressed: with room for three, ABC,
  // Backspace, D, E gives ABD, where the Backspace makes room for D and E is dropped. From the
  // keyboard LF is ignored like other control codes, and CR ends the line.
  const Case cases[] = {
      {"Backspace erases the last character", "ANX\bN\r", 10, "ANN", "   ?ANN", 0},
      {"Backspace erases, and leaves a blank", "ANX\b\r", 10, "AN", "   ?AN", 7},
      {"Backspace with nothing typed leaves the prompt", "\b\bA\r", 10, "A", "   ?A", 0},
      {"Esc erases the whole line", "XYZ\x1b" "AB\r", 10, "AB", "   ?AB", 7},
      {"characters beyond the limit are ignored", "ABCDE\r", 3, "ABC", "   ?ABC", 0},
      {"room again after a Backspace", "ABC\bDE\r", 3, "ABD", "   ?ABD", 0},
      {"control codes are ignored", "A\t\x01" "B\n\r", 10, "AB", "   ?AB", 0},
      {"CP437 characters are characters", "\x82t\x82\r", 10, "\x82t\x82", "   ?\x82t\x82", 0},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine;
    machine.keys.Type(c.keys, 0);
    const TypedLine typed = TypeLine(machine, c.max_length);
    EXPECT_EQ(typed.line, c.line) << c.name;
    EXPECT_EQ(RowText(machine.console.screen(), 10), c.row) << c.name;
    if (c.erased_column != 0) {
      EXPECT_EQ(machine.console.screen().Cell(10, c.erased_column), (ScreenCell{0x20, 0x1E}))
          << c.name << ": a blank in the colours";
    }
  }
}

TEST(InputLineTest, KeysWithoutACharacterAreIgnored) {
  SimulatedMachine machine;
  machine.keys.Type("A", 0);
  // 0x48 and 0x4B are also the letters H and K. If the scan codes were taken for characters, the
  // line would read AHKB.
  machine.keys.Press(0x48, 0);
  machine.keys.Press(0x4B, 0);
  machine.keys.Type("B\r", 0);
  EXPECT_EQ(TypeLine(machine, 10).line, "AB");
}

TEST(InputLineTest, TheEchoWrapsAtTheLineEndAndBackspaceGoesBackOverIt) {
  SimulatedMachine machine;
  machine.keys.Type("abcd", 0);
  machine.keys.Type("\b\b", 100 * kMs);
  machine.keys.Type("\b\r", 200 * kMs);
  Screen shown_at_100ms;
  // Copies the screen after the two Backspaces at 100 ms and before the last one at 200 ms. From
  // column 79, a and b fill row 1, and c and d go to row 2; by now d and c are gone and the cursor
  // is at the start of row 2.
  machine.clock.At(150 * kMs, [&] { shown_at_100ms = machine.console.screen(); });
  std::string line;
  machine.Run([&](Console& console) {
    console.SetTextWindow(1, 25);
    console.Locate(1, 79, 0);
    line = console.InputLine(10);
  });
  EXPECT_EQ(shown_at_100ms.Cell(1, 79).code, 'a');
  EXPECT_EQ(shown_at_100ms.Cell(1, 80).code, 'b');
  EXPECT_EQ(shown_at_100ms.Cell(2, 1).code, 0x20) << "c erased";
  EXPECT_EQ(shown_at_100ms.Cursor().row, 2);
  EXPECT_EQ(shown_at_100ms.Cursor().column, 1);
  EXPECT_EQ(line, "a");
  // The third Backspace starts from column 1 of row 2 and has to go back to column 80 of row 1.
  EXPECT_EQ(machine.console.screen().Cell(1, 80).code, 0x20) << "b erased across the line end";
  EXPECT_EQ(machine.console.screen().Cursor().row, 1);
  EXPECT_EQ(machine.console.screen().Cursor().column, 80);
}

TEST(InputLineTest, RedirectedInputIsReadToItsLineEndAndTheEndGivesWhatCameBefore) {
  SimulatedMachine machine({.input_redirected = true});
  // CR LF counts as one line end and so does a lone LF. Backspace still edits, so BOX becomes BOB.
  // Of CHARLOTTE the limit of 5 keeps CHARL, and the remaining letters are dropped up to the line
  // end, not left for the next call.
  machine.keys.Type("ANN\r\nBOX\bB\nCHARLOTTE\n\r\nDEB", 0);
  std::vector<std::string> lines;
  const ProgramEnd end = machine.Run([&](Console& console) {
    lines.push_back(console.InputLine(5));
    lines.push_back(console.InputLine(5));
    lines.push_back(console.InputLine(5));
    lines.push_back(console.InputLine(5));  // the CR LF after CHARLOTTE's LF: one empty line
    lines.push_back(console.InputLine(5));  // the last line, without a line end
    lines.push_back(console.InputLine(5));  // nothing is left: the program ends
    lines.push_back("unreachable");
  });
  const std::vector<std::string> expected = {"ANN", "BOB", "CHARL", "", "DEB"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(end.reason, EndReason::kEndOfInput);
}

TEST(InputLineTest, RedirectedOutputGetsNoEchoAndTheCellsStay) {
  SimulatedMachine machine({.output_redirected = true});
  machine.keys.Type("ANN\r", 0);
  std::string line;
  machine.Run([&](Console& console) {
    console.PrintText("Name? ");
    line = console.InputLine(8);
    console.PrintLine("!");
  });
  EXPECT_EQ(line, "ANN");
  // Neither the typed letters nor the Enter appear in the output, so the text printed next follows
  // the prompt directly.
  EXPECT_EQ(machine.output.Text(), "Name? !\r\n");
  EXPECT_EQ(machine.console.screen().Cell(1, 1).code, 0x20);
}

TEST(InputLineTest, ABreakEndsTheProgramAtOnceAndTheConsolesEndOfInputWithNothingTyped) {
  SimulatedMachine machine;
  machine.BreakAt(100 * kMs);
  machine.keys.Type("AB", 0);
  machine.keys.Type("C\r", 1000 * kMs);
  machine.keys.Type("k", 2000 * kMs);  // for the closing prompt
  const TypedLine typed = TypeLine(machine, 10);
  EXPECT_EQ(typed.end.reason, EndReason::kBreak);
  // AB had been echoed before the break at 100 ms, and the message follows from the cursor, on the
  // same row.
  EXPECT_EQ(RowText(machine.console.screen(), 10), "   ?AB*Break*") << "before C came";
  // C, Enter and k were still to come at the break; the prompt took C and left two.
  EXPECT_EQ(machine.keys.Pending(), 2U) << "C answered the closing prompt";

  SimulatedMachine ended;
  EXPECT_EQ(TypeLine(ended, 10).end.reason, EndReason::kEndOfInput);
  SimulatedMachine ended_midway;
  // No Enter follows. The end of the input closes a line that has begun, whereas the empty input
  // above ends the program.
  ended_midway.keys.Type("AB", 0);
  EXPECT_EQ(TypeLine(ended_midway, 10).line, "AB") << "what came before the end";
}

TEST(SoundTest, ATonesPitchAndLengthToTheTicksAfterWhatPlays) {
  SimulatedMachine machine;
  machine.Run([](Console& console) {
    // A second has 1193182 / 2048, about 582.6, ticks, and lengths are rounded to the nearest: 0.5
    // s is 291.3, so 291, and 0.0009 s is 0.52, so 1. MB puts the music in the background, so that
    // the calls below queue up without waiting.
    console.PlayTune("MB T120 L4 C");  // 175 units of tone, 25 of gap: 262 + 37 ticks
    console.Sound(440, 0.5F);          // 291.3 ticks
    console.Sound(37, 0.1F);           // 58.3 ticks
    console.Sound(32767, 0.0F);        // less than a tick: nothing
    console.Sound(1000, 0.0008F);      // under half a tick: nothing
    console.Sound(1000, 0.0009F);      // over half a tick: one
    // The queue lasts 299 + 291 + 58 + 1 = 649 ticks, a little over a second, so two seconds are
    // enough for the last tone to have started.
    console.PauseSeconds(2.0F);        // until they have all sounded
  });
  const std::vector<ScheduledSound> tones = machine.tones.TonesStarted();
  // The note C and three of the five sounds: the two that round to no ticks leave no entry.
  ASSERT_EQ(tones.size(), 4U);
  EXPECT_EQ(tones[1].sound, (TuneSound{TuneSoundKind::kTone, 440, 291}));
  EXPECT_EQ(tones[1].start_tick, 262 + 37) << "queued behind the note and its gap";
  EXPECT_EQ(tones[2].sound, (TuneSound{TuneSoundKind::kTone, 37, 58}));
  EXPECT_EQ(tones[2].start_tick, 262 + 37 + 291);
  EXPECT_EQ(tones[3].sound, (TuneSound{TuneSoundKind::kTone, 1000, 1}));
}

TEST(SoundTest, InTheForegroundItReturnsOnceItHasSoundedInTheBackgroundAtOnce) {
  SimulatedMachine foreground;
  foreground.console.Sound(880, 1.0F);  // 582.6 ticks: 583
  // 583 ticks are slightly more than the second asked for, about 1.0007 s. The product is formed
  // before the division, in 64 bits, so that no fraction is lost early.
  EXPECT_EQ(foreground.clock.MonotonicNs(), 583LL * 2048 * kNanosPerSecond / 1193182);

  SimulatedMachine background;
  // Plays no note; it switches to background music, so the Sound after it returns while the clock
  // is still at 0.
  background.console.PlayTune("MB");
  background.console.Sound(880, 1.0F);
  EXPECT_EQ(background.clock.MonotonicNs(), 0);
  EXPECT_EQ(background.tones.TonesStarted().size(), 1U) << "playing at once";
}

TEST(SoundTest, AFrequencyOrLengthOutOfRangeIsAnIllegalFunctionCall) {
  struct Case {
    int frequency_hz;
    float seconds;
  };
  // The frequencies lie one step outside 37 to 32767, the range the first sound test uses at both
  // ends. NaN has its own row because it is neither less nor greater than any limit, so a check
  // for too small or too large values does not catch it.
  const Case cases[] = {
      {36, 1.0F},
      {32768, 1.0F},
      {440, -0.01F},
      {440, std::numeric_limits<float>::quiet_NaN()},
      {440, std::numeric_limits<float>::infinity()},
      {440, 112.487F},  // 65535.9 ticks: 65536, one more than a sound can last
  };
  for (const Case& c : cases) {
    SimulatedMachine machine({.output_redirected = true});
    const ProgramEnd end =
        machine.Run([&](Console& console) { console.Sound(c.frequency_hz, c.seconds); });
    EXPECT_EQ(end.reason, EndReason::kFatalError) << c.frequency_hz << " Hz, " << c.seconds << " s";
    // 27 characters are the CR LF and the message up to the blank after "in"; the place of the
    // error that follows is not compared.
    EXPECT_EQ(machine.output.Text().substr(0, 27), "\r\nIllegal function call in ");
    EXPECT_TRUE(machine.tones.TonesStarted().empty());
  }
  SimulatedMachine longest;
  longest.console.PlayTune("MB");
  // The accepted side of the limit: 65535 ticks still pass, while the last case above rounds to
  // 65536 and is refused.
  longest.console.Sound(37, 112.4855F);  // 65535.0 ticks, the longest a sound can last
  EXPECT_EQ(longest.tones.TonesStarted().at(0).sound.duration_ticks, 65535);
}

// Draws from the machine's generator, so a second call goes on in the sequence and does not start
// it again.
std::vector<float> RandomNumbers(SimulatedMachine& machine, int count) {
  std::vector<float> numbers;
  numbers.reserve(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) {
    numbers.push_back(machine.console.Random());
  }
  return numbers;
}

TEST(RandomTest, TheSameSequenceOnEveryRunUnlessSeededAndTheSameForTheSameSeed) {
  SimulatedMachine first;
  SimulatedMachine second;
  const std::vector<float> unseeded = RandomNumbers(first, 100);
  EXPECT_EQ(RandomNumbers(second, 100), unseeded);

  // Both machines have drawn 100 numbers by now. The seed must set the whole state, whatever was
  // drawn before it.
  first.console.Randomize(1234);
  second.console.Randomize(1234);
  const std::vector<float> seeded = RandomNumbers(first, 100);
  EXPECT_EQ(RandomNumbers(second, 100), seeded);
  EXPECT_NE(seeded, unseeded);
  first.console.Randomize(1234);
  EXPECT_EQ(RandomNumbers(first, 100), seeded) << "a seed starts its sequence again";
  // The neighbouring seed must already give a different sequence.
  first.console.Randomize(1235);
  EXPECT_NE(RandomNumbers(first, 100), seeded);
}

TEST(RandomTest, NumbersLieInZeroToOneAndSpreadOverIt) {
  SimulatedMachine machine;
  machine.console.Randomize(7);
  std::vector<int> tenths(10, 0);
  constexpr int kCount = 20000;
  for (const float number : RandomNumbers(machine, kCount)) {
    ASSERT_GE(number, 0.0F);
    // Stops the test before the count below: 1.0 would give index 10, one past the last of the ten
    // counters.
    ASSERT_LT(number, 1.0F);
    ++tenths[static_cast<std::size_t>(number * 10.0F)];
  }
  for (const int count : tenths) {
    // Expects 2000 numbers in each tenth, give or take 400. The seed is fixed, so the result is
    // the same on each run.
    EXPECT_NEAR(count, kCount / 10.0, kCount / 50.0) << "each tenth about as often";
  }
}

TEST(PortErrorTest, APortsOwnCodesGetItsMessagesInTheReportAndTheEndSaysWhichCode) {
  struct Case {
    ErrorCode code;
    // Decides whether SetErrorMessage is called at all. Code 99 without a message falls back to
    // "Unprintable error", and the last case shows that a port's text replaces the one a known
    // code has.
    std::string message;  // given by the port; empty for none
    std::string report;
  };
  const Case cases[] = {
      {ErrorCode{61}, "Disk full",
       "Disk full in line No line number in module GUESS    at address 1234:0042"},
      {ErrorCode{99}, "",
       "Unprintable error in line No line number in module GUESS    at address 1234:0042"},
      {ErrorCode::kFileNotFound, "Fichier absent",
       "Fichier absent in line No line number in module GUESS    at address 1234:0042"},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine({.module_name = "GUESS"});
    machine.keys.Type("k", 1000 * kMs);
    const ProgramEnd end = machine.Run([&](Console& console) {
      console.SetTextWindow(1, 25);
      if (!c.message.empty()) {
        console.SetErrorMessage(c.code, c.message);
      }
      // Segment and offset appear in the report as four hex digits each, 1234:0042.
      console.ReportFatalError(c.code, CodeAddress{0x1234, 0x0042});
    });
    EXPECT_EQ(end.reason, EndReason::kFatalError);
    EXPECT_EQ(end.error_code, c.code);
    // The report stands on row 2 and the closing prompt on row 4, the rows between them staying
    // free.
    EXPECT_EQ(RowText(machine.console.screen(), 2), c.report);
    EXPECT_EQ(RowText(machine.console.screen(), 4), "Hit any key to return to system");
    EXPECT_GE(machine.clock.MonotonicNs(), 1000 * kMs) << "the closing prompt waited";
  }
}

TEST(ScriptedKeysTest, KeysTypedOnceTheScreenShowsATextReadTopToBottom) {
  SimulatedMachine machine;
  machine.keys.TypeOnceShown("Your guess?", "42\r");
  machine.keys.TypeOnceShown("Too high", "17\r", 500 * kMs);
  machine.keys.PressOnceShown("Right", 0x4D);
  // Its moment is 0, but keys leave the script in the order they were added, so it cannot overtake
  // those that wait for a text.
  machine.keys.Type("!", 0);  // after the keys above, whatever its moment
  std::vector<std::string> read;
  std::vector<std::int64_t> times;
  const ProgramEnd end = machine.Run([&](Console& console) {
    console.SetTextWindow(1, 25);
    // Puts the first prompt at 1000 ms. The 42 is typed then, and Too high shows at the same
    // moment, so 17 with its delay of 500 ms comes at 1500 ms.
    console.PauseSeconds(1.0F);
    console.PrintText("Your guess? ");
    read.push_back(console.InputLine(4));
    times.push_back(machine.clock.MonotonicNs());
    // InputLine leaves the cursor behind the typed text, so the program ends the line itself
    // before it prints on.
    console.PrintLine("");
    console.PrintText("Too high. Your guess? ");
    read.push_back(console.InputLine(4));
    times.push_back(machine.clock.MonotonicNs());
    console.PrintLine("");
    console.PrintLine("Right!");
    read.push_back(console.ReadKey());
    read.push_back(console.ReadKey());
    // Two keys are left for the three ReadKey calls, the press and the exclamation mark; this one
    // finds the input at its end and stops the program.
    read.push_back(console.ReadKey());
  });
  const std::vector<std::string> expected = {"42", "17", Bytes({0x00, 0x4D}), "!"};
  EXPECT_EQ(read, expected);
  ASSERT_EQ(times.size(), 2U);
  EXPECT_EQ(times[0], 1000 * kMs) << "typed as soon as the prompt showed";
  EXPECT_EQ(times[1], 1500 * kMs) << "half a second after the second prompt showed";
  EXPECT_EQ(end.reason, EndReason::kEndOfInput);
}

TEST(ScriptedKeysTest, APollComesBackEmptyUntilTheTextShowsAndAWaitWithoutItIsTheEnd) {
  SimulatedMachine machine;
  machine.keys.TypeOnceShown("GO", "x");
  std::vector<std::string> polls;
  const ProgramEnd end = machine.Run([&](Console& console) {
    // Gives an empty string although no key can be read yet: a key still waiting for its text
    // keeps the input open, whereas a poll with nothing left in the script ends the program.
    polls.push_back(console.ReadKeyIfAny());
    console.PrintText("GO");
    polls.push_back(console.ReadKeyIfAny());
    console.ReadKeys(1);  // no key is left
  });
  const std::vector<std::string> expected = {"", "x"};
  EXPECT_EQ(polls, expected);
  EXPECT_EQ(end.reason, EndReason::kEndOfInput);

  SimulatedMachine never;
  never.keys.TypeOnceShown("Your name?", "ANN\r");
  const ProgramEnd wrong = never.Run([](Console& console) {
    console.PrintText("Name: ");
    // Waits for a text that cannot appear any more, as the program prints nothing while it waits.
    // This counts as the end of the input, so a wrong script ends the test and does not hang it.
    console.InputLine(8);
  });
  EXPECT_EQ(wrong.reason, EndReason::kEndOfInput) << "a script that waits for the wrong text";
}

}  // namespace
}  // namespace hairylark
