#pragma once
// The text screen: 25 rows of 80 cells, each a CP437 code byte and an
// attribute byte, plus the cursor, the current colours and the text window.
//
// Positions are 1-based, row first: rows 1 (top) to 25, columns 1 to 80.
// Cell (r, c) is number (r - 1) * 80 + (c - 1); as raw bytes the code sits at
// the even address 2 * n and the attribute at 2 * n + 1 (addresses 0-3999).
//
// This is a pure model. It knows nothing of terminals, files or time: each
// operation changes the cells and records what it changed, and whoever owns
// the screen hands those changes to a display.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hairylark {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kCellCount = kRows * kColumns;
inline constexpr int kScreenBytes = kCellCount * 2;

inline constexpr std::uint8_t kBlank = 0x20;

struct ScreenCell {
  std::uint8_t code = kBlank;
  std::uint8_t attribute = 0x07;

  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The attribute byte for a foreground 0-31 (16-31 blink) and a background
// 0-15 (only the low three bits are shown): bit 7 blink, bits 4-6
// background, bits 0-3 foreground.
constexpr std::uint8_t Attribute(int foreground, int background) {
  const int blink = (foreground >= 16 && foreground <= 31) ? 0x80 : 0x00;
  return static_cast<std::uint8_t>(blink | ((background % 8) << 4) | (foreground % 16));
}

constexpr int CellIndex(int row, int column) { return (row - 1) * kColumns + (column - 1); }

// What one or more operations changed since the last TakeChanges().
struct ScreenChanges {
  std::bitset<kCellCount> cells;
  // Cells stored by text operations, changed or not: rewriting a cell with
  // what it held took the PC as long as any write, which pacing needs.
  int cells_written = 0;
  // Which cells were stored, changed or not: an animation that draws over
  // its own cells has begun its next frame.
  std::bitset<kCellCount> written;
  int bells = 0;
  bool cursor = false;  // position or visibility
  bool border = false;

  bool Any() const { return cells.any() || bells > 0 || cursor || border; }
};

struct CursorState {
  int row = 1;
  int column = 1;  // 81 right after a text that filled column 80
  bool visible = false;

  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class Screen {
 public:
  // Start-up state: window rows 1-24, colours 7 on 0, border 0, cursor
  // hidden at row 1, column 1, every cell a blank in light grey on black.
  Screen();

  // The operations below that take arguments return false, and change
  // nothing, when an argument is out of range.

  // 1 <= top <= bottom <= 25; the cursor goes to (top, 1).
  bool SetTextWindow(int top, int bottom);
  // Foreground 0-31, background 0-15, border 0-15; an omitted value keeps its own.
  bool SetColour(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                 std::optional<int> border = std::nullopt);
  // The window's rows and row 25 become blanks in the current attribute.
  void ClearScreen();
  // Row inside the text window, column 1-80, visibility 0 (hidden) or 1.
  bool Locate(int row, int column, std::optional<int> cursor_visible = std::nullopt);
  // Writes text at the cursor in the current attribute, acting on the
  // control codes, and ends the line.
  void PrintLine(std::string_view text);
  // The same without the line end: the cursor stays after the text (at
  // column 81 after a text that filled column 80).
  void PrintText(std::string_view text);
  // The cell before the cursor, in reading order, becomes a blank in the
  // current attribute and the cursor moves onto it; from column 1 that is
  // column 80 of the row above, and nothing at the window's top left.
  void Backspace();
  // Writes text at the cursor keeping each cell's attribute; CR returns to
  // column 1 and LF goes down a row. Used for the system's own messages.
  void WritePlain(std::string_view text);
  void SetCursorVisible(bool visible);

  const ScreenCell& Cell(int row, int column) const { return cells_[CellIndex(row, column)]; }
  const std::array<ScreenCell, kCellCount>& Cells() const { return cells_; }
  std::uint8_t Byte(int address) const;
  void SetByte(int address, std::uint8_t value);

  const CursorState& Cursor() const { return cursor_; }
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  int Border() const { return border_; }
  std::uint8_t CurrentAttribute() const { return Attribute(foreground_, background_); }

  ScreenChanges TakeChanges();
  // Marks everything changed, so that a display draws the whole page.
  void TouchAll();

 private:
  void Store(int row, int column, std::uint8_t code, std::uint8_t attribute);
  void PutGlyph(std::uint8_t code);
  void EndLine();
  void ScrollWindow();
  void BlankRow(int row);
  void MoveCursor(int row, int column);

  std::array<ScreenCell, kCellCount> cells_{};
  CursorState cursor_{};
  int window_top_ = 1;
  int window_bottom_ = 24;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  ScreenChanges changes_{};
};

// The codes of a row's 80 cells, column 1 first, one byte each: what a test
// or a script looks for a text in.
std::string RowCodes(const Screen& screen, int row);

}  // namespace hairylark
