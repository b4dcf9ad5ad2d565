#pragma once
// The move entry loop: a column letter, then a row digit, puts a piece on
// the board; "Q" or "q" as a column key ends the program.
//
// What a key does is the pure transition Next (the loop's state table);
// RunMoveLoop reads the keys and draws what each transition asks for.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hairylark/console.h"

namespace hairylark::board {

struct ColumnKey {
  char key;
  int column;
};
struct RowKey {
  char key;
  int row;
};

// Column keys and the screen column of their piece position; only the
// upper-case letters count.
inline constexpr std::array<ColumnKey, 12> ColumnByLetter = {{
    {'A', 13},
    {'B', 18},
    {'C', 23},
    {'D', 28},
    {'E', 33},
    {'F', 38},
    {'G', 43},
    {'H', 48},
    {'I', 53},
    {'J', 58},
    {'K', 63},
    {'L', 68},
}};

// Row keys and the screen row of their piece position.
inline constexpr std::array<RowKey, 9> RowByDigit = {{
    {'1', 5},
    {'2', 7},
    {'3', 9},
    {'4', 11},
    {'5', 13},
    {'6', 15},
    {'7', 17},
    {'8', 19},
    {'9', 21},
}};

// The piece: the CP437 smiling face, drawn as a glyph.
inline constexpr std::string_view PieceGlyph = "\x01";

// The echo field: row 7, columns 1 (column key) and 2 (row key).
inline constexpr int kEchoRow = 7;
inline constexpr int kEchoColour = 11;
inline constexpr int kPieceColour = 15;

// The keystroke the loop waits for.
enum class Waiting {
  kColumn,  // a column key; columnChosen = 0
  kHeld,    // a column key after a rejected row key; columnChosen = 1
  kRow,     // a row key; rowChosen = 0
};

// The loop's values, which live for the whole run and start at 0.
struct LoopState {
  Waiting waiting = Waiting::kColumn;
  int pieceColumn = 0;
  int columnChosen = 0;
  int pieceRow = 0;
  int rowChosen = 0;

  friend bool operator==(const LoopState&, const LoopState&) = default;
};

// What the loop draws after a key, besides the echo colour that every key
// read while Waiting::kColumn or kHeld selects.
enum class Drawing {
  kNothing,
  kColumnEcho,       // echo field cleared, the key echoed at row 7, column 1
  kRowEchoAndPiece,  // the key echoed at row 7, column 2, the piece drawn
};

struct Move {
  LoopState to;
  Drawing drawing = Drawing::kNothing;

  friend bool operator==(const Move&, const Move&) = default;
};

// The state after the key and what to draw; nullopt when the key ends the
// program.
std::optional<Move> Next(const LoopState& from, char key);

// Runs the loop on the board that ShowBoard left on the screen; it never
// returns: the program ends inside it.
[[noreturn]] void RunMoveLoop(Console& console);

}  // namespace hairylark::board
