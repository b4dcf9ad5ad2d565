#pragma once
// A small terminal for the renderer's tests: it interprets what the
// renderer sends (UTF-8 text, CR, LF and VT, BS, BEL, CUP and the
// relative cursor moves, RI, DECSC and DECRC, ICH, DCH, EL and ED, SGR, cursor visibility,
// synchronized output) as an xterm-like terminal does, down to the pending wrap after the last
// column and the blanks that ICH, DCH, EL and ED bring in, in the pen's colours without its
// attributes (as st keeps them), and xterm's change of reverse video after DECRC, which brings back
// the background from before the DECRC unless an SGR has said it since; NUL is ignored.
// A test can compare what ends up on it. Anything else it is sent is counted as unknown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sgr.h"

namespace hairylark::testing {

class FakeTerminal {
 public:
  using Pen = SgrPen;
  struct Cell {
    char32_t glyph = U' ';
    Pen pen;
  };

  FakeTerminal(int rows, int columns);

  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const;
  // Whether two cells look the same: a blank shows only its background,
  // unless it is reversed.
  static bool LookSame(const Cell& a, const Cell& b);
  // The first cell, 1-based "row,column", where the two terminals differ;
  // "" when they look the same.
  static std::string FirstDifference(const FakeTerminal& a, const FakeTerminal& b);
  // The first pair of neighbours, "row,column" of the left one, that share
  // their attributes on one terminal and not on the other, where that can
  // show (st draws a row in runs of equal attributes, and what a glyph paints
  // past its cell shows inside its run): pairs of blanks and pairs that look
  // the same are left out. "" where there is none.
  static std::string FirstJoinDifference(const FakeTerminal& a, const FakeTerminal& b);
  // Row as UTF-8 text.
  std::string Text(int row) const;

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  bool CursorVisible() const { return cursor_visible_; }
  int Bells() const { return bells_; }
  int UnknownSequences() const { return unknown_; }
  // Frames that began with CSI ? 2026 h and ended with CSI ? 2026 l, and
  // whether one is open now.
  int SynchronizedFrames() const { return synchronized_frames_; }
  bool SynchronizedFrameOpen() const { return synchronized_open_; }
  // The lines that scrolled off the top.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

 private:
  std::size_t Index(int row, int column) const;
  void Put(char32_t glyph);
  void LineFeed();
  // Moves the cells from the cursor on by `count`: right (ICH) or left (DCH).
  void ShiftRow(int count);
  // A blank that an erase, a scroll, ICH or DCH brings in.
  Cell ErasedCell() const;
  void Control(char final_byte, const std::string& params);

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  Pen pen_;
  int bells_ = 0;
  int unknown_ = 0;
  struct Saved {
    int row = 1;
    int column = 1;
    Pen pen;
    bool wrap_pending = false;
  } saved_;
  int synchronized_frames_ = 0;
  bool synchronized_open_ = false;
  // The background before the last DECRC, where it brought back another.
  std::optional<std::string> background_before_restore_;
  std::vector<std::string> scrollback_;
  // Parser state.
  enum class Parse { kText, kEscape, kCsi } parse_ = Parse::kText;
  std::string params_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

}  // namespace hairylark::testing
