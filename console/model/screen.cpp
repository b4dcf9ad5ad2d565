/*
 * Turns printed bytes into cells, cursor moves and scrolling inside a text window. PrintText acts
 * on control codes and passes other bytes to PutGlyph, while WritePlain knows only carriage return
 * and line feed. Apart from SetByte, cell writes go through Store, and the cursor's position
 * changes in MoveCursor. Both note in changes_ what a display has to repaint, until TakeChanges
 * hands that record over and starts a new one.
 */
#include "hairylark/screen.h"

namespace hairylark {

namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kHome = 0x0B;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kCursorRight = 0x1C;
constexpr std::uint8_t kCursorLeft = 0x1D;
constexpr std::uint8_t kCursorUp = 0x1E;
constexpr std::uint8_t kCursorDown = 0x1F;

constexpr int kTabWidth = 8;
// Where the cursor rests after the last column is written. The line is ended only when more text
// comes, so a full bottom row does not scroll by itself.
constexpr int kPastLastColumn = kColumns + 1;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// Marks each cell as changed, so the first TakeChanges reports the whole page.
Screen::Screen() { changes_.cells.set(); }

bool Screen::SetTextWindow(int top, int bottom) {
  // Checking the bottom against the top allows a window of one row and refuses a reversed one.
  if (!InRange(top, 1, kRows) || !InRange(bottom, top, kRows)) {
    return false;
  }
  window_top_ = top;
  window_bottom_ = bottom;
  MoveCursor(top, 1);
  return true;
}

bool Screen::SetColour(std::optional<int> foreground, std::optional<int> background,
                       std::optional<int> border) {
  // All values are checked before any is stored, so a refused call changes nothing.
  if ((foreground && !InRange(*foreground, 0, 31)) || (background && !InRange(*background, 0, 15)) ||
      (border && !InRange(*border, 0, 15))) {
    return false;
  }
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  if (border && *border != border_) {
    border_ = *border;
    changes_.border = true;
  }
  return true;
}

void Screen::ClearScreen() {
  for (int row = window_top_; row <= window_bottom_; ++row) {
    BlankRow(row);
  }
  // The last row is blanked even when the window ends above it.
  BlankRow(kRows);
  MoveCursor(window_top_, 1);
}

bool Screen::Locate(int row, int column, std::optional<int> cursor_visible) {
  if (!InRange(row, window_top_, window_bottom_) || !InRange(column, 1, kColumns) ||
      (cursor_visible && !InRange(*cursor_visible, 0, 1))) {
    return false;
  }
  MoveCursor(row, column);
  if (cursor_visible) {
    SetCursorVisible(*cursor_visible == 1);
  }
  return true;
}

void Screen::PrintLine(std::string_view text) {
  PrintText(text);
  EndLine();
}

void Screen::PrintText(std::string_view text) {
  // Text that does not fit in the rest of the row starts on a new one, unless the cursor is at
  // column 1. At column 70 there are 81 - 70 = 11 cells left, so 12 bytes move down and 11 stay.
  // Control codes count as bytes here.
  const auto cells_left = static_cast<std::size_t>(kPastLastColumn - cursor_.column);
  if (text.size() > cells_left && cursor_.column != 1) {
    EndLine();
  }
  for (const char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    // Ends a full row before the next byte, control codes included: 80 characters from column 1
    // and a line feed end two lines.
    if (cursor_.column == kPastLastColumn) {
      EndLine();
    }
    switch (byte) {
      case kBell:
        ++changes_.bells;
        break;
      case kTab:
        // Writes at least one blank, then goes on to the next stop: from column 1 to 9, from 9 to
        // 17.
        do {
          PutGlyph(kBlank);
        } while (cursor_.column <= kColumns && (cursor_.column - 1) % kTabWidth != 0);
        break;
      case kLineFeed:
      case kCarriageReturn:
        EndLine();
        break;
      case kHome:
        MoveCursor(window_top_, 1);
        break;
      case kFormFeed:
        ClearScreen();
        break;
      case kCursorRight:
        if (cursor_.column < kColumns) {
          MoveCursor(cursor_.row, cursor_.column + 1);
        }
        break;
      case kCursorLeft:
        if (cursor_.column > 1) {
          MoveCursor(cursor_.row, cursor_.column - 1);
        }
        break;
      case kCursorUp:
        if (cursor_.row > window_top_) {
          MoveCursor(cursor_.row - 1, cursor_.column);
        }
        break;
      case kCursorDown:
        if (cursor_.row < window_bottom_) {
          MoveCursor(cursor_.row + 1, cursor_.column);
        }
        break;
      default:
        PutGlyph(byte);
        break;
    }
  }
}

// From past the last column this steps back onto column 80. From column 1 it goes to the end of
// the row above, but not beyond the window's top.
void Screen::Backspace() {
  int row = cursor_.row;
  int column = cursor_.column - 1;
  if (column < 1) {
    if (row == window_top_) {
      return;
    }
    --row;
    column = kColumns;
  }
  Store(row, column, kBlank, CurrentAttribute());
  MoveCursor(row, column);
}

void Screen::WritePlain(std::string_view text) {
  for (const char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte == kCarriageReturn) {
      MoveCursor(cursor_.row, 1);
      continue;
    }
    if (byte == kLineFeed) {
      // A line feed keeps the column, so column 5 leads to column 5 of the next row; only a cursor
      // past the last column goes to column 1.
      const int column = cursor_.column;
      EndLine();
      MoveCursor(cursor_.row, column == kPastLastColumn ? 1 : column);
      continue;
    }
    if (cursor_.column == kPastLastColumn) {
      EndLine();
    }
    // The cell keeps its attribute; the current colours play no part.
    Store(cursor_.row, cursor_.column, byte, Cell(cursor_.row, cursor_.column).attribute);
    MoveCursor(cursor_.row, cursor_.column + 1);
  }
}

void Screen::SetCursorVisible(bool visible) {
  if (cursor_.visible != visible) {
    cursor_.visible = visible;
    changes_.cursor = true;
  }
}

// Even addresses are codes, odd ones attributes: address 161 is the attribute of cell 80. The
// caller has to keep the address within the page.
std::uint8_t Screen::Byte(int address) const {
  const ScreenCell& cell = cells_[static_cast<std::size_t>(address / 2)];
  return address % 2 == 0 ? cell.code : cell.attribute;
}

void Screen::SetByte(int address, std::uint8_t value) {
  const int index = address / 2;
  ScreenCell& cell = cells_[static_cast<std::size_t>(index)];
  std::uint8_t& target = address % 2 == 0 ? cell.code : cell.attribute;
  changes_.written.set(static_cast<std::size_t>(index));
  if (target != value) {
    target = value;
    changes_.cells.set(static_cast<std::size_t>(index));
  }
}

ScreenChanges Screen::TakeChanges() {
  ScreenChanges taken = changes_;
  changes_ = ScreenChanges{};
  return taken;
}

// Asks for a full repaint without recording writes: written and cells_written stay as they are.
void Screen::TouchAll() {
  changes_.cells.set();
  changes_.cursor = true;
  changes_.border = true;
}

void Screen::Store(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  const int index = CellIndex(row, column);
  ScreenCell& cell = cells_[static_cast<std::size_t>(index)];
  ++changes_.cells_written;
  changes_.written.set(static_cast<std::size_t>(index));
  if (cell.code != code || cell.attribute != attribute) {
    cell = ScreenCell{code, attribute};
    changes_.cells.set(static_cast<std::size_t>(index));
  }
}

void Screen::PutGlyph(std::uint8_t code) {
  Store(cursor_.row, cursor_.column, code, CurrentAttribute());
  MoveCursor(cursor_.row, cursor_.column + 1);
}

void Screen::EndLine() {
  if (cursor_.row >= window_bottom_) {
    ScrollWindow();
    MoveCursor(window_bottom_, 1);
  } else {
    MoveCursor(cursor_.row + 1, 1);
  }
}

void Screen::ScrollWindow() {
  // Goes from the top down so that each row is read before it is overwritten. A window of one row
  // is only blanked.
  for (int row = window_top_; row < window_bottom_; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell below = Cell(row + 1, column);
      Store(row, column, below.code, below.attribute);
    }
  }
  BlankRow(window_bottom_);
}

void Screen::BlankRow(int row) {
  const std::uint8_t attribute = CurrentAttribute();
  for (int column = 1; column <= kColumns; ++column) {
    Store(row, column, kBlank, attribute);
  }
}

void Screen::MoveCursor(int row, int column) {
  if (cursor_.row != row || cursor_.column != column) {
    cursor_.row = row;
    cursor_.column = column;
    changes_.cursor = true;
  }
}

// Gives the cells' raw code bytes, not UTF-8, with trailing blanks included.
std::string RowCodes(const Screen& screen, int row) {
  std::string codes;
  codes.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    codes.push_back(static_cast<char>(screen.Cell(row, column).code));
  }
  return codes;
}

}  // namespace hairylark
