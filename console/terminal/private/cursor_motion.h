#pragma once
// Cursor motion: the ways the terminal's cursor gets from where it stands
// to a cell, what each costs in bytes, and the cheapest of them.
//
// Positions are the terminal's, 1-based, row first. A cursor whose place
// is unknown can only be moved by an absolute move (CUP).

#include <optional>
#include <string>

namespace hairylark {

struct Position {
  int row = 1;
  int column = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

// The most cells between the cursor and a cell on its right that are
// written again instead of moved over.
inline constexpr int kLongestGapToRewrite = 4;

struct Move {
  std::string bytes;
  bool rewrites = false;  // writes the cells between again
};

// Appends a control sequence with a count (CSI count final_byte), the
// count left out where it is 1.
void AppendCounted(std::string& out, int count, char final_byte);

// The fewest bytes that take the cursor from `from` to `target`: an
// absolute move, CR, VT, BS, RI or a relative one. `rewrite`, where the
// caller has it, is the text that writes the cells between the cursor and
// a target on its right along its row again without changing them.
Move CheapestMove(const std::optional<Position>& from, Position target,
                  std::optional<std::string> rewrite = std::nullopt);

}  // namespace hairylark
