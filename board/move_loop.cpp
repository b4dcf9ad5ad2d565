/*
 * Turns keystrokes into pieces on the board. RunMoveLoop reads one key, passes it with the current
 * state to Next, lets Draw carry out the drawing that comes back, and only then adopts the new
 * state. Next touches no console, so the rules can be checked without a screen.
 */
#include "board/move_loop.h"

#include <string>

#include "board/step.h"

namespace hairylark::board {

namespace {

// The program's only numbered line: the loop's first step.
constexpr int kLoopLine = 10;

std::optional<int> ColumnOf(char key) {
  for (const ColumnKey& entry : ColumnByLetter) {
    if (entry.key == key) {
      return entry.column;
    }
  }
  return std::nullopt;
}

std::optional<int> RowOf(char key) {
  for (const RowKey& entry : RowByDigit) {
    if (entry.key == key) {
      return entry.row;
    }
  }
  return std::nullopt;
}

void Draw(Console& console, const Move& move, char key) {
  const std::string typed(1, key);
  switch (move.drawing) {
    case Drawing::kNothing:
      break;
    case Drawing::kColumnEcho:
      Step(console).Locate(kEchoRow, 1, 0);
      // Two blanks wipe both the old column letter and the old row digit before the new letter is
      // written.
      console.PrintLine("  ");
      Step(console).Locate(kEchoRow, 1, 0);
      console.PrintLine(typed);
      break;
    case Drawing::kRowEchoAndPiece:
      Step(console).Locate(kEchoRow, 2, 0);
      // Printed before the colour changes, so the digit still has the echo colour chosen at the
      // column key.
      console.PrintLine(typed);
      Step(console).SetColour(kPieceColour, 0, 0);
      Step(console).Locate(move.to.pieceRow, move.to.pieceColumn, 0);
      console.PrintLine(PieceGlyph);
      break;
  }
}

}  // namespace

std::optional<Move> Next(const LoopState& from, char key) {
  LoopState to = from;
  // Tested before the quit keys, so Q typed as a row is just a rejected row key; a second Q then
  // ends the program. C followed by 4 gives column 23 and row 11.
  if (from.waiting == Waiting::kRow) {
    const std::optional<int> row = RowOf(key);
    if (!row) {
      to.waiting = Waiting::kHeld;
      return Move{to, Drawing::kNothing};
    }
    // rowChosen is 1 only while the piece is drawn; then both flags are 0.
    to.pieceRow = *row;
    to.columnChosen = 0;
    to.rowChosen = 0;
    to.waiting = Waiting::kColumn;
    return Move{to, Drawing::kRowEchoAndPiece};
  }
  if (key == 'Q' || key == 'q') {
    return std::nullopt;
  }
  if (const std::optional<int> column = ColumnOf(key)) {
    to.pieceColumn = *column;
    to.columnChosen = 1;
  }
  // In kHeld the flag is still 1, so even an unknown key passes: after C, x, z the column stays
  // 23, z is echoed and a row is awaited.
  if (to.columnChosen != 1) {
    return Move{to, Drawing::kNothing};
  }
  to.waiting = Waiting::kRow;
  return Move{to, Drawing::kColumnEcho};
}

void RunMoveLoop(Console& console) {
  LoopState state;
  for (;;) {
    Step(console);
    if (state.waiting != Waiting::kRow) {
      console.PassLine(kLoopLine);
    }
    const char key = console.ReadKeys(1).front();
    // Here state is still the one the key was read in, as it is replaced only at the end of the
    // pass.
    if (state.waiting != Waiting::kRow) {
      Step(console).SetColour(kEchoColour, 0, 0);
    }
    const std::optional<Move> move = Next(state, key);
    if (!move) {
      // The dereference of move below relies on EndProgram not returning.
      Step(console).EndProgram();
    }
    Draw(console, *move, key);
    state = move->to;
  }
}

}  // namespace hairylark::board
