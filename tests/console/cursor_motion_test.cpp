// Cursor motion: the cheapest bytes from one place to another, and the
// terminal's copy writing the cells between again where that is cheaper.

#include "console/terminal/private/cursor_motion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/terminal/private/terminal_copy.h"

namespace hairylark {
namespace {

TEST(CursorMotionTest, TheCheapestCursorMove) {
  struct Case {
    int row;
    int column;
    std::string move;
  };
  // From (5, 11). VT goes down a row and BS back a column in one byte.
  const Case cases[] = {
      {5, 11, ""},
      {5, 13, "\x1b[2C"},
      {5, 20, "\x1b[9C"},
      {5, 9, "\b\b"},
      {5, 8, "\b\b\b"},
      {5, 7, "\x1b[4D"},
      {5, 5, "\x1b[6D"},
      {5, 1, "\r"},
      {6, 11, "\v"},
      {4, 11, "\x1bM"},
      {3, 11, "\x1b[2A"},
      {7, 1, "\r\v\v"},
      {8, 11, "\v\v\v"},
      {9, 11, "\x1b[4B"},
      {20, 40, "\x1b[20;40H"},
      {1, 1, "\x1b[H"},
      {9, 1, "\x1b[9H"},
  };
  for (const Case& c : cases) {
    const Move move = CheapestMove(Position{5, 11}, Position{c.row, c.column});
    EXPECT_EQ(move.bytes, c.move) << c.row << "," << c.column;
    EXPECT_FALSE(move.rewrites);
  }
  // Where the cursor's place is unknown, only an absolute move will do.
  EXPECT_EQ(CheapestMove(std::nullopt, Position{5, 12}).bytes, "\x1b[5;12H");
  EXPECT_EQ(CheapestMove(std::nullopt, Position{1, 1}).bytes, "\x1b[H");
}

TEST(CursorMotionTest, WritingTheCellsBetweenAgainIsTakenWhereItIsShorter) {
  struct Case {
    Position target;
    std::string rewrite;
    std::string move;
  };
  const Case cases[] = {
      {{5, 13}, std::string("\0  ", 3), std::string("\0  ", 3)},
      {{5, 13}, "abcd", "\x1b[2C"},  // longer than the move
      {{6, 13}, "a", "\v\x1b[2C"},   // not on the cursor's row
      {{5, 9}, "", "\b\b"},          // not to its right
  };
  for (const Case& c : cases) {
    const Move move = CheapestMove(Position{5, 11}, c.target, c.rewrite);
    EXPECT_EQ(move.bytes, c.move) << c.target.row << "," << c.target.column;
    EXPECT_EQ(move.rewrites, move.bytes == c.rewrite);
  }
}

// The copy offers the cells between for writing again only where it knows
// them, they show as they stand in the pen in use and none of them has been
// written in this write; a NUL ends the text run before a blank.
TEST(CursorMotionTest, TheCopyWritesAGapAgainOnlyWhereItsCellsShowAsTheyStandInThePen) {
  const Pen grey = Pen{7, 0};
  const Pen yellow = Pen{14, 0};
  const Look blank{U' ', grey};
  struct Case {
    const char* name;
    int target_column;  // from just after (5, 10)
    Look between;       // the cells between
    bool written_now;
    std::string move;
  };
  const Case cases[] = {
      {"blanks in the pen", 13, blank, false, std::string("\0  ", 3)},
      {"letters in the pen", 13, Look{U'a', grey}, false, "aa"},
      {"a letter in another pen", 12, Look{U'a', yellow}, false, "\x1b[C"},
      {"a cell written in this write", 13, blank, true, "\x1b[2C"},
      {"three letters, shorter than CSI 3 C", 14, Look{U'a', grey}, false, "aaa"},
      {"four letters, no shorter than CSI 4 C", 15, Look{U'a', grey}, false, "\x1b[4C"},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.colour = ColourMode::k16;
    TerminalCopy copy(settings);
    std::string out;
    copy.MoveTo(Position{5, 10}, out);
    copy.Write(Look{U'X', grey}, 1, out);
    copy.Wrote(CellIndex(5, 10), Look{U'X', grey});
    for (int column = 11; column < c.target_column; ++column) {
      copy.Wrote(CellIndex(5, column), c.between);
    }
    if (!c.written_now) {
      copy.NewWrite();
    }
    out.clear();
    copy.MoveTo(Position{5, c.target_column}, out);
    EXPECT_EQ(out, c.move) << c.name;
    EXPECT_EQ(copy.cursor(), (Position{5, c.target_column})) << c.name;
  }
  // Nothing is written again where the copy does not know the cells.
  Settings settings;
  TerminalCopy copy(settings);
  std::string out;
  copy.MoveTo(Position{5, 10}, out);
  copy.Write(Look{U'X', grey}, 1, out);
  out.clear();
  copy.MoveTo(Position{5, 12}, out);
  EXPECT_EQ(out, "\x1b[C");
}

}  // namespace
}  // namespace hairylark
