#pragma once
// The copy of what the terminal shows, as far as the bytes sent to it say:
// each page cell's look, the pen in use, where the cursor stands, the run
// of text going on and the place and pen kept with DECSC; and the writes
// that change the terminal and the copy together.
//
// Cells go out in runs of text, ended with a NUL where the sliver rule
// (row_plan.h) says. The cells between the cursor and a cell a little way
// to its right on the same row are written again where that is shorter
// than moving over them, but not a cell already written in this write.

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cursor_motion.h"
#include "hairylark/screen.h"
#include "hairylark/settings.h"
#include "terminal_pen.h"

namespace hairylark {

struct TerminalSize {
  int rows = kRows;
  int columns = kColumns;
};

// Where the page stands on the terminal: after `top` rows and `left`
// columns of margin in a larger terminal; in a smaller one, its left part
// from page row `first_row` on.
struct PageView {
  TerminalSize size;
  int top = 0;
  int left = 0;
  int first_row = 1;

  bool Visible(int row, int column) const;
  Position OnTerminal(int row, int column) const;
  // The page row and column at a terminal row and column.
  int PageRow(int terminal_row) const { return terminal_row - top + first_row - 1; }
  int PageColumn(int terminal_column) const { return terminal_column - left; }
  // The last terminal row the page shows on.
  int LastPageRowOnTerminal() const;
  // How many of the page's columns show.
  int ColumnsShown() const;
  // Whether the page's last column shown is the terminal's last.
  bool ReachesTheRightEdge() const { return left + ColumnsShown() == size.columns; }
  // Whether the terminal shows margin beside or below the page.
  bool HasMargin() const;
};

class TerminalCopy {
 public:
  struct Shown {
    Look look;
    bool known = false;
  };
  // The place and the pen the terminal keeps (DECSC).
  struct Saved {
    Position position;
    Pen pen;
  };
  // What drawing changes, to try one way of drawing and go back: the copy
  // of the cells from `first` on (the page, or a row), the pen, the cursor
  // and the rest.
  struct Snapshot {
    int first = 0;
    std::vector<Shown> shown;
    std::vector<bool> written;
    std::optional<Pen> pen;
    std::optional<Position> cursor;
    std::optional<Look> run_last;
    std::optional<Saved> saved;
  };

  explicit TerminalCopy(const Settings& settings) : style_(settings) {}

  const PenStyle& style() const { return style_; }
  // The terminal shows these colours from now on (Forget what it shows).
  void UseColours(ColourMode colour) { style_.UseColours(colour); }
  const PageView& view() const { return view_; }
  void SetView(const PageView& view) { view_ = view; }

  // Nothing is known of what the terminal shows.
  void Forget();
  // The bytes so far have gone out in one write.
  void NewWrite() { written_.reset(); }

  const Shown& shown(int index) const { return shown_[static_cast<std::size_t>(index)]; }
  void SetShown(int index, const Shown& shown) { shown_[static_cast<std::size_t>(index)] = shown; }
  // The page cell shows the look now, written in this write.
  void Wrote(int index, const Look& look);
  const std::optional<Pen>& pen() const { return pen_; }
  const std::optional<Position>& cursor() const { return cursor_; }
  // The border colour the margin shows.
  const std::optional<int>& margin_border() const { return margin_border_; }
  void SetMarginBorder(std::optional<int> border) { margin_border_ = border; }
  Look MarginLook() const { return style_.MarginLook(margin_border_); }

  // Appends a sequence that changes no cell, pen or cursor; the text run
  // ends.
  void Send(std::string_view sequence, std::string& out);
  // Appends text that is not the page's cells (a notice over it): the run
  // ends, and where the cursor waits after it is not known.
  void SendText(std::string_view text, std::string& out);
  // Appends SGR 0: the terminal's own colours.
  void ResetPen(std::string& out);

  // may_rewrite: the cells between may be written again instead of moving
  // over them (not while the copy of the row is being changed).
  void MoveTo(Position target, std::string& out, bool may_rewrite = true);
  // Goes back to the kept place and pen (DECRC) where that draws the look
  // there in fewer bytes than moving and setting the pen.
  bool ComeBack(Position target, const Look& look, std::string& out);
  // Keeps the place and the pen in the terminal (DECSC) unless they are
  // kept already.
  void KeepPlaceAndPen(Position place, std::string& out);
  // The pen that draws the look: its own, or for a plain blank the pen in
  // use with the blank's background.
  Pen PenFor(const Look& look) const { return PenOver(look, pen_); }
  // Sends what makes the pen show: the pen itself, or where that is
  // shorter and may_swap, its colours swapped in reverse video.
  void SetPen(const Pen& pen, std::string& out, bool may_swap = true);
  // Writes `count` cells of the glyph in the pen, from the cursor on.
  void Write(const Look& look, int count, std::string& out);

  Snapshot Save(int first = 0, int count = kCellCount) const;
  Snapshot SaveRow(int row) const { return Save(CellIndex(row, 1), kColumns); }
  void Restore(const Snapshot& snapshot);

 private:
  // The bytes that rewrite the cells between the cursor and the target on
  // its row without changing how they look; none when that is not possible.
  std::optional<std::string> RewriteGap(Position target) const;
  Move CheapestMoveTo(Position target, bool may_rewrite) const;

  PenStyle style_;
  PageView view_;
  std::array<Shown, kCellCount> shown_{};
  std::optional<Pen> pen_;
  std::optional<Position> cursor_;
  std::optional<int> margin_border_;
  // The cell just written, while the cursor stands right after it and no
  // escape sequence has come since: the text run goes on.
  std::optional<Look> run_last_;
  std::bitset<kCellCount> written_;  // cells written since NewWrite
  std::optional<Saved> saved_;
};

}  // namespace hairylark
