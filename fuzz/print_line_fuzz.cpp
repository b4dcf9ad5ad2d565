// PrintLine, and the screen operations around it, on arbitrary text at
// arbitrary positions, colours and text windows. The input is a script of
// operations, each a byte that picks it and then its arguments (out of
// range ones too). After every operation:
//
// - an operation given an argument out of range changes nothing;
// - the cursor stands inside the text window, at column 1 after PrintLine,
//   and past column 80 only right after a text that filled column 80 and
//   was not followed by a line end (WritePlain);
// - only the rows of the text window and row 25 change;
// - every cell that changed, the cursor and the border are reported as
//   changed, and no more cells changed than were written (what the
//   displays and the pacing rely on);
// - every bell byte of a PrintLine rings once;
// - a text without control codes that fits on its row stands there in the
//   current attribute.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "hairylark/screen.h"

namespace {

using hairylark::CursorState;
using hairylark::kCellCount;
using hairylark::kColumns;
using hairylark::kRows;
using hairylark::Screen;
using hairylark::ScreenCell;
using hairylark::ScreenChanges;

// The input read from the front, as bytes and as counted texts; zeros once
// it has been used up.
class Script {
 public:
  Script(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  bool Done() const { return at_ >= size_; }
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Text() {
    const auto wanted = static_cast<std::size_t>(Byte());
    const std::size_t length = std::min(wanted, size_ - std::min(at_, size_));
    const std::string_view text(reinterpret_cast<const char*>(data_) + at_, length);
    at_ += length;
    return text;
  }
  std::optional<int> Maybe(int present, int modulo) {
    const int value = Byte() % modulo;
    return present != 0 ? std::optional<int>(value) : std::nullopt;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

enum class Operation {
  kSetTextWindow,
  kSetColour,
  kLocate,
  kPrintLine,
  kClearScreen,
  kWritePlain,
  kSetCursorVisible,
  kCount
};

struct Snapshot {
  std::array<ScreenCell, kCellCount> cells;
  CursorState cursor;
  int top;
  int bottom;
  int foreground;
  int background;
  int border;

  explicit Snapshot(const Screen& screen)
      : cells(screen.Cells()),
        cursor(screen.Cursor()),
        top(screen.WindowTop()),
        bottom(screen.WindowBottom()),
        foreground(screen.Foreground()),
        background(screen.Background()),
        border(screen.Border()) {}

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

bool IsControl(char ch) {
  const auto byte = static_cast<std::uint8_t>(ch);
  return byte == 0x07 || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Script script(data, size);
  Screen screen;
  static_cast<void>(screen.TakeChanges());
  bool past_end_allowed = false;  // the last operation that moved the cursor was WritePlain

  while (!script.Done()) {
    const Snapshot before(screen);
    const auto operation =
        static_cast<Operation>(script.Byte() % static_cast<int>(Operation::kCount));
    bool accepted = true;
    std::string_view text;
    switch (operation) {
      case Operation::kSetTextWindow: {
        const int top = script.Byte() % (kRows + 2);
        accepted = screen.SetTextWindow(top, script.Byte() % (kRows + 2));
        break;
      }
      case Operation::kSetColour: {
        const int present = script.Byte();
        const std::optional<int> foreground = script.Maybe(present & 1, 34);
        const std::optional<int> background = script.Maybe(present & 2, 18);
        accepted = screen.SetColour(foreground, background, script.Maybe(present & 4, 18));
        break;
      }
      case Operation::kLocate: {
        const int row = script.Byte() % (kRows + 2);
        const int column = script.Byte() % (kColumns + 2);
        const int visible = script.Byte() % 4;
        accepted = screen.Locate(row, column, visible == 3 ? std::nullopt : std::optional(visible));
        break;
      }
      case Operation::kPrintLine:
        text = script.Text();
        screen.PrintLine(text);
        break;
      case Operation::kClearScreen:
        screen.ClearScreen();
        break;
      case Operation::kWritePlain:
        text = script.Text();
        screen.WritePlain(text);
        break;
      case Operation::kSetCursorVisible:
        screen.SetCursorVisible((script.Byte() & 1) != 0);
        break;
      case Operation::kCount:
        break;
    }
    const ScreenChanges changes = screen.TakeChanges();
    const Snapshot after(screen);

    if (!accepted) {
      FUZZ_CHECK(after == before);
      FUZZ_CHECK(!changes.Any());
      continue;
    }

    const CursorState& cursor = after.cursor;
    FUZZ_CHECK(cursor.row >= after.top && cursor.row <= after.bottom);
    if (operation == Operation::kWritePlain) {
      past_end_allowed = true;
    } else if (operation != Operation::kSetColour && operation != Operation::kSetCursorVisible) {
      past_end_allowed = false;
    }
    FUZZ_CHECK(cursor.column >= 1 && cursor.column <= (past_end_allowed ? kColumns + 1 : kColumns));
    if (operation == Operation::kPrintLine) {
      FUZZ_CHECK(cursor.column == 1);
    }

    int changed = 0;
    for (int index = 0; index < kCellCount; ++index) {
      const auto cell = static_cast<std::size_t>(index);
      if (after.cells[cell] == before.cells[cell]) {
        continue;
      }
      ++changed;
      FUZZ_CHECK(changes.cells.test(cell));
      const int row = index / kColumns + 1;
      FUZZ_CHECK((row >= before.top && row <= before.bottom) || row == kRows);
    }
    FUZZ_CHECK(changed <= changes.cells_written);
    FUZZ_CHECK(after.cursor == before.cursor || changes.cursor);
    FUZZ_CHECK(after.border == before.border || changes.border);

    if (operation == Operation::kPrintLine) {
      FUZZ_CHECK(changes.bells == static_cast<int>(std::count(text.begin(), text.end(), '\x07')));
      const bool plain = std::none_of(text.begin(), text.end(), IsControl);
      const int row = before.cursor.row;
      const int column = before.cursor.column;
      const bool fits = static_cast<int>(text.size()) <= kColumns + 1 - column;
      if (plain && fits && row < before.bottom) {
        const std::uint8_t attribute = hairylark::Attribute(before.foreground, before.background);
        for (std::size_t k = 0; k < text.size(); ++k) {
          const ScreenCell& cell = screen.Cell(row, column + static_cast<int>(k));
          FUZZ_CHECK(cell.code == static_cast<std::uint8_t>(text[k]) &&
                     cell.attribute == attribute);
        }
        FUZZ_CHECK(cursor.row == row + 1);
      }
    } else {
      FUZZ_CHECK(changes.bells == 0);
    }
  }
  return 0;
}
