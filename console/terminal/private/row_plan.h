#pragma once
// The row plan: the cells that differ drawn in the fewest bytes. In one
// pen they go in page order; in several, in page order or a pen at a time,
// whichever is shorter. Row by row, each row is written as it is, shifted
// sideways where its cells moved (DCH, ICH: one sequence where the rest of
// the row moves along, two where it stays) or has its end erased (EL); the
// page's lower rows, blank in one background, are erased at once (ED).
// Each way is tried on the terminal's copy and taken back, and the fewest
// bytes win. ICH, DCH and the erases bring in blanks in the pen's
// background (back colour erase).
//
// And the sliver rule. xterm clips each run of text, and lets a glyph paint
// a pixel or two into a neighbour drawn in the same run. So that a cell
// looks the same however it came to be drawn, a glyph that reaches the
// sides of its cell stands in a run of its own, but for a row of the same
// block, and any glyph ends its run before a blank; a NUL, which terminals
// ignore, ends a run.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "terminal_pen.h"

namespace hairylark {

class TerminalCopy;

// The most columns a row is shifted by in one go.
inline constexpr int kMostShiftColumns = 16;

// Ends a text run; terminals ignore it.
inline constexpr char kRunBreak = '\0';

// Lines, blocks, shades and the other pictures drawn to the sides of their
// cell, which many fonts draw a little past them.
constexpr bool ReachesTheSides(char32_t glyph) {
  return glyph >= U'\u2500' && glyph <= U'\u26FF';
}

// Whether the text run must end between two neighbouring cells, so that
// neither paints into the other: a glyph that reaches the sides of its
// cell stands in a run of its own, but for a row of the same block; any
// other glyph ends its run before a blank.
constexpr bool EndsRunBetween(const Look& left, const Look& right) {
  const bool left_blank = ShowsOnlyBackground(left);
  const bool right_blank = ShowsOnlyBackground(right);
  if (left_blank && right_blank) {
    return false;
  }
  if (ReachesTheSides(left.glyph) || ReachesTheSides(right.glyph)) {
    return !(SpansTheWidth(left.glyph) && LookAlike(left, right));
  }
  return right_blank;
}

// A page cell to draw, and the look it must have.
struct Pending {
  int index = 0;  // the cell's number on the page
  Look look;
};

class RowPlan {
 public:
  explicit RowPlan(TerminalCopy& copy) : copy_(copy) {}

  // A blink phase begins at the next cell drawn, and the next phase will
  // begin there again: its place and pen are kept in the terminal (DECSC),
  // which brings them back in two bytes.
  void KeepFirstCellsPlace(bool keep) { keep_first_place_ = keep; }

  // Appends what draws the cells, given in page order: in one pen
  // (one_pen) in page order; in several, the shorter of page order and a
  // pen at a time.
  void Draw(const std::vector<Pending>& cells, bool one_pen, std::string& out);

 private:
  // A row's cells moved sideways by ICH (right) or DCH (left): the cells
  // of page columns first to last move `columns` to the right (negative:
  // to the left); what comes in at the span's other end is blank.
  struct Shift {
    int columns = 0;
    int first = 1;
    int last = 1;
    bool to_edge = false;  // the span reaches the terminal's right edge: one sequence
  };
  struct State;
  State Save() const;
  State SaveRow(int row) const;
  void Restore(const State& state);

  // Draws the pending cells: in page order, shifting rows where that is
  // shorter, or a pen at a time.
  void DrawPending(bool by_pen, std::string& out);
  // Draws one row's pending cells, pending_[first] to pending_[last - 1],
  // the cheapest way.
  void DrawRow(std::size_t first, std::size_t last, std::string& out);
  void DrawCells(const std::vector<Pending>& cells, std::string& out);
  std::vector<Shift> ShiftsFor(int row, std::size_t first, std::size_t last) const;
  // Shifts the row and appends the cells that still differ to `left_over`.
  void ApplyShift(int row, const Shift& shift, std::size_t first, std::size_t last,
                  std::vector<Pending>& left_over, std::string& out);
  // The first column from which the row's end may be erased (EL) rather
  // than written: all blank in one background once drawn, the last cell
  // among the pending ones.
  std::optional<int> ErasableEnd(int row, std::size_t first, std::size_t last) const;
  void EraseToEnd(int row, int from, const Look& blank, std::string& out);
  // The first page row from which the page is blank in one background once
  // drawn, down to its last row shown, the rows below and the margin
  // included (ED): none for fewer than two rows.
  std::optional<int> ErasableRowsFrom() const;
  void EraseBelow(int from_row, const Look& blank, std::string& out);

  TerminalCopy& copy_;
  std::vector<Pending> pending_;
  std::vector<bool> drawn_;
  bool keep_first_place_ = false;
};

}  // namespace hairylark
