/*
 * Turns the bytes of terminal output into a grid of cells that tests can compare. Feed reads one
 * byte at a time and keeps its parser state between calls, so a sequence or a UTF-8 character may
 * be split across two calls. Glyphs go to Put and finished CSI sequences to Control; both work on
 * the same cursor, pen and pending wrap, so the order of the bytes decides the picture. The
 * comparisons read two grids and change neither.
 */
#include "tests/console/fake_terminal.h"

#include <algorithm>

#include "hairylark/cp437.h"

namespace hairylark::testing {

FakeTerminal::FakeTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows) * columns) {}

// Cells lie row after row and positions count from 1: with 80 columns, (2, 1) is cell 80. Nothing
// is checked here, so callers must keep row and column on the screen.
std::size_t FakeTerminal::Index(int row, int column) const {
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
         static_cast<std::size_t>(column - 1);
}

const FakeTerminal::Cell& FakeTerminal::At(int row, int column) const {
  return cells_[Index(row, column)];
}

bool FakeTerminal::LookSame(const Cell& a, const Cell& b) {
  const Pen a_pen = a.pen.Shown();
  const Pen b_pen = b.pen.Shown();
  const auto only_background = [](const Cell& cell, const Pen& pen) {
    return cell.glyph == U' ' && !pen.Reverse();
  };
  // Two unreversed blanks may differ in foreground and still look the same. If only one is such a
  // blank, the full comparison below decides.
  if (only_background(a, a_pen) && only_background(b, b_pen)) {
    return a_pen.background == b_pen.background;
  }
  return a.glyph == b.glyph && a_pen == b_pen;
}

std::string FakeTerminal::FirstDifference(const FakeTerminal& a, const FakeTerminal& b) {
  // Only the area both terminals have is compared, so a difference in size alone gives "".
  for (int row = 1; row <= std::min(a.rows_, b.rows_); ++row) {
    for (int column = 1; column <= std::min(a.columns_, b.columns_); ++column) {
      if (!LookSame(a.At(row, column), b.At(row, column))) {
        return std::to_string(row) + "," + std::to_string(column);
      }
    }
  }
  return "";
}

std::string FakeTerminal::Text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    AppendUtf8(text, At(row, column).glyph);
  }
  return text;
}

void FakeTerminal::Feed(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (parse_) {
      case Parse::kEscape:
        if (byte == '[') {
          parse_ = Parse::kCsi;
          params_.clear();
        } else if (byte == '7') {
          // The pending wrap is saved too, so after a restore at the last column the next glyph
          // still wraps.
          saved_ = Saved{row_, column_, pen_, wrap_pending_};
          parse_ = Parse::kText;
        } else if (byte == '8') {
          row_ = saved_.row;
          column_ = saved_.column;
          // Cleared first, so a DECRC that leaves the background as it was does not keep a value
          // from an earlier one.
          background_before_restore_.reset();
          if (pen_.background != saved_.pen.background) {
            background_before_restore_ = pen_.background;
          }
          pen_ = saved_.pen;
          wrap_pending_ = saved_.wrap_pending;
          parse_ = Parse::kText;
        } else if (byte == 'M') {
          // RI: up a row; at the top the screen moves down.
          wrap_pending_ = false;
          if (row_ > 1) {
            --row_;
          } else {
            // In reverse order this brings the bottom row to the front, where it is blanked as the
            // new top row. The row pushed out does not go to the scrollback.
            std::rotate(cells_.rbegin(), cells_.rbegin() + columns_, cells_.rend());
            std::fill(cells_.begin(), cells_.begin() + columns_, ErasedCell());
          }
          parse_ = Parse::kText;
        } else {
          ++unknown_;
          parse_ = Parse::kText;
        }
        continue;
      case Parse::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) {
          Control(static_cast<char>(byte), params_);
          parse_ = Parse::kText;
        } else {
          params_.push_back(static_cast<char>(byte));
        }
        continue;
      case Parse::kText:
        break;
    }
    if (utf8_left_ > 0) {
      // Each continuation byte adds six bits: E2 96 88 starts as 2, becomes 0x96, then 0x2588, and
      // is put once no bytes are left.
      utf8_ = (utf8_ << 6) | (byte & 0x3F);
      if (--utf8_left_ == 0) {
        Put(utf8_);
      }
    } else if (byte == 0x1B) {
      parse_ = Parse::kEscape;
    } else if (byte == '\r') {
      column_ = 1;
      wrap_pending_ = false;
    } else if (byte == '\n' || byte == '\v') {
      // The column stays as it is; only CR goes back to column 1.
      wrap_pending_ = false;
      LineFeed();
    } else if (byte == '\b') {
      wrap_pending_ = false;
      column_ = std::max(column_ - 1, 1);
    } else if (byte == '\0') {
      // Ignored, as terminals do.
    } else if (byte == '\a') {
      ++bells_;
    } else if (byte < 0x20 || byte == 0x7F) {
      ++unknown_;
    } else if (byte < 0x80) {
      Put(byte);
    } else if (byte >= 0xF0) {
      utf8_ = byte & 0x07;
      utf8_left_ = 3;
    } else if (byte >= 0xE0) {
      utf8_ = byte & 0x0F;
      utf8_left_ = 2;
    } else {
      utf8_ = byte & 0x1F;
      utf8_left_ = 1;
    }
  }
}

void FakeTerminal::LineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  // The text must be taken before the rotation, which moves the top row to the bottom to be
  // blanked.
  scrollback_.push_back(Text(1));
  std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
  std::fill(cells_.end() - columns_, cells_.end(), ErasedCell());
}

std::string FakeTerminal::FirstJoinDifference(const FakeTerminal& a, const FakeTerminal& b) {
  const auto blank = [](const Cell& cell) { return cell.glyph == U' ' && !cell.pen.Reverse(); };
  for (int row = 1; row <= std::min(a.rows_, b.rows_); ++row) {
    for (int column = 1; column < std::min(a.columns_, b.columns_); ++column) {
      const Cell& left = a.At(row, column);
      const Cell& right = a.At(row, column + 1);
      // Which pairs count is decided by the cells of `a` alone, so swapping the arguments can
      // change the result.
      if ((blank(left) && blank(right)) || LookSame(left, right)) {
        continue;
      }
      const bool joined_a = left.pen == right.pen;
      const bool joined_b = b.At(row, column).pen == b.At(row, column + 1).pen;
      if (joined_a != joined_b) {
        return std::to_string(row) + "," + std::to_string(column);
      }
    }
  }
  return "";
}

FakeTerminal::Cell FakeTerminal::ErasedCell() const {
  return Cell{U' ', Pen{pen_.foreground, pen_.background, {}}};
}

void FakeTerminal::ShiftRow(int count) {
  const auto row_start = cells_.begin() + static_cast<std::ptrdiff_t>(Index(row_, 1));
  const auto from = row_start + (column_ - 1);
  const auto row_end = row_start + columns_;
  const int span = static_cast<int>(row_end - from);
  // Capped at the cells from the cursor to the row's end, so a larger count blanks them all. With
  // ABCDE and the cursor on B, a count of 2 gives A, two blanks, BC; -2 gives ADE and two blanks.
  const int moved = std::min(std::abs(count), span);
  const Cell blank = ErasedCell();
  if (count > 0) {
    std::rotate(from, row_end - moved, row_end);
    std::fill(from, from + moved, blank);
  } else {
    std::rotate(from, from + moved, row_end);
    std::fill(row_end - moved, row_end, blank);
  }
}

void FakeTerminal::Put(char32_t glyph) {
  // The wrap waits for the next glyph: on 80 columns the 80th leaves the cursor in column 80, and
  // the 81st goes to column 1 of the next line.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    LineFeed();
  }
  cells_[Index(row_, column_)] = Cell{glyph, pen_};
  if (column_ == columns_) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void FakeTerminal::Control(char final_byte, const std::string& params) {
  if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
    cursor_visible_ = final_byte == 'h';
    return;
  }
  if (params == "?2026" && (final_byte == 'h' || final_byte == 'l')) {
    const bool open = final_byte == 'h';
    if (open == synchronized_open_) {
      ++unknown_;  // opened twice, or closed when none was open
    }
    // A frame is counted when it closes, so one still open is not in the count.
    synchronized_frames_ += open ? 0 : 1;
    synchronized_open_ = open;
    return;
  }
  if (final_byte == 'm') {
    unknown_ += ApplySgr(params, pen_);
    if (background_before_restore_) {
      // xterm: after DECRC the first change of reverse video brings back the
      // background from before it, unless an SGR has said the background.
      bool says_background = params.empty();
      bool changes_reverse = false;
      const std::vector<int> numbers = ControlParameters(params);
      for (std::size_t at = 0; at < numbers.size(); ++at) {
        const int number = numbers[at];
        if (number == 38 || number == 48) {
          says_background = says_background || number == 48;
          // Skips the colour's own numbers, with the loop's step taking the last: 4 for
          // 38;2;r;g;b, 2 for 38;5;n. Otherwise the 7 in 48;5;7 would pass for reverse video.
          at += at + 1 < numbers.size() && numbers[at + 1] == 2 ? 4 : 2;  // its colour
          continue;
        }
        says_background = says_background || number == 0 || number == 49 ||
                          (number >= 40 && number <= 47) || (number >= 100 && number <= 107);
        changes_reverse = changes_reverse || number == 7 || number == 27;
      }
      // A stated background wins even if the same SGR changes reverse video. An SGR that does
      // neither, such as bold, leaves the old background waiting.
      if (says_background) {
        background_before_restore_.reset();
      } else if (changes_reverse) {
        pen_.background = *background_before_restore_;
        background_before_restore_.reset();
      }
    }
    return;
  }
  const std::vector<int> numbers = ControlParameters(params);
  const int count = std::max(numbers[0], 1);
  // Visibility, synchronized output and SGR have returned by now, so a colour change after the
  // last column's glyph keeps the wrap pending.
  wrap_pending_ = false;
  switch (final_byte) {
    case 'H':
      // A missing or zero coordinate means 1 and one too large stops at the edge, so CSI 9 H goes
      // to row 9, column 1.
      row_ = std::clamp(numbers[0] == 0 ? 1 : numbers[0], 1, rows_);
      column_ = std::clamp(numbers.size() < 2 || numbers[1] == 0 ? 1 : numbers[1], 1, columns_);
      break;
    case 'A':
      row_ = std::max(row_ - count, 1);
      break;
    case 'B':
      row_ = std::min(row_ + count, rows_);
      break;
    case 'C':
      column_ = std::min(column_ + count, columns_);
      break;
    case 'D':
      column_ = std::max(column_ - count, 1);
      break;
    case '@':
      ShiftRow(count);
      break;
    case 'K':
      if (numbers[0] != 0) {
        ++unknown_;
      }
      ShiftRow(-columns_);  // from the cursor to the end of the line
      break;
    case 'J':
      if (numbers[0] != 0) {
        ++unknown_;
      }
      ShiftRow(-columns_);  // from the cursor to the end of the screen
      // Starts at the first cell of the next row; on the last row the range is empty.
      std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(Index(row_, columns_)) + 1,
                cells_.end(), ErasedCell());
      break;
    case 'P':
      ShiftRow(-count);
      break;
    default:
      ++unknown_;
      break;
  }
}

}  // namespace hairylark::testing
