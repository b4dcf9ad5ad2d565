// The caption reveal and the colour cascade on the headless console, in
// simulated time.

#include <gtest/gtest.h>

#include "show/caption.h"
#include "show/cascade.h"
#include "tests/show/recording.h"

namespace hairylark::testing {
namespace {

// The updates that wrote cells on the given rows, in order.
std::vector<std::size_t> WritesOnRows(const Recording& recording, std::size_t from, int first_row,
                                      int last_row) {
  std::vector<std::size_t> writes;
  for (std::size_t index = from; index < recording.Updates().size(); ++index) {
    for (const CellChange& change : recording.Updates()[index].changes) {
      if (change.row >= first_row && change.row <= last_row) {
        writes.push_back(index);
        // One update can change several cells on these rows. Leaving the inner loop at the first
        // match lists it once, so a text piece or a two-cell block counts as one step.
        break;
      }
    }
  }
  return writes;
}

// Each test starts from a cleared title page and looks only at updates from `start` on. `machine`
// must stay declared before `recording`, which is built from a reference to it.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTitlePage(machine.console);
    // Taken after the clearing, so this is the index the next update will get. Cells the clearing
    // wrote on the same rows are then not mistaken for animation steps.
    start = recording.Updates().size();
  }

  // Whole hundredths of the time of day, rounded down by the integer division. Pauses() subtracts
  // recorded `hundredths` from this value, so both must stay in the same unit.
  std::int64_t HundredthsNow() { return machine.clock.TimeOfDayNs() / (10 * kMs); }

  // Clock hundredths from each write to the next, and from the last write
  // to the moment the operation returned.
  std::vector<std::int64_t> Pauses(const std::vector<std::size_t>& writes, std::int64_t end) {
    // The result has one entry per write. Writes at 500 and 510 with an end of 521 give 10 and 11;
    // the last entry shows that the operation also waited after its final write.
    std::vector<std::int64_t> pauses;
    for (std::size_t at = 0; at < writes.size(); ++at) {
      const std::int64_t next =
          at + 1 < writes.size() ? recording.Updates()[writes[at + 1]].hundredths : end;
      pauses.push_back(next - recording.Updates()[writes[at]].hundredths);
    }
    return pauses;
  }

  SimulatedMachine machine;
  Recording recording{machine};
  std::size_t start = 0;
};

TEST_F(AnimationTest, TheCaptionGrowsOutOfColumn4OneCharacterATenthOfASecondApart) {
  const Cells before = recording.CellsAfter(recording.Updates().size() - 1);
  show::RevealCaption(machine.console);
  const std::int64_t end = HundredthsNow();

  struct Line {
    int row;
    std::string_view text;
  };
  const Line lines[] = {{11, "S O F T W A R E "}, {12, "P R O D U C T I O N S "}};
  std::vector<std::size_t> writes = WritesOnRows(recording, start, 11, 12);
  ASSERT_EQ(writes.size(), 38U) << "16 steps on row 11, then 22 on row 12";
  // Runs on across both lines instead of restarting: row 11 uses writes 0 to 15, and the first
  // piece of row 12 is write 16.
  std::size_t step = 0;
  for (const Line& line : lines) {
    for (std::size_t length = 1; length <= line.text.size(); ++length, ++step) {
      const Cells cells = recording.CellsAfter(writes[step]);
      // The piece always starts at column 4, so a length of 4 covers columns 4 to 7. It must equal
      // the end of the text, not its beginning, because the text emerges last character first.
      const std::string shown = RowBytes(cells, line.row, 4, 3 + static_cast<int>(length));
      EXPECT_EQ(shown, line.text.substr(line.text.size() - length))
          << "row " << line.row << ", step " << length;
      // The attribute matters as much as the blank: a piece printed too long would leave a light
      // cyan blank here, which the text comparison above would miss. At length 16 on row 11 this
      // is column 20.
      EXPECT_EQ(cells[static_cast<std::size_t>(CellIndex(line.row, 4 + static_cast<int>(length)))],
                (ScreenCell{' ', kTitlePageBlank}))
          << "nothing yet right of the piece, row " << line.row << ", step " << length;
    }
  }
  // Two steps spelled out as literals, so that the expected order does not rest on the substr
  // arithmetic alone.
  EXPECT_EQ(RowBytes(recording.CellsAfter(writes[1]), 11, 4, 5), "E ");
  EXPECT_EQ(RowBytes(recording.CellsAfter(writes[3]), 11, 4, 7), "R E ");

  // 38 pauses, each ending at the first clock reading 0.1 s or more after
  // its start: 10 hundredths, or 11 where single precision rounds the
  // reading just below.
  const std::vector<std::int64_t> pauses = Pauses(writes, end);
  ASSERT_EQ(pauses.size(), 38U);
  for (std::size_t at = 0; at < pauses.size(); ++at) {
    EXPECT_GE(pauses[at], 10) << "pause " << at + 1;
    EXPECT_LE(pauses[at], 11) << "pause " << at + 1;
  }

  // Afterwards only the two caption lines have changed, all light cyan.
  const Screen& screen = machine.console.screen();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // The last caption column: 4 + 16 - 1 = 19 on row 11 and 4 + 22 - 1 = 25 on row 12. The 0
      // for other rows makes the test below fail for every column, so those rows are compared
      // whole with the screen before the caption.
      const int last = row == 11 ? 19 : row == 12 ? 25 : 0;
      if (column >= 4 && column <= last) {
        EXPECT_EQ(screen.Cell(row, column).attribute, 0x0B);
      } else {
        EXPECT_EQ(screen.Cell(row, column),
                  before[static_cast<std::size_t>(CellIndex(row, column))])
            << "row " << row << ", column " << column;
      }
    }
  }
  EXPECT_EQ(RowBytes(screen, 11, 4, 19), "S O F T W A R E ");
  EXPECT_EQ(RowBytes(screen, 12, 4, 25), "P R O D U C T I O N S ");
  // The last piece was printed on row 12 and its line end moved the cursor to the start of row 13.
  EXPECT_EQ(screen.Cursor(), (CursorState{13, 1, false}));
  EXPECT_EQ(screen.CurrentAttribute(), 0x0B);
}

TEST_F(AnimationTest, TheCascadeBuildsSevenStairsRightToLeftBottomUp) {
  machine.console.SetColour(11, 0, 0);  // as the caption leaves it
  const Cells before = recording.CellsAfter(recording.Updates().size() - 1);
  show::DrawColourCascade(machine.console);
  const std::int64_t end = HundredthsNow();

  // Each stair from row 21 up to its top, one block of two cells a row.
  struct Stair {
    int column;  // of the block's left cell
    std::uint8_t attribute;
    int top_row;
  };
  // From one stair to the next the column drops by 2, the attribute rises by 1 and the top is one
  // row higher. The stairs are therefore 1 to 7 blocks tall, 28 blocks in all.
  const Stair stairs[] = {{48, 0x09, 21}, {46, 0x0A, 20}, {44, 0x0B, 19}, {42, 0x0C, 18},
                          {40, 0x0D, 17}, {38, 0x0E, 16}, {36, 0x0F, 15}};
  struct Block {
    int row;
    int column;
    std::uint8_t attribute;
  };
  // Flattened into drawing order, so that entry `at` here pairs with the update `writes[at]`. It
  // begins with row 21 column 48, then row 21 column 46, then row 20 column 46.
  std::vector<Block> wanted;
  for (const Stair& stair : stairs) {
    for (int row = 21; row >= stair.top_row; --row) {
      wanted.push_back(Block{row, stair.column, stair.attribute});
    }
  }

  const std::vector<std::size_t> writes = WritesOnRows(recording, start, 15, 21);
  ASSERT_EQ(writes.size(), wanted.size());
  for (std::size_t at = 0; at < writes.size(); ++at) {
    const Update& update = recording.Updates()[writes[at]];
    const Block& block = wanted[at];
    // Stops the test here on a mismatch, since the loop below indexes both changes. Exactly two
    // also means that drawing a block touched no other cell.
    ASSERT_EQ(update.changes.size(), 2U) << "block " << at + 1;
    for (int cell = 0; cell < 2; ++cell) {
      EXPECT_EQ(update.changes[cell].row, block.row) << "block " << at + 1;
      EXPECT_EQ(update.changes[cell].column, block.column + cell) << "block " << at + 1;
      EXPECT_EQ(update.changes[cell].cell, (ScreenCell{0xDB, block.attribute}))
          << "block " << at + 1;
    }
  }

  // There are as many pauses as blocks, because the wait after the last block, up to the return,
  // is measured too.
  const std::vector<std::int64_t> pauses = Pauses(writes, end);
  for (std::size_t at = 0; at < pauses.size(); ++at) {
    EXPECT_GE(pauses[at], 15) << "pause " << at + 1;
    EXPECT_LE(pauses[at], 16) << "pause " << at + 1;
  }

  // Nothing but the 28 blocks changed: not the sign (columns 1-27), not the
  // frame (60-79), not the caption rows.
  const Screen& screen = machine.console.screen();
  int changed = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Compares code and attribute together, so a cell that merely changed colour counts as
      // changed.
      if (screen.Cell(row, column) != before[static_cast<std::size_t>(CellIndex(row, column))]) {
        ++changed;
        // Column 49 is the right cell of the first stair, whose left cell is at 48; column 36 is
        // the left cell of the last stair.
        EXPECT_TRUE(row >= 15 && row <= 21 && column >= 36 && column <= 49)
            << "row " << row << ", column " << column;
      }
    }
  }
  // 28 blocks of two cells each. With the bounds above, this also catches blocks that are missing
  // from the final picture.
  EXPECT_EQ(changed, 56);
  // The last block is the top of the tallest stair, on row 15, and its line end leaves the cursor
  // on row 16.
  EXPECT_EQ(screen.Cursor(), (CursorState{16, 1, false}));
  EXPECT_EQ(screen.CurrentAttribute(), 0x0F);
}

TEST_F(AnimationTest, TheCascadeSetsTheForegroundAlone) {
  // Background 1 instead of black, so that a cascade which reset the background would show in the
  // attributes below.
  machine.console.SetColour(11, 1, 0);
  show::DrawColourCascade(machine.console);
  // The background sits in the high four bits and the foreground in the low four: background 1
  // with foreground 9 gives 0x19, and with foreground 15 gives 0x1F.
  EXPECT_EQ(machine.console.screen().Cell(21, 48).attribute, 0x19);
  EXPECT_EQ(machine.console.screen().Cell(15, 36).attribute, 0x1F);
}

}  // namespace
}  // namespace hairylark::testing
