#include "tests/console/fake_terminal.h"

#include <algorithm>

#include "hairylark/cp437.h"

namespace hairylark::testing {

FakeTerminal::FakeTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows) * columns) {}

std::size_t FakeTerminal::Index(int row, int column) const {
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
         static_cast<std::size_t>(column - 1);
}

const FakeTerminal::Cell& FakeTerminal::At(int row, int column) const {
  return cells_[Index(row, column)];
}

bool FakeTerminal::LookSame(const Cell& a, const Cell& b) {
  const auto only_background = [](const Cell& cell) {
    return cell.glyph == U' ' && !cell.pen.Reverse();
  };
  if (only_background(a) && only_background(b)) {
    return a.pen.background == b.pen.background;
  }
  return a.glyph == b.glyph && a.pen == b.pen;
}

std::string FakeTerminal::FirstDifference(const FakeTerminal& a, const FakeTerminal& b) {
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
      utf8_ = (utf8_ << 6) | (byte & 0x3F);
      if (--utf8_left_ == 0) {
        Put(utf8_);
      }
    } else if (byte == 0x1B) {
      parse_ = Parse::kEscape;
    } else if (byte == '\r') {
      column_ = 1;
      wrap_pending_ = false;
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

void FakeTerminal::Put(char32_t glyph) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    if (row_ < rows_) {
      ++row_;
    } else {
      std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
      std::fill(cells_.end() - columns_, cells_.end(), Cell{});
    }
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
  if (final_byte == 'm') {
    unknown_ += ApplySgr(params, pen_);
    return;
  }
  const std::vector<int> numbers = ControlParameters(params);
  const int count = std::max(numbers[0], 1);
  wrap_pending_ = false;
  switch (final_byte) {
    case 'H':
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
    default:
      ++unknown_;
      break;
  }
}

}  // namespace hairylark::testing
