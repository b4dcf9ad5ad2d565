// The three credit panels on the headless console, cell by cell.

#include "show/panels.h"

#include <gtest/gtest.h>

#include "tests/show/recording.h"

namespace hairylark::testing {
namespace {

// Each test draws one panel on a title page that SetUp has just cleared, then checks the picture
// inside the panel's rectangle, the blank cells around it and where the cursor ends. The recording
// must stay declared after the machine, because members are built in declaration order and its
// initialiser takes a reference to the machine.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTitlePage(machine.console);
    // Clearing the page may itself be recorded, so the count is taken afterwards and Locates
    // leaves out whatever came before the panel.
    start = recording.Updates().size();
  }

  // Every cell outside the rectangle is still the cleared title page.
  void ExpectUntouchedOutside(int top, int bottom, int left, int right) {
    // Rows and columns count from 1 and the bounds are inclusive. Code and attribute are both
    // compared, so even a blank printed one cell too far shows up if its colour is not 0x0F.
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (row >= top && row <= bottom && column >= left && column <= right) {
          continue;
        }
        EXPECT_EQ(machine.console.screen().Cell(row, column), (ScreenCell{' ', kTitlePageBlank}))
            << "row " << row << ", column " << column;
      }
    }
  }

  // Where each Locate put the cursor, in order.
  std::vector<std::pair<int, int>> Locates() const {
    std::vector<std::pair<int, int>> places;
    // An update that changed no cells counts as a Locate; one that printed something is passed
    // over.
    for (std::size_t index = start; index < recording.Updates().size(); ++index) {
      const Update& update = recording.Updates()[index];
      if (update.MovedCursorOnly()) {
        places.emplace_back(update.cursor.row, update.cursor.column);
      }
    }
    return places;
  }

  SimulatedMachine machine;
  Recording recording{machine};
  std::size_t start = 0;
};

TEST_F(PanelTest, TheComputerCreditsTheProgrammersOnItsScreen) {
  show::DrawProgrammerPanel(machine.console);
  // g light grey on black, W blinking bright white, b light blue, i black on
  // light grey, r blinking red on light grey.
  EXPECT_EQ(RegionMismatches(machine.console.screen(), 1, 50,
                             {
                                 "    █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█    ",
                                 "    █  PROGRAMMED BY: █    ",
                                 "    █    GIZMO GUS &  █    ",
                                 "    █     QUOKKA      █    ",
                                 "    █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█    ",
                                 "█    o  o          ────   █",
                                 "█     °            ────   █",
                             },
                             {
                                 "ggggggggggggggggggggggggggg",
                                 "ggggggWWWWWWWWWWWWWWWgggggg",
                                 "ggggggbbbbbbbbbbbbbbbgggggg",
                                 "ggggggbbbbbbbbbbbbbbbgggggg",
                                 "ggggggggggggggggggggggggggg",
                                 "iiiiiiiiiiiiiiiiiiiiiiiiiii",
                                 "iiiiiiriiiiiiiiiiiiiiiiiiii",
                             },
                             {{'g', 0x07}, {'W', 0x8F}, {'b', 0x09}, {'i', 0x70}, {'r', 0xF4}}),
            "");
  // The picture is 27 characters wide, so from column 50 it reaches column 76.
  ExpectUntouchedOutside(1, 7, 50, 76);
  // The names are printed last. QUOKKA stands on row 4 and its line end takes the cursor to row 5,
  // although the drawing reaches down to row 7; light blue is still the current colour for the
  // same reason.
  EXPECT_EQ(machine.console.screen().Cursor(), (CursorState{5, 1, false}));
  EXPECT_EQ(machine.console.screen().CurrentAttribute(), 0x09);
}

TEST_F(PanelTest, TheProducerFrameIsACheckerboardOfBlinkingBlocks) {
  show::DrawProducerPanel(machine.console);
  const Screen& screen = machine.console.screen();
  constexpr std::uint8_t kColourA = 0x92;  // blinking green on blue
  constexpr std::uint8_t kColourB = 0xA1;  // blinking blue on green
  int block_cells = 0;
  for (int row = 17; row <= 21; ++row) {
    // A block is two cells wide, so the column visits the ten left halves 60, 62 and so on to 78.
    for (int column = 60; column <= 78; column += 2) {
      const bool edge = row == 17 || row == 21 || column == 60 || column == 78;
      if (!edge) {
        continue;
      }
      // The parity of row offset plus block offset picks the colour, so neighbours across and down
      // differ. Row 17, column 78 gives 0 + 9 = 9, odd, colour B; row 21, column 60 gives 4 + 0 =
      // 4, even, colour A.
      const std::uint8_t wanted = ((row - 17) + (column - 60) / 2) % 2 == 0 ? kColourA : kColourB;
      for (const int cell_column : {column, column + 1}) {
        EXPECT_EQ(screen.Cell(row, cell_column), (ScreenCell{0xDB, wanted}))
            << "row " << row << ", column " << cell_column;
        ++block_cells;
      }
    }
  }
  // Ten blocks in the top edge, ten in the bottom and two in each of the three rows between make
  // 26 blocks of two cells.
  EXPECT_EQ(block_cells, 52);
  EXPECT_EQ(screen.Cell(17, 60).attribute, kColourA);
  EXPECT_EQ(screen.Cell(17, 78).attribute, kColourB);
  EXPECT_EQ(screen.Cell(21, 60).attribute, kColourA);
  EXPECT_EQ(screen.Cell(21, 78).attribute, kColourB);

  // Inside, cells no text covers keep the cleared page's blanks (.).
  EXPECT_EQ(RegionMismatches(screen, 18, 62,
                             {
                                 "  EXECUTIVE     ",
                                 "    PRODUCER:   ",
                                 "      GIZMO GUS ",
                             },
                             {
                                 "..mmmmmmmmm.....",
                                 "..mmmmmmmmmmm...",
                                 "..yyyyyyyyyyyyy.",
                             },
                             {{'.', kTitlePageBlank}, {'m', 0x0D}, {'y', 0x0E}}),
            "");
  ExpectUntouchedOutside(17, 21, 60, 79);

  // Drawn in order: the top edge pair by pair, the sides row by row, the
  // bottom edge, then the three lines of text.
  std::vector<std::pair<int, int>> wanted;
  // Each pass adds two neighbouring blocks, four columns together, so the five passes from 60 to
  // 76 give the ten places of the edge.
  for (const int row : {17}) {
    for (int column = 60; column <= 76; column += 4) {
      wanted.emplace_back(row, column);
      wanted.emplace_back(row, column + 2);
    }
  }
  for (const int row : {18, 19, 20}) {
    wanted.emplace_back(row, 60);
    wanted.emplace_back(row, 78);
  }
  for (int column = 60; column <= 76; column += 4) {
    wanted.emplace_back(21, column);
    wanted.emplace_back(21, column + 2);
  }
  // All three lines start at column 64; the stepped look comes from leading blanks in the text,
  // which carry the text's colour.
  wanted.insert(wanted.end(), {{18, 64}, {19, 64}, {20, 64}});
  // The finished picture cannot show the order of drawing, so the recorded cursor moves are
  // compared one by one: 10 + 6 + 10 + 3 = 29 places.
  EXPECT_EQ(Locates(), wanted);
  EXPECT_EQ(screen.Cursor(), (CursorState{21, 1, false}));
  EXPECT_EQ(screen.CurrentAttribute(), 0x0E);
}

TEST_F(PanelTest, TheMottoStandsInYellowOnABrownSign) {
  show::DrawMottoPanel(machine.console);
  // b brown on black, y yellow on black.
  EXPECT_EQ(RegionMismatches(machine.console.screen(), 17, 1,
                             {
                                 " ▄███████████████████████▄ ",
                                 " ├▒░┤       WE        ├░▒┤ ",
                                 " ├▒░┤   DISTRIBUTE    ├░▒┤ ",
                                 " ├▒░┤    ANYTHING     ├░▒┤ ",
                                 " ████▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄████ ",
                             },
                             {
                                 "bbbbbbbbbbbbbbbbbbbbbbbbbbb",
                                 "bbbbbbbbbbbbyybbbbbbbbbbbbb",
                                 "bbbbbbbbyyyyyyyyyybbbbbbbbb",
                                 "bbbbbbbbbyyyyyyyybbbbbbbbbb",
                                 "bbbbbbbbbbbbbbbbbbbbbbbbbbb",
                             },
                             {{'b', 0x06}, {'y', 0x0E}}),
            "");
  ExpectUntouchedOutside(17, 21, 1, 27);

  // The brown sign first, words included; the yellow words go on exactly
  // the cells of their brown copies.
  const std::optional<std::size_t> yellow = recording.Find([](const Update& update) {
    // One yellow cell is enough to mark the update, whatever else it changed.
    for (const CellChange& change : update.changes) {
      if (change.cell.attribute == 0x0E) {
        return true;
      }
    }
    return false;
  });
  ASSERT_TRUE(yellow.has_value());
  // The replay stops one update before the first yellow cell, because the finished screen no
  // longer holds the brown words.
  const Cells brown = recording.CellsAfter(*yellow - 1);
  EXPECT_EQ(RowBytes(brown, 18, 13, 14), "WE");
  EXPECT_EQ(RowBytes(brown, 19, 9, 18), "DISTRIBUTE");
  EXPECT_EQ(RowBytes(brown, 20, 10, 17), "ANYTHING");
  // RowBytes returns codes without colours, so the brown is checked separately, on the D of
  // DISTRIBUTE.
  EXPECT_EQ(brown[static_cast<std::size_t>(CellIndex(19, 9))].attribute, 0x06);
  EXPECT_EQ(machine.console.screen().Cursor(), (CursorState{21, 1, false}));
}

}  // namespace
}  // namespace hairylark::testing
