// The terminal renderer: cells in, bytes out, read back through a small
// terminal (tests/console/fake_terminal.h).

#include "console/terminal/private/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>

#include "hairylark/cp437.h"
#include "tests/console/fake_terminal.h"
#include "tests/console/row_shift_cases.h"

namespace hairylark {
namespace {

using testing::FakeTerminal;

// Fields not named here keep the defaults of Settings, so a test that needs another one, such as
// charset, sets it on the returned copy. The defaults give emulated blinking and colours switched
// on.
Settings Style(ColourMode colour, BlinkMode blink = BlinkMode::kEmulate, bool no_colour = false) {
  Settings settings;
  settings.colour = colour;
  settings.blink = blink;
  settings.no_colour = no_colour;
  return settings;
}

// Marks all cells as candidates for drawing, unlike TakeChanges, which reports just what changed.
// The renderer still compares each with what it last drew, so passing this to one that is up to
// date yields no bytes.
std::bitset<kCellCount> Everything() {
  return std::bitset<kCellCount>().set();
}

// Renders what changed on the screen since the last call, as a frame:
// the cells, then the cursor.
std::string RenderChanges(TerminalRenderer& renderer, Screen& screen, bool blink_on = true) {
  std::string out;
  // Taking the changes also clears them, so a second call on the same screen gets just what was
  // written in between. Tests that look at a small change therefore call this once beforehand to
  // get the first full drawing out of the way.
  renderer.Render(screen, screen.TakeChanges().cells, blink_on, out);
  // Drawing cells moves the terminal's cursor, so its final place has to be appended after them.
  renderer.PlaceCursor(screen.Cursor(), out);
  renderer.NewWrite();
  return out;
}

// Writes one cell the way a program pokes text memory: two bytes per cell, the character at the
// even address and the attribute right after it. Cell index 5, for instance, takes bytes 10 and
// 11.
void Put(Screen& screen, int row, int column, std::uint8_t code, std::uint8_t attribute) {
  const int address = 2 * CellIndex(row, column);
  screen.SetByte(address, code);
  screen.SetByte(address + 1, attribute);
}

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
    // The comparison is in bytes, and the expected glyphs differ in length: "A" is one byte, "°"
    // two and "☺" three. The prefix is cut to the expected length for that reason.
    EXPECT_EQ(terminal.Text(1).substr(0, std::string(c.utf8).size()), c.utf8) << int{c.code};
    // U+FE0E and U+FE0F, which ask for the text or the emoji form of a character, both begin with
    // these two bytes in UTF-8, so one search finds either.
    EXPECT_EQ(out.find("\xef\xb8"), std::string::npos) << "variation selector for " << int{c.code};
    EXPECT_EQ(terminal.UnknownSequences(), 0);
  }
}

TEST(TerminalRendererTest, ColoursInEachMode) {
  // Foregrounds 0-15 and backgrounds 0-7 as each mode writes them. In 24
  // bits black and white are entries 16 (0, 0, 0) and 231 (255, 255, 255)
  // of the 256 colours' fixed cube, which say them in fewer bytes.
  const char* truecolour[16] = {
      "38;5;16",        "38;2;0;0;170",    "38;2;0;170;0",    "38;2;0;170;170",
      "38;2;170;0;0",   "38;2;170;0;170",  "38;2;170;85;0",   "38;2;170;170;170",
      "38;2;85;85;85",  "38;2;85;85;255",  "38;2;85;255;85",  "38;2;85;255;255",
      "38;2;255;85;85", "38;2;255;85;255", "38;2;255;255;85", "38;5;231"};
  const char* palette256[16] = {
      "38;5;16",  "38;5;19", "38;5;34", "38;5;37", "38;5;124", "38;5;127", "38;5;130", "38;5;248",
      "38;5;240", "38;5;63", "38;5;83", "38;5;87", "38;5;203", "38;5;207", "38;5;227", "38;5;231"};
  // The attribute counts blue as 1, green as 2 and red as 4, while SGR counts red as 1 and blue as
  // 4, so the codes aren't in rising order: blue, colour 1, is 34 and red, colour 4, is 31. The
  // bright eight repeat the order from 90.
  const char* ansi16[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                            "90", "94", "92", "96", "91", "95", "93", "97"};
  const char* background16[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

  struct Mode {
    ColourMode mode;
    const char** foregrounds;
  };
  for (const Mode& mode : {Mode{ColourMode::kTrueColour, truecolour},
                           Mode{ColourMode::k256, palette256}, Mode{ColourMode::k16, ansi16}}) {
    Screen screen;
    for (int colour = 0; colour < 16; ++colour) {
      // The background bits are zero, so colour 0 is black on black. With colours on, such a cell
      // is still expected to be written in its own foreground.
      Put(screen, 1, colour + 1, 'X', static_cast<std::uint8_t>(colour));
    }
    for (int colour = 0; colour < 8; ++colour) {
      // The background sits in bits 4 to 6 and bit 7 means blinking, which is why there are eight
      // backgrounds and not sixteen. Colour 7 gives 0x7F, just below the blink bit.
      Put(screen, 2, colour + 1, 'X', static_cast<std::uint8_t>(colour << 4 | 0x0F));
    }
    TerminalRenderer renderer(Style(mode.mode));
    FakeTerminal terminal(kRows, kColumns);
    terminal.Feed(RenderChanges(renderer, screen));
    for (int colour = 0; colour < 16; ++colour) {
      EXPECT_EQ(terminal.At(1, colour + 1).pen.foreground, mode.foregrounds[colour])
          << "foreground " << colour;
    }
    for (int colour = 0; colour < 8; ++colour) {
      std::string expected = mode.foregrounds[colour];
      if (mode.mode == ColourMode::k16) {
        expected = background16[colour];
      } else {
        // In the 24-bit and 256-colour forms a background differs from the foreground in its first
        // number alone: "38;2;0;0;170" becomes "48;2;0;0;170". The 16-colour codes have no such
        // prefix and need their own table.
        expected.replace(0, 2, "48");
      }
      EXPECT_EQ(terminal.At(2, colour + 1).pen.background, expected) << "background " << colour;
    }
  }
}

TEST(TerminalRendererTest, EightColoursDrawTheBrightOnesInBold) {
  const char* ansi8[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
  Screen screen;
  for (int colour = 0; colour < 16; ++colour) {
    // Bit 4 puts every cell on blue. Colour 9 becomes 0x19, light blue on blue, and has to come
    // out as foreground 34, the code of 9 % 8 = 1, with bold making up for the lost brightness.
    Put(screen, 1, colour + 1, 'X', static_cast<std::uint8_t>(colour | 0x10));
  }
  TerminalRenderer renderer(Style(ColourMode::k8));
  const std::string out = RenderChanges(renderer, screen);
  FakeTerminal terminal(kRows, kColumns);
  terminal.Feed(out);
  for (int colour = 0; colour < 16; ++colour) {
    const FakeTerminal::Cell& cell = terminal.At(1, colour + 1);
    EXPECT_EQ(cell.pen.foreground, ansi8[colour % 8]) << "foreground " << colour;
    EXPECT_EQ(cell.pen.background, "44") << "foreground " << colour;
    EXPECT_EQ(cell.pen.Bold(), colour >= 8) << "foreground " << colour;
  }
  // Matches a bright code, 90 to 97 or 100 to 107, anywhere in an SGR parameter list, so it finds
  // "0;94" as well as a lone "94". Checking the bytes catches a bright code that a later one
  // overrides, which the final pens would not show.
  const std::regex bright("\x1b\\[([0-9;]*;)?(9[0-7]|10[0-7])(;[0-9;]*)?m");
  EXPECT_FALSE(std::regex_search(out, bright)) << "no bright colour codes";
  EXPECT_EQ(terminal.UnknownSequences(), 0);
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
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    Put(screen, 1, static_cast<int>(index) + 1, cases[index].code, 0x07);
  }
  TerminalRenderer renderer(settings);
  const std::string out = RenderChanges(renderer, screen);
  // The cast matters where char is signed: a UTF-8 byte such as 0xE2 would be negative there and
  // pass the comparison with 0x80.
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
    // Asks the table directly, so that all 256 codes are covered and not just the cases drawn
    // above.
    const char ascii = Cp437Ascii(static_cast<std::uint8_t>(code));
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << code;
    // Holds in both directions: the three blank codes must give a space, and no other code may, or
    // a visible character would vanish from the screen.
    EXPECT_EQ(ascii == ' ', blank) << code;
  }
}

TEST(TerminalRendererTest, OnlyWhatChangedIsSentAndAnUnchangedPenIsNotSentAgain) {
  Screen screen;
  TerminalRenderer renderer(Style(ColourMode::kTrueColour));
  const std::string first = RenderChanges(renderer, screen);
  EXPECT_EQ(first.substr(0, 6), "\x1b[?25l") << "the cursor is hidden first";

  std::string out;
  // All cells are offered though none changed, so the empty result comes from the renderer's own
  // record of what the terminal shows, not from the list of changes.
  renderer.Render(screen, Everything(), true, out);
  EXPECT_EQ(out, "") << "cells that look right are not sent again";

  // The first drawing left the pen in grey on black, so attribute 0x07 needs a cursor move and no
  // colour. Each later step likewise relies on the pen and cursor that the one before it left
  // behind.
  Put(screen, 5, 10, 'X', 0x07);
  EXPECT_EQ(RenderChanges(renderer, screen), "\x1b[5;10HX");
  Put(screen, 5, 11, 'Y', 0x07);
  EXPECT_EQ(RenderChanges(renderer, screen), "Y") << "no move, no pen";
  Put(screen, 5, 12, 'Z', 0x0E);
  EXPECT_EQ(RenderChanges(renderer, screen), "\x1b[38;2;255;255;85mZ") << "only the foreground";
  Put(screen, 5, 13, 'W', 0x0E);
  EXPECT_EQ(RenderChanges(renderer, screen), "W");
  // A blank shows no foreground, so blue on black looks like the grey on black already there.
  // Nothing is sent, and the cursor stays at column 14, which is why the next step needs no move
  // either.
  Put(screen, 5, 14, ' ', 0x01);
  EXPECT_EQ(RenderChanges(renderer, screen), "") << "a blank on black is a blank on black";
  Put(screen, 5, 14, ' ', 0x10);
  EXPECT_EQ(RenderChanges(renderer, screen), "\x1b[48;2;0;0;170m ") << "only the background";
}

TEST(TerminalRendererTest, TheCheapestCursorMove) {
  struct Case {
    int row;
    int column;
    // A std::string and not a C string, because one of the moves starts with a NUL, which would
    // end a C string at once.
    std::string move;
  };
  // From just after a cell written at (5, 10). VT goes down a row and BS
  // back a column in one byte; a gap of blanks is written again, after a
  // NUL that ends the text run of the glyph before it.
  const Case cases[] = {
      {5, 11, ""},
      {5, 13, std::string("\0  ", 3)},
      {5, 20, "\x1b[9C"},
      {5, 9, "\b\b"},
      {5, 5, "\x1b[6D"},
      {5, 1, "\r"},
      {6, 11, "\v"},
      {4, 11, "\x1bM"},
      {3, 11, "\x1b[2A"},
      {7, 1, "\r\v\v"},
      {20, 40, "\x1b[20;40H"},
      {1, 1, "\x1b[H"},
      {9, 1, "\x1b[9H"},
  };
  // Each case starts afresh so that the cursor is known to stand at (5, 11) after the X. The
  // shortest form in bytes wins: two columns right cost 3 as NUL and blanks against 4 for ESC [2C,
  // while nine columns cost 4 as ESC [9C against 10.
  for (const Case& c : cases) {
    Screen screen;
    TerminalRenderer renderer(Style(ColourMode::kTrueColour));
    RenderChanges(renderer, screen);
    Put(screen, 5, 10, 'X', 0x07);
    RenderChanges(renderer, screen);
    Put(screen, c.row, c.column, 'Y', 0x07);
    EXPECT_EQ(RenderChanges(renderer, screen), c.move + "Y") << c.row << "," << c.column;
  }
}

TEST(TerminalRendererTest, AGapIsRewrittenOnlyWhenItsCellsShareThePen) {
  Screen screen;
  TerminalRenderer renderer(Style(ColourMode::k16));
  Put(screen, 5, 11, 'a', 0x0E);  // yellow between two grey cells
  RenderChanges(renderer, screen);
  Put(screen, 5, 10, 'X', 0x07);
  Put(screen, 5, 12, 'Y', 0x07);
  const std::string out = RenderChanges(renderer, screen);
  // Column 11 is skipped by ESC [C, 3 bytes. Writing the 'a' again would take a change to yellow,
  // the letter and a change back to grey, 5 + 1 + 5 = 11 bytes. The 37 before the X is needed
  // because the pen was still yellow from the first drawing.
  EXPECT_NE(out.find("\x1b[37mX\x1b[CY"), std::string::npos) << out;
  EXPECT_EQ(out.find('a'), std::string::npos) << "the yellow cell is not written again";
}

// The SGR sequences that send a colour in 24 bits.
int RgbColoursSent(const std::string& out) {
  int sent = 0;
  // Every 24-bit colour holds ";2;" once, after its 38 or 48, so a sequence that sets foreground
  // and background counts as two. The palette's components are 0, 85, 170 and 255, so none of them
  // can be taken for the marker.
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
TEST(TerminalRendererTest, ABatchInSeveralPensGoesOutInTheShorterOrder) {
  Screen screen;
  TerminalRenderer renderer(Style(ColourMode::kTrueColour));
  FakeTerminal terminal(kRows, kColumns);
  terminal.Feed(RenderChanges(renderer, screen));
  // Columns go in pairs: 60 and 61 give 30 % 2 = 0 and take 0x12, green on blue, then 62 and 63
  // take 0x21, blue on green. Sent in page order with full colours, the twenty cells would repeat
  // both colours at each pair.
  for (int column = 60; column < 80; ++column) {
    Put(screen, 17, column, 0xDB, (column / 2) % 2 == 0 ? 0x12 : 0x21);
  }
  const std::string checkered = RenderChanges(renderer, screen);
  terminal.Feed(checkered);
  EXPECT_EQ(RgbColoursSent(checkered), 2) << "green and blue, once each";
  for (int column = 60; column < 80; ++column) {
    // Half of the cells are drawn in reverse video, where the pen's stored colours are the
    // opposite of what the eye sees. Shown() resolves that, so the check holds whichever of the
    // two pens was reversed.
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
  const std::string hello = RenderChanges(sixteen, text);
  terminal16.Feed(hello);
  // Page order pays for two pen changes, 5 + 5 bytes. Leaving the 'e' for later would save one,
  // but needs ESC [C to skip it and ESC [12D to come back from column 23, 13 bytes in all. The
  // length of 31 is given because of the NUL before the blank.
  EXPECT_EQ(hello, std::string("\x1b[5;10HH\x1b[93me\x1b[37mllo,\0 world!", 31));
  EXPECT_EQ(terminal16.Text(5).substr(9, words.size()), words);
  EXPECT_EQ(terminal16.UnknownSequences(), 0);
}

// Random changes drawn one batch after another end up looking exactly as
// one full drawing of the final screen, in every style and size.
TEST(TerminalRendererTest, ChangesDrawnOneAfterAnotherLookLikeAFullRepaint) {
  struct Variant {
    Settings style;
    TerminalSize size;
  };
  // The sizes cover a terminal that fits the page, one with margins all round, one that cuts off
  // rows and columns, and one with a single spare column, which can't be split evenly between two
  // sides.
  const Variant variants[] = {
      {Style(ColourMode::kTrueColour), {25, 80}},
      {Style(ColourMode::k256, BlinkMode::kTerminal), {31, 100}},
      {Style(ColourMode::k16, BlinkMode::kOff), {20, 60}},
      {Style(ColourMode::k16, BlinkMode::kEmulate, /*no_colour=*/true), {25, 81}},
  };
  // The seed is fixed and the standard defines the engine's output, so a failing batch number
  // leads to the same batch on the next run.
  std::mt19937 random(2024);
  // The choice favours awkward cells: three codes that look blank, glyphs that fill their cell,
  // attributes whose foreground equals their background (0x00, 0x44) and ones with the blink bit
  // set (0x92, 0xA1, 0x8F).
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
        // Steps of one to three leave gaps of none to two cells, short enough that writing over a
        // gap competes with moving the cursor. The remainder wraps a batch from the end of the
        // page to its start.
        index = (index + 1 + static_cast<int>(random() % 3)) % kCellCount;
        screen.SetByte(2 * index, codes[random() % std::size(codes)]);
        screen.SetByte(2 * index + 1, attributes[random() % std::size(attributes)]);
      }
      // The phase flips every seven batches: on for 0 to 6, off for 7 to 13.
      const bool blink_on = (batch / 7) % 2 == 0;
      std::bitset<kCellCount> changed = screen.TakeChanges().cells;
      // A change of phase alters how a cell looks without any write to the screen, so the screen
      // doesn't report it. Without these cells, the old phase would stay on the terminal and
      // differ from the repaint.
      changed |= renderer.BlinkingCells(screen);
      std::string out;
      renderer.Render(screen, changed, blink_on, out);
      incremental.Feed(out);

      // A new renderer knows nothing of earlier output and draws the entire page on an empty
      // terminal, which makes it the reference for the one that has built up its picture batch by
      // batch.
      TerminalRenderer fresh(variant.style, variant.size);
      FakeTerminal repaint(variant.size.rows, variant.size.columns);
      std::string full;
      fresh.Render(screen, Everything(), blink_on, full);
      repaint.Feed(full);
      // Stops at the first batch that differs, because each later one is drawn on top of the same
      // wrong picture.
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
    // No cell was written since the last frame, so the blinking cells alone are passed. In the
    // other two modes that set is empty and the terminal keeps the block it already shows.
    renderer.Render(screen, renderer.BlinkingCells(screen), /*blink_on=*/false, out);
    terminal.Feed(out);
    std::string glyph_a;
    std::string glyph_b;
    AppendUtf8(glyph_a, terminal.At(17, 60).glyph);
    AppendUtf8(glyph_b, terminal.At(17, 62).glyph);
    EXPECT_EQ(glyph_a, c.off);
    EXPECT_EQ(glyph_b, c.off) << "all blinking cells change together";
    // The off phase hides the glyph and not the cell: a full block covers its background while on,
    // and the blue must appear once it is gone.
    EXPECT_EQ(terminal.At(17, 60).pen.Shown().background, "48;2;0;0;170") << "its background shows";
    EXPECT_EQ(terminal.At(17, 62).pen.Shown().background, "48;2;0;170;0");
    EXPECT_EQ(terminal.At(18, 60).glyph, U'█') << "a steady cell stays";
    // The two cells with bit 7 set count, the steady one doesn't. When the terminal blinks by
    // itself or blinking is off, there is nothing to redraw at a phase change.
    EXPECT_EQ(renderer.BlinkingCells(screen).count(), c.mode == BlinkMode::kEmulate ? 2U : 0U);
  }
}

TEST(TerminalRendererTest, WithoutColoursThePictureKeepsItsLightAndDark) {
  struct Case {
    std::uint8_t code;
    std::uint8_t attribute;
    char32_t glyph;
    bool bold;
    bool reverse;
  };
  // Brightness has to be carried by bold and reverse alone. For 0xA1 the background, green, is
  // lighter than the blue block, so the block is reversed to come out dark. Where both colours are
  // equal the glyph must become a blank, or hidden text would turn readable.
  const Case cases[] = {
      {'A', 0x07, U'A', false, false},   // light grey on black
      {'A', 0x0F, U'A', true, false},    // white: bright as bold
      {'A', 0x08, U'A', true, false},    // dark grey is a bright colour too
      {'o', 0x70, U'o', false, true},    // black on light grey
      {0xDB, 0x92, U'█', false, false},  // green on blue: the lighter in front
      {0xDB, 0xA1, U'█', false, true},   // blue on green
      {'A', 0x00, U' ', false, false},   // black on black shows nothing
      {'A', 0x44, U' ', false, false},   // nor red on red
  };
  for (const Case& c : cases) {
    Screen screen;
    Put(screen, 3, 3, c.code, c.attribute);
    // The colour mode is 24-bit on purpose: no_colour has to win over it, so no 38 or 48 may
    // appear in the output.
    TerminalRenderer renderer(Style(ColourMode::kTrueColour, BlinkMode::kEmulate, true));
    FakeTerminal terminal(kRows, kColumns);
    const std::string out = RenderChanges(renderer, screen);
    terminal.Feed(out);
    const FakeTerminal::Cell& cell = terminal.At(3, 3);
    EXPECT_EQ(cell.glyph, c.glyph) << int{c.attribute};
    // Bold makes no visible difference on a blank, so either setting is accepted there.
    if (c.glyph != U' ') {
      EXPECT_EQ(cell.pen.Bold(), c.bold) << int{c.attribute};
    }
    EXPECT_EQ(cell.pen.Reverse(), c.reverse) << int{c.attribute};
    EXPECT_EQ(out.find("38;"), std::string::npos);
    EXPECT_EQ(out.find("48;"), std::string::npos);
    for (int column = 1; column <= kColumns; ++column) {
      EXPECT_EQ(terminal.At(3, column).pen.foreground, "");
      EXPECT_EQ(terminal.At(3, column).pen.background, "");
    }
  }
}

TEST(TerminalRendererTest, ALargerTerminalShowsThePageInTheMiddleWithABorderColouredMargin) {
  Screen screen;
  Put(screen, 1, 1, 'T', 0x07);
  Put(screen, 25, 80, 'B', 0x07);
  TerminalRenderer renderer(Style(ColourMode::k16), TerminalSize{31, 100});
  FakeTerminal terminal(31, 100);
  terminal.Feed(RenderChanges(renderer, screen));
  // The spare room is halved: (31 - 25) / 2 = 3 rows above and (100 - 80) / 2 = 10 columns to the
  // left, so page cell (1, 1) lands on (4, 11) and (25, 80) on (28, 90).
  EXPECT_EQ(terminal.At(4, 11).glyph, U'T');
  EXPECT_EQ(terminal.At(28, 90).glyph, U'B');
  // Two corners of the terminal and the cells directly left of, right of and below the page, where
  // an error of one in the margin would show.
  for (const auto& [row, column] : {std::pair{1, 1}, {4, 10}, {4, 91}, {29, 50}, {31, 100}}) {
    EXPECT_EQ(terminal.At(row, column).glyph, U' ');
    EXPECT_EQ(terminal.At(row, column).pen.background, "40") << row << "," << column;
  }
  EXPECT_EQ(terminal.UnknownSequences(), 0);
}

TEST(TerminalRendererTest, ASmallerTerminalShowsWhatFitsAndNothingScrolls) {
  Screen screen;
  Put(screen, 1, 1, 'T', 0x07);
  // This is the terminal's last cell, where a careless write could wrap and scroll the page. The
  // 'x' beside it and the one at (25, 80) lie outside and must not be drawn.
  Put(screen, 20, 60, 'C', 0x07);
  Put(screen, 20, 61, 'x', 0x07);
  Put(screen, 25, 80, 'x', 0x07);
  TerminalRenderer renderer(Style(ColourMode::k16), TerminalSize{20, 60});
  FakeTerminal terminal(20, 60);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_EQ(terminal.At(1, 1).glyph, U'T') << "nothing scrolled the page up";
  EXPECT_EQ(terminal.At(20, 60).glyph, U'C');

  // Grown back to 80 x 25, the whole page shows.
  renderer.Resize(TerminalSize{25, 80});
  FakeTerminal grown(25, 80);
  std::string out;
  // No changed cells are passed, so the page can appear only if Resize made the renderer forget
  // what it had drawn and start over at the new size.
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
  // Allows four bytes per cell of the largest size drawn on. Starting the product with a
  // std::size_t keeps it from being computed in int.
  EXPECT_LT(out.size(), std::size_t{4} * kMostTerminalRows * kMostTerminalColumns);
  FakeTerminal terminal(kMostTerminalRows, kMostTerminalColumns);
  terminal.Feed(out);
  // The page is centred within the limited size, not within 65535 x 65535, by the same halving as
  // for any larger terminal. At 31 rows the formula would give (31 - 25) / 2 + 1 = 4.
  EXPECT_EQ(
      terminal.At((kMostTerminalRows - kRows) / 2 + 1, (kMostTerminalColumns - kColumns) / 2 + 1)
          .glyph,
      U'T');
  EXPECT_EQ(terminal.UnknownSequences(), 0);
}

// Each row shift case: the bytes shift the row (or write it) as the case
// says, and the terminal ends up as a full repaint of the new screen draws
// it, margin and all.
TEST(TerminalRendererTest, RowsWhoseCellsMovedSidewaysAreShiftedWhereThatIsShorter) {
  for (const testing::RowShiftCase& c : testing::kRowShiftCases) {
    Screen screen = testing::ScreenBefore(c);
    TerminalRenderer renderer(Style(ColourMode::k16), c.size);
    FakeTerminal terminal(c.size.rows, c.size.columns);
    // Draws the picture before the change and uses up the screen's list of changes, so that the
    // next frame holds the bytes of the shift alone.
    terminal.Feed(RenderChanges(renderer, screen));
    testing::ChangeToAfter(c, screen);
    const std::string change = RenderChanges(renderer, screen);
    terminal.Feed(change);
    for (const std::string& sequence : c.sent) {
      // The message leaves out the first byte, so that an escape at the start of a sequence
      // doesn't act on the terminal showing the test results. An entry must therefore hold at
      // least one byte.
      EXPECT_NE(change.find(sequence), std::string::npos) << c.name << ": " << sequence.substr(1);
    }
    for (const std::string& sequence : c.not_sent) {
      EXPECT_EQ(change.find(sequence), std::string::npos) << c.name << ": " << sequence.substr(1);
    }
    TerminalRenderer fresh(Style(ColourMode::k16), c.size);
    FakeTerminal repaint(c.size.rows, c.size.columns);
    // The changes were already taken for the other renderer, so this one gets an empty list. It
    // draws the full page all the same, because a new renderer has nothing on record as shown.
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
TEST(TerminalRendererTest, TheSliverRuleEndsTheRunBetweenNeighboursThatWouldPaintIntoEachOther) {
  struct Case {
    const char* pair;  // two CP437 cells, written in one go
    std::uint8_t second_attribute;
    bool run_ends;
  };
  const Case cases[] = {
      {"\xdb\xdb", 0x0A, false},                            // a row of the same block
      {"\xdb\xdf", 0x0A, true},                             // full block, upper half block
      {"\xdc\xdc", 0x0A, false}, {"\xdb\xdb", 0x0C, true},  // the same block in another colour: a
                                                            // pen between
      {"\xdb ", 0x0A, true},     {" \xdb", 0x0A, true},    {"\xc4\xc5", 0x0A, true},  // lines
      {"\xb0\xb0", 0x0A, true},                                                       // shades
      {"AB", 0x0A, false},       {"A ", 0x0A, true},       {" A", 0x0A, false},
      {"  ", 0x0A, false},
  };
  for (const Case& c : cases) {
    Screen screen;
    // Every cell holds something else first, so that both are written.
    for (int column = 1; column <= kColumns; ++column) {
      // The filler shares attribute 0x0A with the pair, so the pen needs no change between the two
      // cells unless the second attribute differs. A NUL is then the one thing that can part them.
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
    // The glyphs count as one run when they follow each other directly in the output. A NUL or a
    // pen change between them breaks the match, and either one ends the run.
    const bool joined = out.find(first + second) != std::string::npos;
    EXPECT_EQ(!joined, c.run_ends) << "\"" << c.pair << "\": " << out;
    // The nine cells before the pair must be untouched, which also shows that the NUL took up no
    // column.
    EXPECT_EQ(terminal.Text(5).substr(0, 9), "xxxxxxxxx") << c.pair;
    EXPECT_EQ(terminal.UnknownSequences(), 0) << c.pair;
  }
}

TEST(TerminalRendererTest, APageThatBecomesBlankIsErasedNotWritten) {
  Screen screen;
  screen.SetTextWindow(1, 25);
  screen.SetColour(15, 0);
  // Fills 24 rows with 75 letters, 1800 cells that a plain redraw would have to overwrite one by
  // one. The text window reaches row 25, so the line end after row 24 doesn't scroll the page.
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
  // ESC [J clears from the cursor to the end of the display, so the cursor has to be at the top
  // left first. The erased cells must also be blue, so the background is set before it.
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

TEST(TerminalRendererTest, TheCursorShowsWhereTheConsolesCursorStandsWhenVisible) {
  Screen screen;
  screen.SetTextWindow(1, 25);
  TerminalRenderer renderer(Style(ColourMode::kTrueColour), TerminalSize{27, 90});
  FakeTerminal terminal(27, 90);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_FALSE(terminal.CursorVisible());

  screen.Locate(7, 12, 1);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_TRUE(terminal.CursorVisible());
  // The console's position is shifted by the margin, as the cells are: (27 - 25) / 2 = 1 row and
  // (90 - 80) / 2 = 5 columns.
  EXPECT_EQ(terminal.CursorRow(), 7 + 1);
  EXPECT_EQ(terminal.CursorColumn(), 12 + 5);

  screen.Locate(16, 1, 0);
  terminal.Feed(RenderChanges(renderer, screen));
  EXPECT_FALSE(terminal.CursorVisible());
}

}  // namespace
}  // namespace hairylark
