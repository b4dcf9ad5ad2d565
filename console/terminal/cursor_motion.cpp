#include "private/cursor_motion.h"

namespace hairylark {

namespace {

// The one-byte moves: VT down a row in the same column, as LF is on a
// terminal but which the tty does not turn into CR LF on its way; BS back
// a column. And RI, up a row. Up to three of the one-byte ones are
// shorter than CSI 4 B or CSI 4 D.
constexpr char kLineDown = '\v';
constexpr char kColumnBack = '\b';
constexpr const char* kLineUp = "\x1bM";
constexpr int kFewestRowsByCsi = 4;

std::string AbsoluteMove(int row, int column) {
  std::string move = "\x1b[";
  if (row != 1 || column != 1) {
    move += std::to_string(row);
    if (column != 1) {
      move.push_back(';');
      move += std::to_string(column);
    }
  }
  move.push_back('H');
  return move;
}

}  // namespace

void AppendCounted(std::string& out, int count, char final_byte) {
  out += "\x1b[";
  if (count != 1) {
    out += std::to_string(count);
  }
  out.push_back(final_byte);
}

Move CheapestMove(const std::optional<Position>& from, Position target,
                  std::optional<std::string> rewrite) {
  Move best{AbsoluteMove(target.row, target.column), false};
  const auto consider = [&best](std::string candidate, bool rewrites) {
    if (candidate.size() < best.bytes.size()) {
      best = Move{std::move(candidate), rewrites};
    }
  };
  if (!from) {
    return best;
  }
  const int rows_down = target.row - from->row;
  const int columns_right = target.column - from->column;
  std::string vertical;
  if (rows_down > 0 && rows_down < kFewestRowsByCsi) {
    vertical.assign(static_cast<std::size_t>(rows_down), kLineDown);
  } else if (rows_down > 0) {
    AppendCounted(vertical, rows_down, 'B');
  } else if (rows_down == -1) {
    vertical = kLineUp;
  } else if (rows_down < 0) {
    AppendCounted(vertical, -rows_down, 'A');
  }
  if (target.column == 1) {
    consider("\r" + vertical, false);
  }
  if (columns_right > 0) {
    std::string move = vertical;
    AppendCounted(move, columns_right, 'C');
    consider(std::move(move), false);
  } else if (columns_right < 0) {
    std::string move = vertical;
    if (-columns_right < kFewestRowsByCsi) {
      move.append(static_cast<std::size_t>(-columns_right), kColumnBack);
    } else {
      AppendCounted(move, -columns_right, 'D');
    }
    consider(std::move(move), false);
  } else {
    consider(vertical, false);
  }
  if (rewrite && rows_down == 0 && columns_right > 0) {
    consider(std::move(*rewrite), true);
  }
  return best;
}

}  // namespace hairylark
