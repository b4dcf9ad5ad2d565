// The row plan, through the renderer: the cells that differ drawn the
// shortest way (page order or a pen at a time; rows shifted, their ends
// erased, the page's lower rows erased), and the sliver rule. Each drawing
// is read back through a small terminal (tests/console/fake_terminal.h).

#include "console/terminal/private/row_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/terminal/private/terminal_renderer.h"
#include "hairylark/cp437.h"
#include "tests/console/fake_terminal.h"
#include "tests/console/renderer_harness.h"
#include "tests/console/row_shift_cases.h"

namespace hairylark {
namespace {

using testing::FakeTerminal;
using testing::Put;
using testing::RenderCells;
using testing::RenderChanges;
using testing::Style;

// The SGR sequences that send a colour in 24 bits.
int RgbColoursSent(const std::string& out) {
  int sent = 0;
  for (std::size_t at = out.find(";2;"); at != std::string::npos; at = out.find(";2;", at + 1)) {
    ++sent;
  }
  return sent;
}

// A batch of cells in two pens that alternate along the row (the producer's
// checkered frame): the second pen is the first one's colours swapped, and
// comes by reverse video rather than by its colours sent again. One where
// page order is shorter (a word with one letter in another colour) goes in
// page order.
TEST(RowPlanTest, ABatchInSeveralPensGoesOutInTheShorterOrder) {
  Screen screen;
  TerminalRenderer renderer(Style(ColourMode::kTrueColour));
  FakeTerminal terminal(kRows, kColumns);
  terminal.Feed(RenderChanges(renderer, screen));
  for (int column = 60; column < 80; ++column) {
    Put(screen, 17, column, 0xDB, (column / 2) % 2 == 0 ? 0x12 : 0x21);
  }
  const std::string checkered = RenderChanges(renderer, screen);
  terminal.Feed(checkered);
  EXPECT_EQ(RgbColoursSent(checkered), 2) << "green and blue, once each";
  for (int column = 60; column < 80; ++column) {
    const FakeTerminal::Pen shown = terminal.At(17, column).pen.Shown();
    EXPECT_EQ(shown.foreground, (column / 2) % 2 == 0 ? "38;2;0;170;0" : "38;2;0;0;170")
        << "column " << column;
    EXPECT_EQ(shown.background, (column / 2) % 2 == 0 ? "48;2;0;0;170" : "48;2;0;170;0")
        << "column " << column;
  }

  // In 16 colours a pen costs little, and going back for the yellow letter
  // would cost more than changing the pen twice.
  Screen text;
  TerminalRenderer sixteen(Style(ColourMode::k16));
  FakeTerminal terminal16(kRows, kColumns);
  terminal16.Feed(RenderChanges(sixteen, text));
  const std::string words = "Hello, world!";
  for (std::size_t k = 0; k < words.size(); ++k) {
    Put(text, 5, 10 + static_cast<int>(k), static_cast<std::uint8_t>(words[k]),
        k == 1 ? 0x0E : 0x07);
  }
  const std::string hello = RenderCells(sixteen, text);
  terminal16.Feed(hello);
  EXPECT_EQ(hello, std::string("\x1b[5;10HH\x1b[93me\x1b[37mllo,\0 world!", 31));
  EXPECT_EQ(terminal16.Text(5).substr(9, words.size()), words);
  EXPECT_EQ(terminal16.UnknownSequences(), 0);
}

// Each row shift case: the bytes shift the row (or write it) as the case
// says, and the terminal ends up as a full repaint of the new screen draws
// it, margin and all.
TEST(RowPlanTest, RowsWhoseCellsMovedSidewaysAreShiftedWhereThatIsShorter) {
  for (const testing::RowShiftCase& c : testing::kRowShiftCases) {
    Screen screen = testing::ScreenBefore(c);
    TerminalRenderer renderer(Style(ColourMode::k16), c.size);
    FakeTerminal terminal(c.size.rows, c.size.columns);
    terminal.Feed(RenderChanges(renderer, screen));
    testing::ChangeToAfter(c, screen);
    const std::string change = RenderChanges(renderer, screen);
    terminal.Feed(change);
    for (const std::string& sequence : c.sent) {
      EXPECT_NE(change.find(sequence), std::string::npos) << c.name << ": " << sequence.substr(1);
    }
    for (const std::string& sequence : c.not_sent) {
      EXPECT_EQ(change.find(sequence), std::string::npos) << c.name << ": " << sequence.substr(1);
    }
    TerminalRenderer fresh(Style(ColourMode::k16), c.size);
    FakeTerminal repaint(c.size.rows, c.size.columns);
    repaint.Feed(RenderChanges(fresh, screen));
    EXPECT_EQ(FakeTerminal::FirstDifference(terminal, repaint), "") << c.name;
    EXPECT_EQ(terminal.UnknownSequences(), 0) << c.name;
  }
}

// A glyph that reaches the sides of its cell paints into a neighbour drawn
// in the same run of text (xterm with DejaVu Sans Mono, for one): such a
// glyph stands in a run of its own, but for a row of the same block, and
// any glyph ends its run before a blank. NUL, which terminals ignore, ends
// a run.
TEST(RowPlanTest, TheSliverRuleEndsTheRunBetweenNeighboursThatWouldPaintIntoEachOther) {
  struct Case {
    const char* pair;  // two CP437 cells, written in one go
    std::uint8_t second_attribute;
    bool run_ends;
  };
  const Case cases[] = {
      {"\xdb\xdb", 0x0A, false},  // a row of the same block
      {"\xdb\xdf", 0x0A, true},   // full block, upper half block
      {"\xdc\xdc", 0x0A, false},
      {"\xdb\xdb", 0x0C, true},  // the same block in another colour: a
                                 // pen between
      {"\xdb ", 0x0A, true},
      {" \xdb", 0x0A, true},
      {"\xc4\xc5", 0x0A, true},  // lines
      {"\xb0\xb0", 0x0A, true},  // shades
      {"AB", 0x0A, false},
      {"A ", 0x0A, true},
      {" A", 0x0A, false},
      {"  ", 0x0A, false},
  };
  for (const Case& c : cases) {
    Screen screen;
    // Every cell holds something else first, so that both are written.
    for (int column = 1; column <= kColumns; ++column) {
      Put(screen, 5, column, 'x', 0x0A);
    }
    TerminalRenderer renderer(Style(ColourMode::k16));
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(RenderChanges(renderer, screen));
    Put(screen, 5, 10, static_cast<std::uint8_t>(c.pair[0]), 0x0A);
    Put(screen, 5, 11, static_cast<std::uint8_t>(c.pair[1]), c.second_attribute);
    const std::string out = RenderChanges(renderer, screen);
    terminal.Feed(out);
    std::string first;
    std::string second;
    AppendUtf8(first, Cp437Glyph(static_cast<std::uint8_t>(c.pair[0])));
    AppendUtf8(second, Cp437Glyph(static_cast<std::uint8_t>(c.pair[1])));
    const bool joined = out.find(first + second) != std::string::npos;
    EXPECT_EQ(!joined, c.run_ends) << "\"" << c.pair << "\": " << out;
    EXPECT_EQ(terminal.Text(5).substr(0, 9), "xxxxxxxxx") << c.pair;
    EXPECT_EQ(terminal.UnknownSequences(), 0) << c.pair;
  }
}

TEST(RowPlanTest, APageThatBecomesBlankIsErasedNotWritten) {
  Screen screen;
  screen.SetTextWindow(1, 25);
  screen.SetColour(15, 0);
  for (int row = 1; row <= 24; ++row) {
    screen.Locate(row, 1);
    screen.PrintLine(std::string(75, 'x'));
  }
  TerminalRenderer renderer(Style(ColourMode::kTrueColour));
  FakeTerminal terminal(kRows, kColumns);
  terminal.Feed(RenderChanges(renderer, screen));
  screen.SetColour(14, 1);
  screen.ClearScreen();
  const std::string cleared = RenderChanges(renderer, screen);
  terminal.Feed(cleared);
  EXPECT_NE(cleared.find("\x1b[J"), std::string::npos);
  EXPECT_LT(cleared.size(), 40U) << "not 1800 blanks";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_TRUE(FakeTerminal::LookSame(terminal.At(row, column),
                                         FakeTerminal::Cell{U' ', {"", "48;2;0;0;170", {}}}))
          << row << "," << column;
    }
  }
}

// The pen a cell is fixed to, from its own look and its neighbours': a
// blank beside ink on its background takes the ink's pen (the left one's
// first), and the ink keeps its own; where what one paints into the other
// cannot show, nothing is fixed.
TEST(RowPlanTest, ACellNextToInkOnItsBackgroundIsFixedToAPen) {
  const Pen yellow{14, 0};
  const Pen grey{7, 0};
  const Pen on_blue{14, 1};
  const Pen black_on_yellow_reversed{0, 14, false, /*reverse=*/true};  // shows yellow on black
  const Look blank{U' ', grey};
  const Look block{U'\u2588', yellow};
  const Look letter{U'A', grey};
  struct Case {
    const char* name = nullptr;
    Look cell;
    std::optional<Look> left;
    std::optional<Look> right;
    std::optional<Pen> fixed;
  };
  const Case cases[] = {
      {"a blank after a block", blank, block, blank, yellow},
      {"a blank before a letter", blank, blank, letter, grey},
      {"a blank between two: the left one's", blank, block, letter, yellow},
      {"a blank after ink on another background", blank, Look{U'A', on_blue}, std::nullopt,
       std::nullopt},
      {"a blank among blanks", blank, blank, Look{U' ', on_blue}, std::nullopt},
      {"a blank at the row's start before a block", blank, std::nullopt, block, yellow},
      {"a block beside a blank", block, blank, std::nullopt, yellow},
      {"a block beside another glyph in its pen", block, std::nullopt, Look{U'\u2580', yellow},
       yellow},
      {"in a pen that shows the same", block, Look{U'\u2580', black_on_yellow_reversed},
       std::nullopt, yellow},
      {"a block beside its twin", block, block, block, std::nullopt},
      {"a letter beside other colours", letter, Look{U'B', yellow}, Look{U' ', on_blue},
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedPen(c.cell, c.left, c.right), c.fixed) << c.name;
  }
}

// st draws the cell under its cursor again alone: that looks the same only
// where no neighbour with ink shares the cell's attributes.
TEST(RowPlanTest, ACellLooksTheSameDrawnAloneWhereNoInkOfItsAttributesIsBeside) {
  const Pen yellow{14, 0};
  const Pen grey{7, 0};
  struct Case {
    const char* name = nullptr;
    Look cell;
    std::optional<Look> left;
    std::optional<Look> right;
    bool alone = false;
  };
  const Case cases[] = {
      {"a blank after a block of its attributes", Look{U' ', yellow}, Look{U'\u2588', yellow},
       std::nullopt, false},
      {"a blank after a block of others", Look{U' ', grey}, Look{U'\u2588', yellow}, std::nullopt,
       true},
      {"a block between two blanks of its attributes", Look{U'\u2588', yellow}, Look{U' ', yellow},
       Look{U' ', yellow}, true},
      {"a block beside its twin", Look{U'\u2588', yellow}, Look{U'\u2588', yellow}, std::nullopt,
       false},
      {"a letter before a letter of its attributes", Look{U'A', grey}, std::nullopt,
       Look{U'B', grey}, false},
      {"at the row's ends", Look{U'A', grey}, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksTheSameAlone(c.cell, c.left, c.right), c.alone) << c.name;
  }
}

}  // namespace
}  // namespace hairylark
