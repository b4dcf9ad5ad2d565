// The screen model: attributes, PrintLine's wrapping rule, the control
// codes, scrolling inside the window, clearing and argument checks.

#include "hairylark/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace hairylark {
namespace {

// Builds the text from the character codes alone, so a comparison with it says nothing of colour.
// Columns count from 1 and both ends are included: columns 1 to 3 give three characters, blanks
// among them.
std::string RowText(const Screen& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(screen.Cell(row, column).code));
  }
  return text;
}

// Gives every row of the window a letter, so scrolling can be followed.
void LabelRows(Screen& screen) {
  // Letters go by the screen's row, not the window's: row 5 gets E even when the window starts
  // there. Each PrintLine also ends its line, so the label on the window's bottom row scrolls the
  // window and every label ends up one row higher, the top one gone and the bottom row blank.
  for (int row = screen.WindowTop(); row <= screen.WindowBottom(); ++row) {
    // A fatal assertion only returns from this helper, which is why it has to be void; the calling
    // test carries on after such a failure.
    ASSERT_TRUE(screen.Locate(row, 1));
    screen.PrintLine(std::string(1, static_cast<char>('A' + row - 1)));
  }
}

// The attribute holds the background in bits 4 to 6, blinking in bit 7 and the foreground's low
// four bits below. For (20, 7) that is 4, plus 0x70, plus 0x80 for blinking: 0xF4. A background
// above 7 loses its high bit instead of setting the blink bit, so (15, 9) gives 0x1F and not 0x9F.
TEST(AttributeTest, ColourSettingsGiveTheirBytes) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  // A foreground of 16 to 31 is the colour 16 lower, blinking.
  const Case cases[] = {
      {7, 0, 0x07},   {0, 7, 0x70},  {20, 7, 0xF4}, {31, 0, 0x8F}, {9, 0, 0x09},  {18, 1, 0x92},
      {17, 2, 0xA1},  {13, 0, 0x0D}, {14, 0, 0x0E}, {6, 0, 0x06},  {20, 0, 0x84}, {15, 9, 0x1F},
      {16, 7, 0xF0},  {16, 0, 0x80}, {19, 4, 0xC3}, {21, 3, 0xB5}, {22, 6, 0xE6}, {23, 5, 0xD7},
      {24, 0, 0x88},  {25, 2, 0xA9}, {26, 1, 0x9A}, {27, 7, 0xFB}, {28, 4, 0xCC}, {29, 0, 0x8D},
      {30, 15, 0xFE}, {31, 7, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Attribute(c.foreground, c.background), c.attribute)
        << "SetColour(" << c.foreground << ", " << c.background << ")";
  }
}

TEST(ScreenTest, StartsWithWindowToRow24InGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 24);
  EXPECT_EQ(screen.CurrentAttribute(), 0x07);
  EXPECT_FALSE(screen.Cursor().visible);
  // The last cell of the page lies below the default window, yet it starts as a grey blank like
  // the rest.
  EXPECT_EQ(screen.Cell(25, 80), (ScreenCell{0x20, 0x07}));
}

// Text that would run past column 80 ends the current line first, unless it already starts at
// column 1. From column 79, two bytes fill columns 79 and 80 of row 5 and the cursor goes to row
// 6; three bytes would reach column 81, so they start at row 6, column 1, and leave the cursor on
// row 7. From column 1 there is no better place to start, so 81 bytes stay on row 5 and the last
// one wraps to row 6.
TEST(ScreenTest, PrintLineWrapsByTheColumn81Rule) {
  struct Case {
    int column;
    int length;
    int first_row;     // row of the first byte
    int first_column;  // column of the first byte
    int last_row;
    int last_column;
    int cursor_row;  // cursor row after the line end (column is always 1)
  };
  const Case cases[] = {
      {1, 2, 5, 1, 5, 2, 6},     {79, 2, 5, 79, 5, 80, 6},  // fills column 80: one row down
      {79, 3, 6, 1, 6, 3, 7},                               // too long: ends the line first
      {80, 1, 5, 80, 5, 80, 6},  {80, 2, 6, 1, 6, 2, 7},
      {1, 80, 5, 1, 5, 80, 6},   {1, 81, 5, 1, 6, 1, 7},  // the 81st byte at column 81
      {1, 160, 5, 1, 6, 80, 7},  {2, 80, 6, 1, 6, 80, 7},
  };
  for (const Case& c : cases) {
    Screen screen;
    ASSERT_TRUE(screen.Locate(5, c.column));
    std::string text(static_cast<std::size_t>(c.length), 'x');
    text.front() = 'F';
    // With a length of 1 the first and last byte are the same one, so it has to stay F or the
    // check of the first byte would fail.
    text.back() = c.length > 1 ? 'L' : 'F';
    screen.PrintLine(text);
    const std::string where = "column " + std::to_string(c.column) + ", length " +
                              std::to_string(c.length);
    EXPECT_EQ(screen.Cell(c.first_row, c.first_column).code, 'F') << where;
    EXPECT_EQ(screen.Cell(c.last_row, c.last_column).code, c.length > 1 ? 'L' : 'F') << where;
    EXPECT_EQ(screen.Cursor().row, c.cursor_row) << where;
    EXPECT_EQ(screen.Cursor().column, 1) << where;
  }
}

// X is stored at column 10 and the code acts with the cursor at column 11, so Y shows where the
// code moved it. Cursor left goes back to column 10 and Y replaces X, hence an x_row of 0. A line
// feed on row 10 of the window 5 to 10 scrolls X to row 9 and puts Y on row 10; the line end then
// scrolls both, to rows 8 and 9.
TEST(ScreenTest, ControlCodesActInsteadOfBeingStoredAndStayInTheWindow) {
  struct Case {
    const char* name;
    char code;
    int top;  // the text window
    int bottom;
    int row;    // where "X", the code and "Y" are printed, from column 10
    int y_row;  // where the "Y" after the code ends up
    int y_column;
    int x_row;  // where the "X" before it ends up, at column 10; 0: gone
    int bells;
  };
  // On the window's bottom row the line end after "Y" scrolls the window
  // once more.
  const Case cases[] = {
      {"bell", 0x07, 1, 24, 5, 5, 11, 5, 1},
      {"tab", 0x09, 1, 24, 5, 5, 17, 5, 0},
      {"line feed", 0x0A, 1, 24, 5, 6, 1, 5, 0},
      {"carriage return", 0x0D, 1, 24, 5, 6, 1, 5, 0},
      {"home", 0x0B, 1, 24, 5, 1, 1, 5, 0},
      {"form feed", 0x0C, 1, 24, 5, 1, 1, 0, 0},
      {"cursor right", 0x1C, 1, 24, 5, 5, 12, 5, 0},
      {"cursor left", 0x1D, 1, 24, 5, 5, 10, 0, 0},
      {"cursor up", 0x1E, 1, 24, 5, 4, 11, 5, 0},
      {"cursor down", 0x1F, 1, 24, 5, 6, 11, 5, 0},
      {"home in rows 5-10", 0x0B, 5, 10, 7, 5, 1, 7, 0},
      {"form feed in rows 5-10", 0x0C, 5, 10, 7, 5, 1, 0, 0},
      {"line feed in rows 5-10", 0x0A, 5, 10, 7, 8, 1, 7, 0},
      {"cursor up in rows 5-10", 0x1E, 5, 10, 7, 6, 11, 7, 0},
      {"cursor down in rows 5-10", 0x1F, 5, 10, 7, 8, 11, 7, 0},
      {"cursor up on the window's top row", 0x1E, 5, 10, 5, 5, 11, 5, 0},
      {"home on the window's top row", 0x0B, 5, 10, 5, 5, 1, 5, 0},
      {"cursor down on the window's bottom row", 0x1F, 5, 10, 10, 9, 11, 9, 0},
      {"line feed on the window's bottom row", 0x0A, 5, 10, 10, 9, 1, 8, 0},
      {"home on the window's bottom row", 0x0B, 5, 10, 10, 5, 1, 10, 0},
      {"form feed on the window's bottom row", 0x0C, 5, 10, 10, 5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Screen screen;
    ASSERT_TRUE(screen.SetTextWindow(c.top, c.bottom));
    // Marks on the rows just above and below the window, which nothing
    // here may touch (row 25 is cleared with the window).
    const auto marked = [&c](int row) {
      // For the window 5 to 10 these are rows 4 and 11. For 1 to 24 they would be rows 0 and 25,
      // which the range check drops, so that window has no marks.
      return (row == c.top - 1 || row == c.bottom + 1) && row >= 1 && row <= 24;
    };
    for (int row = 1; row <= kRows; ++row) {
      // The test for a marked row sits in the loop condition, so the other rows are left alone.
      for (int column = 1; marked(row) && column <= kColumns; ++column) {
        screen.SetByte(2 * CellIndex(row, column), '.');
      }
    }
    ASSERT_TRUE(screen.Locate(c.row, 10));
    // Drops the changes made by the setup, so that the bells counted below come from the PrintLine
    // alone.
    screen.TakeChanges();
    screen.PrintLine(std::string{'X', c.code, 'Y'});
    EXPECT_EQ(screen.Cell(c.y_row, c.y_column).code, 'Y') << c.name;
    if (c.x_row != 0) {
      EXPECT_EQ(screen.Cell(c.x_row, 10).code, 'X') << c.name;
    } else {
      EXPECT_NE(screen.Cell(c.row, 10).code, 'X') << c.name;
    }
    EXPECT_EQ(screen.TakeChanges().bells, c.bells) << c.name;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        // A code that was stored as a glyph instead of acting would turn up in some cell, so the
        // whole page is searched and not just the cells near X.
        EXPECT_NE(screen.Cell(row, column).code, static_cast<std::uint8_t>(c.code)) << c.name;
        if (marked(row)) {
          EXPECT_EQ(screen.Cell(row, column).code, '.')
              << c.name << ": row " << row << " is outside the window";
        }
      }
    }
  }
}

// Tab stops are eight columns apart, at 1, 9, 17 and so on. A tab from column 9, itself a stop,
// goes on to the next one and fills columns 9 to 16. The blanks are really written: they carry
// 0x12, background 1 and foreground 2, where a mere cursor move would have left 0x07.
TEST(ScreenTest, TabWritesBlanksInTheCurrentColourUpToTheNextStop) {
  Screen screen;
  ASSERT_TRUE(screen.SetColour(2, 1));
  ASSERT_TRUE(screen.Locate(3, 9));
  screen.PrintLine("\tZ");
  for (int column = 9; column <= 16; ++column) {
    EXPECT_EQ(screen.Cell(3, column), (ScreenCell{0x20, 0x12})) << column;
  }
  EXPECT_EQ(screen.Cell(3, 17).code, 'Z');

  // The next stop after column 75 would be 81, off the row, so the blanks end at column 80.
  // Reaching the edge and the end of the line together move the cursor down one row, to 5 and not
  // 6.
  ASSERT_TRUE(screen.Locate(4, 75));
  screen.PrintLine("\t");  // to column 80; the line then ends once
  EXPECT_EQ(screen.Cell(4, 80).attribute, 0x12);
  EXPECT_EQ(screen.Cursor().row, 5);
}

TEST(ScreenTest, LineEndOnTheWindowsBottomRowScrollsOnlyTheWindow) {
  Screen screen;
  ASSERT_TRUE(screen.SetTextWindow(5, 10));
  LabelRows(screen);  // the label of row 10 scrolls the window once
  ASSERT_TRUE(screen.SetColour(14, 1));
  ASSERT_TRUE(screen.Locate(10, 3));
  // Before this line rows 5 to 9 hold F to J and row 10 is blank. The z goes on row 10, and its
  // line end moves it to row 9 and pushes F out of the window.
  screen.PrintLine("z");
  // Labels F-J moved up twice: once for row 10's own label, once now.
  EXPECT_EQ(RowText(screen, 5, 1, 1), "G");
  EXPECT_EQ(RowText(screen, 7, 1, 1), "I");
  EXPECT_EQ(RowText(screen, 8, 1, 1), "J");
  EXPECT_EQ(RowText(screen, 9, 1, 3), "  z");
  // The row that scrolling brings in takes the colour current at that moment, 0x1E for foreground
  // 14 on background 1, over its full width.
  EXPECT_EQ(screen.Cell(10, 1), (ScreenCell{0x20, 0x1E}));
  EXPECT_EQ(screen.Cell(10, 80), (ScreenCell{0x20, 0x1E}));
  EXPECT_EQ(screen.Cursor().row, 10);
  EXPECT_EQ(screen.Cursor().column, 1);
  EXPECT_EQ(screen.Cell(4, 1).code, 0x20);   // above the window: untouched
  EXPECT_EQ(screen.Cell(11, 1).code, 0x20);  // below it: untouched
}

TEST(ScreenTest, PageFillingRows1To24LeavesTheCursorOnRow25WithoutScrolling) {
  Screen screen;
  ASSERT_TRUE(screen.SetTextWindow(1, 25));
  LabelRows(screen);  // rows 1-25 get A-Y; the last scrolls
  // Setting the window again also puts the cursor on its top row. The loop below relies on that,
  // as it prints without a Locate.
  ASSERT_TRUE(screen.SetTextWindow(1, 25));
  for (int row = 1; row <= 24; ++row) {
    screen.PrintLine(std::string(1, static_cast<char>('a' + row - 1)));
  }
  // Had the line end on row 24 scrolled the window, row 1 would show b here.
  EXPECT_EQ(RowText(screen, 1, 1, 1), "a");
  EXPECT_EQ(RowText(screen, 24, 1, 1), "x");
  EXPECT_EQ(screen.Cursor().row, 25);
  EXPECT_EQ(screen.Cursor().column, 1);
}

// The labels' own scroll has already left row 25 blank, so there it is the attribute 0x0E that
// proves the clearing. Rows 1 to 4 and 11 to 24 must keep their letters, which stand in column 1
// only.
TEST(ScreenTest, ClearScreenBlanksTheWindowAndRow25InTheCurrentColour) {
  Screen screen;
  ASSERT_TRUE(screen.SetTextWindow(1, 25));
  LabelRows(screen);
  ASSERT_TRUE(screen.SetTextWindow(5, 10));
  ASSERT_TRUE(screen.SetColour(14, 0, 0));
  screen.ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    const bool cleared = (row >= 5 && row <= 10) || row == 25;
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = screen.Cell(row, column);
      if (cleared) {
        EXPECT_EQ(cell, (ScreenCell{0x20, 0x0E})) << row << "," << column;
      }
    }
    if (!cleared) {
      EXPECT_NE(screen.Cell(row, 1).code, 0x20) << row;
    }
  }
  EXPECT_EQ(screen.Cursor().row, 5);
  EXPECT_EQ(screen.Cursor().column, 1);
}

// Blinking belongs to the foreground: going from 20 to 9 clears bit 7 while background 7 stays, so
// 0xF4 becomes 0x79. The border is kept apart from the attribute, and setting it alone leaves the
// colours as they were.
TEST(ScreenTest, SetColourKeepsWhatIsOmitted) {
  Screen screen;
  ASSERT_TRUE(screen.SetColour(20, 7, 0));
  EXPECT_EQ(screen.CurrentAttribute(), 0xF4);
  ASSERT_TRUE(screen.SetColour(9));
  EXPECT_EQ(screen.CurrentAttribute(), 0x79);
  ASSERT_TRUE(screen.SetColour(std::nullopt, 1));
  EXPECT_EQ(screen.CurrentAttribute(), 0x19);
  ASSERT_TRUE(screen.SetColour(std::nullopt, std::nullopt, 4));
  EXPECT_EQ(screen.Border(), 4);
  EXPECT_EQ(screen.CurrentAttribute(), 0x19);
}

TEST(ScreenTest, OutOfRangeArgumentsAreRefusedAndChangeNothing) {
  Screen screen;
  ASSERT_TRUE(screen.SetTextWindow(3, 20));
  ASSERT_TRUE(screen.Locate(7, 9));
  // Taken after the valid calls, so that a refused call which still moved or showed the cursor
  // would be noticed.
  const CursorState before = screen.Cursor();
  EXPECT_FALSE(screen.SetTextWindow(0, 5));
  EXPECT_FALSE(screen.SetTextWindow(6, 5));
  EXPECT_FALSE(screen.SetTextWindow(1, 26));
  EXPECT_FALSE(screen.SetColour(32));
  EXPECT_FALSE(screen.SetColour(-1));
  EXPECT_FALSE(screen.SetColour(1, 16));
  EXPECT_FALSE(screen.SetColour(1, 0, 16));
  // Rows 2 and 21 exist on the screen, but Locate accepts neither while the window is rows 3 to
  // 20.
  EXPECT_FALSE(screen.Locate(2, 1));  // above the window
  EXPECT_FALSE(screen.Locate(21, 1));
  EXPECT_FALSE(screen.Locate(5, 0));
  EXPECT_FALSE(screen.Locate(5, 81));
  EXPECT_FALSE(screen.Locate(5, 5, 2));
  EXPECT_EQ(screen.Cursor(), before);
  EXPECT_EQ(screen.WindowTop(), 3);
  EXPECT_EQ(screen.CurrentAttribute(), 0x07);
}

TEST(ScreenTest, PlainTextKeepsEachCellsColour) {
  Screen screen;
  ASSERT_TRUE(screen.SetColour(4, 2));
  ASSERT_TRUE(screen.Locate(3, 1));
  screen.PrintLine("....");
  ASSERT_TRUE(screen.SetColour(15, 0));
  ASSERT_TRUE(screen.Locate(2, 79));
  // The pair of carriage return and line feed moves down one row in all, from row 2 to row 3. The
  // text takes over the attribute already in each cell, 0x24 on row 3 and the initial 0x07 on row
  // 4, so the current colour 0x0F appears nowhere. No line end follows the last byte, which leaves
  // the cursor just after it at column 4.
  screen.WritePlain("\r\nOK\r\nyes");
  EXPECT_EQ(screen.Cell(3, 1), (ScreenCell{'O', 0x24}));
  EXPECT_EQ(screen.Cell(3, 2), (ScreenCell{'K', 0x24}));
  EXPECT_EQ(screen.Cell(3, 3), (ScreenCell{'.', 0x24}));
  EXPECT_EQ(screen.Cell(4, 1), (ScreenCell{'y', 0x07}));
  EXPECT_EQ(screen.Cursor().row, 4);
  EXPECT_EQ(screen.Cursor().column, 4);
}

// A row takes 160 bytes, two for each of 80 cells, so address 160 is the code at row 2, column 1,
// and 161 its attribute. Address 3999 is the last attribute of the page; writing it must leave the
// code at 3998 a blank.
TEST(ScreenTest, RawBytesAreCodeThenAttributeInRowMajorOrder) {
  Screen screen;
  screen.SetByte(160, 'A');
  screen.SetByte(161, 0x1E);
  screen.SetByte(3999, 0x4F);
  EXPECT_EQ(screen.Cell(2, 1), (ScreenCell{'A', 0x1E}));
  EXPECT_EQ(screen.Cell(25, 80).attribute, 0x4F);
  EXPECT_EQ(screen.Byte(3998), 0x20);
  screen.TakeChanges();
  screen.SetByte(160, 'A');
  EXPECT_FALSE(screen.TakeChanges().Any()) << "rewriting the same byte changes nothing";
}

// The two cells have the indexes 84 and 85, counted from 0. The line end moves the cursor without
// writing a cell, so it shows in the cursor flag and not in the count.
TEST(ScreenTest, ChangesNameExactlyTheCellsWritten) {
  Screen screen;
  screen.TakeChanges();
  ASSERT_TRUE(screen.Locate(2, 5));
  screen.PrintLine("ab");
  const ScreenChanges changes = screen.TakeChanges();
  EXPECT_EQ(changes.cells.count(), 2U);
  EXPECT_TRUE(changes.cells.test(CellIndex(2, 5)));
  EXPECT_TRUE(changes.cells.test(CellIndex(2, 6)));
  EXPECT_TRUE(changes.cursor);
}

}  // namespace
}  // namespace hairylark
