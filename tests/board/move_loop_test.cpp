// The move entry loop: its state table as the pure transition Next, then
// the loop itself at a console on scripted keys.

#include "board/move_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hairylark/simulated.h"
#include "tests/board/board_test_support.h"

namespace hairylark::testing {
namespace {

using board::Drawing;
using board::LoopState;
using board::Move;
using board::Next;
using board::Waiting;

// The value-initialised state, which the cases below treat as waiting for a column key with no
// piece placed: pieceRow is still 0.
constexpr LoopState kStart{};
// After "C" was accepted: waiting for the row key.
constexpr LoopState kRowAfterC{Waiting::kRow, 23, 1, 0, 0};
// After "C" and a rejected row key.
constexpr LoopState kHeldAfterC{Waiting::kHeld, 23, 1, 0, 0};
// After a piece at C4.
constexpr LoopState kAfterC4{Waiting::kColumn, 23, 0, 11, 0};

// Checks each transition by itself, without a console. An empty optional as the result means that
// the program ends; otherwise a Move carries both the next state and what the loop has to draw.
TEST(NextTest, FollowsTheStateTable) {
  struct Case {
    const char* row;  // the state table's row
    LoopState from;
    // Each key is tried from the same starting state; they are not typed one after another.
    std::string keys;  // each of them, on its own
    std::optional<Move> to;
  };
  // Strings with control codes give their length and get the zero byte appended, because a plain
  // literal would end at it. The rejected column keys include the neighbours of the valid range:
  // '@' comes just before 'A' and 'M' just after 'L'.
  const Case cases[] = {
      {"Column, Q or q: the program ends", kStart, "Qq", std::nullopt},
      {"Column, Q or q: the program ends", kAfterC4, "Qq", std::nullopt},
      {"Column, A: pieceColumn set, echo", kStart, "A",
       Move{{Waiting::kRow, 13, 1, 0, 0}, Drawing::kColumnEcho}},
      {"Column, L: pieceColumn set, echo", kAfterC4, "L",
       Move{{Waiting::kRow, 68, 1, 11, 0}, Drawing::kColumnEcho}},
      {"Column, any other key: nothing", kStart, std::string("al1M@[ \x7F\x0C\x07", 10) + '\0',
       Move{kStart, Drawing::kNothing}},
      {"Column, any other key: nothing", kAfterC4, "5x", Move{kAfterC4, Drawing::kNothing}},
      {"Held, Q or q: the program ends", kHeldAfterC, "Qq", std::nullopt},
      {"Held, E: pieceColumn set anew, echo", kHeldAfterC, "E",
       Move{{Waiting::kRow, 33, 1, 0, 0}, Drawing::kColumnEcho}},
      {"Held, any other key: echoed, pieceColumn kept", kHeldAfterC,
       std::string("7xa\x07\x09\x0A\x0B\x0C\x0D\x1C\x1D\x1E\x1F", 13) + '\0',
       Move{kRowAfterC, Drawing::kColumnEcho}},
      {"Row, 1: the piece at row 5, flags back to 0", kRowAfterC, "1",
       Move{{Waiting::kColumn, 23, 0, 5, 0}, Drawing::kRowEchoAndPiece}},
      {"Row, 4: the piece at row 11, flags back to 0", kRowAfterC, "4",
       Move{kAfterC4, Drawing::kRowEchoAndPiece}},
      {"Row, 9: the piece at row 21, flags back to 0", kRowAfterC, "9",
       Move{{Waiting::kColumn, 23, 0, 21, 0}, Drawing::kRowEchoAndPiece}},
      {"Row, any other key, Q and q included: Held, nothing", kRowAfterC,
       std::string("QqxA0\x0C", 6) + '\0', Move{kHeldAfterC, Drawing::kNothing}},
  };
  for (const Case& c : cases) {
    for (const char key : c.keys) {
      EXPECT_EQ(Next(c.from, key), c.to)
          << "row \"" << c.row << "\", key 0x" << std::hex << (static_cast<int>(key) & 0xFF);
    }
  }
}

// Columns are 5 apart from 13 and rows 2 apart from 5. So E gives 13 + 4 * 5 = 33, and 4 gives 5 +
// 3 * 2 = 11.
TEST(NextTest, TheTablesMapKeysToPiecePositions) {
  std::vector<int> columns;
  for (char key = 'A'; key <= 'L'; ++key) {
    // The result may be dereferenced unchecked because A to L never end the program from this
    // state.
    columns.push_back(Next(kStart, key)->to.pieceColumn);
  }
  EXPECT_EQ(columns, (std::vector<int>{13, 18, 23, 28, 33, 38, 43, 48, 53, 58, 63, 68}));
  std::vector<int> rows;
  for (char key = '1'; key <= '9'; ++key) {
    rows.push_back(Next(kRowAfterC, key)->to.pieceRow);
  }
  EXPECT_EQ(rows, (std::vector<int>{5, 7, 9, 11, 13, 15, 17, 19, 21}));
}

// The loop at a console, on a board of its own: every cell a shade in
// yellow on blue, so that whatever the loop writes or clears shows.
struct LoopRun {
  ProgramEnd end;
  // A copy, so it can still be examined after RunLoop's machine is gone.
  Screen screen;
  int bells = 0;
};

// The high half of the attribute is the background and the low half the foreground: 1 is blue, 14
// is yellow. Neither echo nor piece uses this attribute, so even a blank they write counts as a
// change.
constexpr ScreenCell kBoardCell{0xB1, 0x1E};
constexpr std::uint8_t kEchoAttribute = 0x0B;
constexpr std::uint8_t kPieceAttribute = 0x0F;

// All keys are queued before the program starts. Once they are used up the run ends with
// kEndOfInput, so a sequence without a final q still finishes and shows the state in which the
// loop was waiting.
LoopRun RunLoop(const std::string& keys) {
  SimulatedMachine machine({.module_name = "FLIPSIE"});
  machine.keys.Type(keys);
  const ProgramEnd end = machine.Run([](Console& console) {
    console.SetTextWindow(1, 25);
    std::string board;
    for (int cell = 0; cell < kCellCount; ++cell) {
      board.push_back(static_cast<char>(kBoardCell.code));
      board.push_back(static_cast<char>(kBoardCell.attribute));
    }
    console.StoreScreenBytes(0, board);
    // Colour 10 is what ShowBoard leaves behind. It also differs from the loop's own 11 and 15, so
    // a test can tell whether the loop has selected a colour.
    console.SetColour(10, 0, 0);
    board::RunMoveLoop(console);
  });
  return LoopRun{end, machine.console.screen(), machine.display.Bells()};
}

struct Cell {
  int row;
  int column;
  ScreenCell cell;
};

// Every cell that differs from the board, in row order.
std::vector<Cell> Changes(const Screen& screen) {
  std::vector<Cell> changed;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (screen.Cell(row, column) != kBoardCell) {
        changed.push_back({row, column, screen.Cell(row, column)});
      }
    }
  }
  return changed;
}

// Turns cells into text so that a failed comparison is readable. Echo(1, 'A') becomes "(7,1)=41/0B
// ", with code and attribute in hexadecimal.
std::string Describe(const std::vector<Cell>& cells) {
  std::string text;
  char one[40];
  for (const Cell& c : cells) {
    std::snprintf(one, sizeof one, "(%d,%d)=%02X/%02X ", c.row, c.column, c.cell.code,
                  c.cell.attribute);
    text += one;
  }
  return text;
}

// Echoes stand on row 7: the column key in column 1, then the row key, or a blank until it comes,
// in column 2.
Cell Echo(int column, char key) {
  return {7, column, {static_cast<std::uint8_t>(key), kEchoAttribute}};
}
Cell Piece(int row, int column) {
  return {row, column, {0x01, kPieceAttribute}};
}

// Runs whole key sequences and compares every changed cell, so a stray write anywhere on the board
// fails the case as surely as a missing piece.
TEST(MoveLoopTest, KeySequencesDrawWhatTheTableSays) {
  struct Case {
    const char* name;
    std::string keys;
    EndReason end;
    // Must match the order in which Changes scans. A piece on row 5 precedes the echoes on row 7,
    // one on row 9 or below follows them, and one on row 7 itself comes after columns 1 and 2.
    std::vector<Cell> changes;  // in row order
  };
  const Case cases[] = {
      {"A then 1: row 5, column 13",
       "A1q",
       EndReason::kNormal,
       {Piece(5, 13), Echo(1, 'A'), Echo(2, '1')}},
      {"L then 9: row 21, column 68",
       "L9Q",
       EndReason::kNormal,
       {Echo(1, 'L'), Echo(2, '9'), Piece(21, 68)}},
      {"lower-case letters are not column keys", "abcdefghijkl1q", EndReason::kNormal, {}},
      {"a column key shows itself and a blank until the row key",
       "C",
       EndReason::kEndOfInput,
       {Echo(1, 'C'), Echo(2, ' ')}},
      {"Q as the row key ends nothing; Q in Held does",
       "CQQ",
       EndReason::kNormal,
       {Echo(1, 'C'), Echo(2, ' ')}},
      {"q in Held ends too", "Cxq", EndReason::kNormal, {Echo(1, 'C'), Echo(2, ' ')}},
      {"C x 7 4: the 7 echoed, column 23 kept",
       "Cx74q",
       EndReason::kNormal,
       {Echo(1, '7'), Echo(2, '4'), Piece(11, 23)}},
      {"C x E 2: the new column replaces the held one",
       "CxE2q",
       EndReason::kNormal,
       {Echo(1, 'E'), Echo(2, '2'), Piece(7, 33)}},
      {"after a piece, a non-letter is ignored without echo",
       "A15#q",
       EndReason::kNormal,
       {Piece(5, 13), Echo(1, 'A'), Echo(2, '1')}},
      {"an occupied cell chosen again draws the piece again",
       "A1A1q",
       EndReason::kNormal,
       {Piece(5, 13), Echo(1, 'A'), Echo(2, '1')}},
      {"two pieces",
       "A1C3q",
       EndReason::kNormal,
       {Piece(5, 13), Echo(1, 'C'), Echo(2, '3'), Piece(9, 23)}},
      {"the input runs out",
       "A1C",
       EndReason::kEndOfInput,
       {Piece(5, 13), Echo(1, 'C'), Echo(2, ' ')}},
  };
  for (const Case& c : cases) {
    const LoopRun run = RunLoop(c.keys);
    EXPECT_EQ(run.end.reason, c.end) << c.name;
    EXPECT_EQ(Describe(Changes(run.screen)), Describe(c.changes)) << c.name;
  }
}

TEST(MoveLoopTest, EveryColumnKeyReadSelectsTheEchoColour) {
  // "x" in Column draws nothing but leaves colour 11; a piece leaves 15.
  EXPECT_EQ(RunLoop("x").screen.Foreground(), 11);
  // The input ends right after the piece is drawn, before another column key could select colour
  // 11 again.
  EXPECT_EQ(RunLoop("A1").screen.Foreground(), 15);
  EXPECT_EQ(RunLoop("A1q").screen.Foreground(), 11) << "Q is read in Column: colour 11 first";
}

TEST(MoveLoopTest, AControlCodeEchoedInHeldActs) {
  struct Case {
    const char* name;
    char key;
    // The line end adds one row to where the code left the cursor. 0x0A moves from row 7 to 8 and
    // ends at 9; 0x0B goes to row 1 and ends at 2; 0x1E goes up to 6 and ends back at 7.
    CursorState cursor;        // after the echo's own line end
    std::vector<Cell> echoed;  // the changes the echo made
    int bells = 0;
  };
  const Cell blank1 = Echo(1, ' ');
  const Cell blank2 = Echo(2, ' ');
  // The tab's blanks run through column 8, so the list already includes the blank expected in
  // column 2.
  std::vector<Cell> tab;
  for (int column = 1; column <= 8; ++column) {
    tab.push_back(Echo(column, ' '));
  }
  const Case cases[] = {
      {"0x07 sounds the bell", 0x07, {8, 1}, {blank1, blank2}, 1},
      {"0x09 blanks columns 1-8", 0x09, {8, 1}, tab},
      {"0x0A ends the line", 0x0A, {9, 1}, {blank1, blank2}},
      {"0x0D ends the line", 0x0D, {9, 1}, {blank1, blank2}},
      {"0x0B goes to row 1, column 1", 0x0B, {2, 1}, {blank1, blank2}},
      {"0x1C moves right", 0x1C, {8, 1}, {blank1, blank2}},
      {"0x1D moves left (not past column 1)", 0x1D, {8, 1}, {blank1, blank2}},
      {"0x1E moves up", 0x1E, {7, 1}, {blank1, blank2}},
      {"0x1F moves down", 0x1F, {9, 1}, {blank1, blank2}},
      {"0x00 is drawn as its glyph", '\0', {8, 1}, {Echo(1, '\0'), blank2}},
      {"0x01 is drawn as its glyph", 0x01, {8, 1}, {Echo(1, '\x01'), blank2}},
  };
  for (const Case& c : cases) {
    // C is accepted, x is rejected as a row key and leads to Held, and there the key under test is
    // echoed. The loop then waits for a row key again, with column 23 kept.
    const std::string held = std::string("Cx") + c.key;
    const LoopRun echoed = RunLoop(held);
    EXPECT_EQ(echoed.end.reason, EndReason::kEndOfInput) << c.name;
    EXPECT_EQ(echoed.screen.Cursor().row, c.cursor.row) << c.name;
    EXPECT_EQ(echoed.screen.Cursor().column, c.cursor.column) << c.name;
    EXPECT_EQ(Describe(Changes(echoed.screen)), Describe(c.echoed)) << c.name;
    EXPECT_EQ(echoed.bells, c.bells) << c.name;

    // The row key and the piece still go to their places.
    const LoopRun placed = RunLoop(held + "4q");
    std::vector<Cell> expected = c.echoed;
    for (Cell& cell : expected) {
      // The row key's echo replaces the blank in column 2, whatever the control code did to the
      // cursor before.
      if (cell.row == 7 && cell.column == 2) {
        cell = Echo(2, '4');
      }
    }
    // Appending keeps the row order, since all the echoed cells are on row 7 and the piece is on
    // row 11.
    expected.push_back(Piece(11, 23));
    EXPECT_EQ(Describe(Changes(placed.screen)), Describe(expected)) << c.name << ", then 4";
  }
}

TEST(MoveLoopTest, AFormFeedInHeldClearsTheWholeBoard) {
  // The literal is split because a hexadecimal escape takes in every hex digit that follows:
  // written together, the 4 would become part of the form feed's code.
  const LoopRun run = RunLoop(
      "Cx\x0C"
      "4q");
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // The clear uses the echo colour already selected, so blanks come out in 0x0B and not in the
      // board's own attribute. After it, only the row key's echo and the piece are drawn.
      ScreenCell expected{kBlank, kEchoAttribute};
      if (row == 7 && column == 2) {
        expected.code = '4';
      } else if (row == 11 && column == 23) {
        expected = {0x01, kPieceAttribute};
      }
      // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
      ASSERT_EQ(run.screen.Cell(row, column), expected) << row << "," << column;
    }
  }
}

}  // namespace
}  // namespace hairylark::testing
