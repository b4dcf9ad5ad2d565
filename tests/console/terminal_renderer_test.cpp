// The terminal renderer: cells in, bytes out, read back through a small
// terminal (tests/console/fake_terminal.h). What the renderer puts
// together: glyphs, pens and the plan over changes, the blink phases, the
// view of a larger or smaller terminal and the cursor. The pen, cursor
// motion and the row plan have tests of their own beside these.

#include "console/terminal/private/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "hairylark/cp437.h"
#include "tests/console/fake_terminal.h"
#include "tests/console/renderer_harness.h"

namespace hairylark {
namespace {

using testing::Everything;
using testing::FakeTerminal;
using testing::Put;
using testing::RenderChanges;
using testing::Style;

// Each code gets its own screen, renderer and fake terminal, so the bytes examined hold one glyph
// and no state carries over from the case before.
TEST(TerminalRendererTest, GlyphsAreTheCp437FormsWithoutVariationSelectors) {
  struct Case {
    std::uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x01, "☺"}, {0x7F, "⌂"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"}, {0xB0, "░"},
      {0xB1, "▒"}, {0xC4, "─"}, {0xC3, "├"}, {0xB4, "┤"}, {0xF8, "°"}, {0x10, "►"},
      {0x11, "◄"}, {0x00, " "}, {0x20, " "}, {0xFF, " "}, {'A', "A"},
  };
  for (const Case& c : cases) {
    Screen screen;
    Put(screen, 1, 1, c.code, 0x07);
    TerminalRenderer renderer(Style(ColourMode::kTrueColour));
    const std::string out = RenderChanges(renderer, screen);
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(out);
    // The row's text is cut to the byte length of the expected form, since a glyph here takes one
    // to three bytes: "A" compares 1 byte, "°" 2 and "☺" 3.
    EXPECT_EQ(terminal.Text(1).substr(0, std::string(c.utf8).size()), c.utf8) << int{c.code};
    // 0xEF 0xB8 begins the UTF-8 form of U+FE00 to U+FE0F, the variation selectors. The raw bytes
    // are searched because a selector has no cell of its own that the comparison above would have
    // to notice.
    EXPECT_EQ(out.find("\xef\xb8"), std::string::npos) << "variation selector for " << int{c.code};
    EXPECT_EQ(terminal.UnknownSequences(), 0);
  }
}

TEST(TerminalRendererTest, WithoutUtf8TheGlyphsAreAsciiStandIns) {
  struct Case {
    std::uint8_t code;
    char ascii;
  };
  const Case cases[] = {{0x01, '@'}, {0xDB, '#'}, {0xDC, '_'}, {0xDF, '"'}, {0xC4, '-'},
                        {0xB3, '|'}, {0xDA, '+'}, {0xCD, '='}, {0xB0, '.'}, {0x82, 'e'},
                        {0x00, ' '}, {0xFF, ' '}, {'A', 'A'},  {0x7F, '^'}};
  Settings settings = Style(ColourMode::k16);
  settings.charset = Charset::kAscii;
  Screen screen;
  // The codes go side by side on row 1, index 0 at column 1, and are drawn together. The loop
  // after the drawing relies on the same index + 1 to find each one again.
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    Put(screen, 1, static_cast<int>(index) + 1, cases[index].code, 0x07);
  }
  TerminalRenderer renderer(settings);
  const std::string out = RenderChanges(renderer, screen);
  // Without the cast, a byte such as 0xE2 would be negative where char is signed and would pass as
  // less than 0x80.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char ch) {
    return static_cast<unsigned char>(ch) < 0x80;
  })) << "nothing but ASCII";
  FakeTerminal terminal(kRows, kColumns);
  terminal.Feed(out);
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(terminal.At(1, static_cast<int>(index) + 1).glyph,
              static_cast<char32_t>(cases[index].ascii))
        << int{cases[index].code};
  }
  // Every code but the blanks stands in as a printable character.
  for (int code = 0; code < 256; ++code) {
    // Asks the table directly, without the renderer, so that all 256 codes are covered and not
    // just the cases above.
    const char ascii = Cp437Ascii(static_cast<std::uint8_t>(code));
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << code;
    // Checks both directions: the three blank codes give a space, and no other code does.
    EXPECT_EQ(ascii == ' ', blank) << code;
  }
}

// The steps share one screen and one renderer, and each expected string depends on the cursor
// position and pen the step before left behind. Moving or inserting a step changes the bytes of
// those after it.
TEST(TerminalRendererTest, OnlyWhatChangedIsSentAndAnUnchangedPenIsNotSentAgain) {
  Screen screen;
  TerminalRenderer renderer(Style(ColourMode::kTrueColour));
  const std::string first = RenderChanges(renderer, screen);
  EXPECT_EQ(first.substr(0, 6), "\x1b[?25l") << "the cursor is hidden first";

  std::string out;
  // Every cell is passed as changed here, so the empty output comes from the renderer comparing
  // with what it has already drawn, not from an empty set of changes.
  renderer.Render(screen, Everything(), true, out);
  EXPECT_EQ(out, "") << "cells that look right are not sent again";

  Put(screen, 5, 10, 'X', 0x07);
  // The move is needed because the cursor is elsewhere. No pen is sent, as 0x07 is still set from
  // the first drawing. Writing X leaves the cursor at column 11, which is why Y then goes out
  // alone.
  EXPECT_EQ(RenderChanges(renderer, screen), "\x1b[5;10HX");
  Put(screen, 5, 11, 'Y', 0x07);
  EXPECT_EQ(RenderChanges(renderer, screen), "Y") << "no move, no pen";
  Put(screen, 5, 12, 'Z', 0x0E);
  EXPECT_EQ(RenderChanges(renderer, screen), "\x1b[38;2;255;255;85mZ") << "only the foreground";
  Put(screen, 5, 13, 'W', 0x0E);
  EXPECT_EQ(RenderChanges(renderer, screen), "W");
  Put(screen, 5, 14, ' ', 0x01);
  // 0x01 is blue on black, but a blank shows no foreground, so the cell looks as it did. As
  // nothing is sent, the cursor stays at column 14, where the next step needs no move.
  EXPECT_EQ(RenderChanges(renderer, screen), "") << "a blank on black is a blank on black";
  Put(screen, 5, 14, ' ', 0x10);
  EXPECT_EQ(RenderChanges(renderer, screen), "\x1b[48;2;0;0;170m ") << "only the background";
}

// Random changes drawn one batch after another end up looking exactly as
// one full drawing of the final screen, in every style and size.
TEST(TerminalRendererTest, ChangesDrawnOneAfterAnotherLookLikeAFullRepaint) {
  // One set of renderer settings and the terminal size to draw for: the page's own size, a larger
  // one, a smaller one, and one with a single column to spare.
  struct Variant {
    Settings style;
    TerminalSize size;
  };
  const Variant variants[] = {
      {Style(ColourMode::kTrueColour), {25, 80}},
      {Style(ColourMode::k256, BlinkMode::kTerminal), {31, 100}},
      {Style(ColourMode::k16, BlinkMode::kOff), {20, 60}},
      {Style(ColourMode::k16, BlinkMode::kEmulate, /*no_colour=*/true), {25, 81}},
  };
  // A fixed seed gives the same changes on every run, so a batch number in a failure message can
  // be reproduced.
  std::mt19937 random(2024);
  // The lists include values that look alike: three blank codes, and attributes such as 0x44, red
  // on red, where a full block cannot be told from a blank. The attributes from 0x80 up blink.
  const std::uint8_t codes[] = {' ', 'A', 'q', 0xDB, 0xDC, 0xB0, 0x01, 0x10, 0x00, 0xFF};
  const std::uint8_t attributes[] = {0x07, 0x0F, 0x70, 0x1E, 0x92, 0xA1, 0x8F, 0x00, 0x44};
  for (const Variant& variant : variants) {
    Screen screen;
    TerminalRenderer renderer(variant.style, variant.size);
    FakeTerminal incremental(variant.size.rows, variant.size.columns);
    for (int batch = 0; batch < 300; ++batch) {
      const int cells = 1 + static_cast<int>(random() % 12);
      int index = static_cast<int>(random() % kCellCount);
      for (int cell = 0; cell < cells; ++cell) {
        // Steps of 1 to 3 leave gaps of 0 to 2 untouched cells between changed ones, so the
        // renderer meets both runs and short jumps. The remainder wraps from the last cell to the
        // first.
        index = (index + 1 + static_cast<int>(random() % 3)) % kCellCount;
        // A cell is two bytes: the character at the even offset, its attribute right after it.
        screen.SetByte(2 * index, codes[random() % std::size(codes)]);
        screen.SetByte(2 * index + 1, attributes[random() % std::size(attributes)]);
      }
      // The phase turns every 7 batches: on for batches 0 to 6, off for 7 to 13, and so on.
      const bool blink_on = (batch / 7) % 2 == 0;
      std::bitset<kCellCount> changed = screen.TakeChanges().cells;
      // A blinking cell changes its look with the phase though its bytes stay the same. Without
      // this line the incremental terminal would still show the old phase at batch 7, while the
      // repaint shows the new one.
      changed |= renderer.BlinkingCells(screen);
      std::string out;
      renderer.Render(screen, changed, blink_on, out);
      incremental.Feed(out);

      // A new renderer has drawn nothing yet, so it cannot leave a cell out as already right. Its
      // picture is the reference for the one built up over all batches so far.
      TerminalRenderer fresh(variant.style, variant.size);
      FakeTerminal repaint(variant.size.rows, variant.size.columns);
      std::string full;
      fresh.Render(screen, Everything(), blink_on, full);
      repaint.Feed(full);
      ASSERT_EQ(FakeTerminal::FirstDifference(incremental, repaint), "")
          << "batch " << batch << ", terminal " << variant.size.columns << "x" << variant.size.rows;
      ASSERT_EQ(incremental.UnknownSequences(), 0);
    }
  }
}

TEST(TerminalRendererTest, BlinkPhasesInEachBlinkMode) {
  struct Case {
    BlinkMode mode;
    const char* off;
    bool sgr_blink;
  };
  const Case cases[] = {
      {BlinkMode::kEmulate, " ", false},
      {BlinkMode::kTerminal, "█", true},
      {BlinkMode::kOff, "█", false},
  };
  for (const Case& c : cases) {
    Screen screen;
    // Bit 7 is the blink, bits 4 to 6 the background and the low four bits the foreground: 0x92 is
    // blink, 1, 2. The next cell swaps the two colours, so the background checks below can tell
    // the cells apart.
    Put(screen, 17, 60, 0xDB, 0x92);  // blinking green on blue
    Put(screen, 17, 62, 0xDB, 0xA1);  // blinking blue on green
    Put(screen, 18, 60, 0xDB, 0x12);  // steady
    TerminalRenderer renderer(Style(ColourMode::kTrueColour, c.mode));
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(RenderChanges(renderer, screen, /*blink_on=*/true));
    EXPECT_EQ(terminal.At(17, 60).glyph, U'█');
    const FakeTerminal::Cell on_a = terminal.At(17, 60);
    EXPECT_EQ(on_a.pen.Shown().foreground, "38;2;0;170;0");
    EXPECT_EQ(on_a.pen.Blink(), c.sgr_blink);

    std::string out;
    // Just the blinking cells are offered for the off phase. Outside kEmulate that set is empty,
    // so the blocks drawn before stay.
    renderer.Render(screen, renderer.BlinkingCells(screen), /*blink_on=*/false, out);
    terminal.Feed(out);
    std::string glyph_a;
    std::string glyph_b;
    AppendUtf8(glyph_a, terminal.At(17, 60).glyph);
    AppendUtf8(glyph_b, terminal.At(17, 62).glyph);
    EXPECT_EQ(glyph_a, c.off);
    EXPECT_EQ(glyph_b, c.off) << "all blinking cells change together";
    EXPECT_EQ(terminal.At(17, 60).pen.Shown().background, "48;2;0;0;170") << "its background shows";
    EXPECT_EQ(terminal.At(17, 62).pen.Shown().background, "48;2;0;170;0");
    EXPECT_EQ(terminal.At(18, 60).glyph, U'█') << "a steady cell stays";
    EXPECT_EQ(renderer.BlinkingCells(screen).count(), c.mode == BlinkMode::kEmulate ? 2U : 0U);
  }
}

TEST(TerminalRendererTest, ALargerTerminalShowsThePageInTheMiddleWithABorderColouredMargin) {
  Screen screen;
  Put(screen, 1, 1, 'T', 0x07);
  Put(screen, 25, 80, 'B', 0x07);
  TerminalRenderer renderer(Style(ColourMode::k16), TerminalSize{31, 100});
  FakeTerminal terminal(31, 100);
  terminal.Feed(RenderChanges(renderer, screen));
  // The margins are (31 - 25) / 2 = 3 rows and (100 - 80) / 2 = 10 columns, which puts page cell
  // 1,1 at 4,11 and 25,80 at 28,90.
  EXPECT_EQ(terminal.At(4, 11).glyph, U'T');
  EXPECT_EQ(terminal.At(28, 90).glyph, U'B');
  // Two corners of the terminal and the cells that touch the page on its left, right and lower
  // edges, where a margin off by one would show.
  for (const auto& [row, column] : {std::pair{1, 1}, {4, 10}, {4, 91}, {29, 50}, {31, 100}}) {
    EXPECT_EQ(terminal.At(row, column).glyph, U' ');
    EXPECT_EQ(terminal.At(row, column).pen.background, "40") << row << "," << column;
  }
  EXPECT_EQ(terminal.UnknownSequences(), 0);
}

TEST(TerminalRendererTest, ASmallerTerminalShowsWhatFitsAndNothingScrolls) {
  Screen screen;
  Put(screen, 1, 1, 'T', 0x07);
  Put(screen, 20, 60, 'C', 0x07);
  Put(screen, 20, 61, 'x', 0x07);
  Put(screen, 25, 80, 'x', 0x07);
  TerminalRenderer renderer(Style(ColourMode::k16), TerminalSize{20, 60});
  FakeTerminal terminal(20, 60);
  terminal.Feed(RenderChanges(renderer, screen));
  // C fills the last cell of the terminal, where a wrap after the character would scroll the page
  // and take T off row 1.
  EXPECT_EQ(terminal.At(1, 1).glyph, U'T') << "nothing scrolled the page up";
  EXPECT_EQ(terminal.At(20, 60).glyph, U'C');

  // Grown back to 80 x 25, the whole page shows.
  renderer.Resize(TerminalSize{25, 80});
  FakeTerminal grown(25, 80);
  std::string out;
  // The set of changes is empty and the terminal new, yet the whole page must come out: after
  // Resize the renderer may not count on anything it drew before.
  renderer.Render(screen, {}, true, out);
  grown.Feed(out);
  EXPECT_EQ(grown.At(20, 61).glyph, U'x');
  EXPECT_EQ(grown.At(25, 80).glyph, U'x');
  EXPECT_EQ(grown.At(1, 1).glyph, U'T');
}

TEST(TerminalRendererTest, AnAbsurdTerminalSizeCostsNoMoreThanTheLargestOneDrawnOn) {
  // stty can give a terminal any size up to 65535 x 65535; its margin
  // alone would be gigabytes.
  Screen screen;
  Put(screen, 1, 1, 'T', 0x07);
  TerminalRenderer renderer(Style(ColourMode::k16), TerminalSize{65535, 65535});
  const std::string out = RenderChanges(renderer, screen);
  // Allows four bytes for each cell of the largest size drawn on, a bound that does not grow with
  // the size the terminal claims.
  EXPECT_LT(out.size(), std::size_t{4} * kMostTerminalRows * kMostTerminalColumns);
  FakeTerminal terminal(kMostTerminalRows, kMostTerminalColumns);
  terminal.Feed(out);
  EXPECT_EQ(
      terminal.At((kMostTerminalRows - kRows) / 2 + 1, (kMostTerminalColumns - kColumns) / 2 + 1)
          .glyph,
      U'T');
  EXPECT_EQ(terminal.UnknownSequences(), 0);
}

TEST(TerminalRendererTest, TheCursorShowsWhereTheConsolesCursorStandsWhenVisible) {
  Screen screen;
  screen.SetTextWindow(1, 25);
  TerminalRenderer renderer(Style(ColourMode::kTrueColour), TerminalSize{27, 90});
  FakeTerminal terminal(27, 90);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_FALSE(terminal.CursorVisible());

  // No cell changes between these drawings, so the cursor must be brought up to date even when
  // there is nothing else to draw.
  screen.Locate(7, 12, 1);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_TRUE(terminal.CursorVisible());
  // The page's offset is added to the console's position: (27 - 25) / 2 = 1 row and (90 - 80) / 2
  // = 5 columns, so 7,12 shows at 8,17.
  EXPECT_EQ(terminal.CursorRow(), 7 + 1);
  EXPECT_EQ(terminal.CursorColumn(), 12 + 5);

  screen.Locate(16, 1, 0);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_FALSE(terminal.CursorVisible());
}

}  // namespace
}  // namespace hairylark
