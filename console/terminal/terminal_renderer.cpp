/*
 * Brings the terminal in line with the PC's screen by comparing the look each cell should have
 * with the one copy_ knows the terminal to hold, and handing those that differ to plan_. The bytes
 * are appended to the caller's string. A new size, other colours or a moved view make that
 * knowledge worthless, so they end in Invalidate, after which the next Render considers every
 * visible cell and paints the margin again. FollowOutput comes before Render, PlaceCursor after
 * it, and Release leaves the page behind in a state fit for a shell.
 */
#include "private/terminal_renderer.h"

#include <algorithm>

#include "hairylark/cp437.h"

namespace hairylark {

namespace {

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

}  // namespace

TerminalRenderer::TerminalRenderer(const Settings& settings, TerminalSize size) : copy_(settings) {
  Resize(size);
}

void TerminalRenderer::Resize(TerminalSize size) {
  PageView view = copy_.view();
  view.size.rows = std::clamp(size.rows, 1, kMostTerminalRows);
  view.size.columns = std::clamp(size.columns, 1, kMostTerminalColumns);
  // The page is centred: 30 rows by 100 columns give top 2 and left 10. A terminal smaller than
  // the page gets 0.
  view.top = std::max(0, (view.size.rows - kRows) / 2);
  view.left = std::max(0, (view.size.columns - kColumns) / 2);
  if (view.size.rows >= kRows) {
    view.first_row = 1;
  } else if (view.first_row != 1) {
    // With 10 rows this is 16, so rows 16 to 25 show.
    view.first_row = kRows - view.size.rows + 1;  // the bottom rows, as before
  }
  copy_.SetView(view);
  Invalidate();
}

void TerminalRenderer::Invalidate() {
  copy_.Forget();
  cursor_visible_.reset();
  under_notice_.reset();
  all_unknown_ = true;
}

void TerminalRenderer::UseColours(ColourMode colour) {
  if (colour != copy_.style().Colours()) {
    copy_.UseColours(colour);
    Invalidate();
  }
}

// Must run before Render, which replaces page_: the comparison needs the page as it was last
// rendered. Matters only on terminals with fewer rows than the page.
void TerminalRenderer::FollowOutput(const Screen& screen, const std::bitset<kCellCount>& changed) {
  PageView view = copy_.view();
  if (view.size.rows >= kRows) {
    return;
  }
  const PenStyle& style = copy_.style();
  const int rows_shown = view.size.rows;
  const int bottom_view = kRows - rows_shown + 1;
  int highest = 0;
  int lowest = 0;
  for (int index = 0; index < kCellCount; ++index) {
    const auto bit = static_cast<std::size_t>(index);
    // Only what shows: a blank that changes its foreground changes nothing.
    if (changed.test(bit) &&
        !LookAlike(style.LookOf(page_[bit], true), style.LookOf(screen.Cells()[bit], true))) {
      const int row = index / kColumns + 1;
      // The cells come in row order, so the first change found is the highest and the last one the
      // lowest. Zero means no visible change.
      highest = highest == 0 ? row : highest;
      lowest = row;
    }
  }
  const CursorState& cursor = screen.Cursor();
  int first_row = view.first_row;
  // With 10 rows, a change in row 20 shows rows 16 to 25. A change in row 3 alone brings back rows
  // 1 to 10, unless a visible cursor stands below row 10. With neither, the view stays.
  if (lowest > rows_shown || (cursor.visible && cursor.row > rows_shown)) {
    first_row = bottom_view;
  } else if (highest != 0 && highest < bottom_view) {
    first_row = 1;
  }
  if (first_row != view.first_row) {
    view.first_row = first_row;
    copy_.SetView(view);
    Invalidate();
  }
}

std::bitset<kCellCount> TerminalRenderer::BlinkingCells(const Screen& screen) const {
  std::bitset<kCellCount> blinking;
  if (!EmulatesBlink()) {
    return blinking;
  }
  for (std::size_t index = 0; index < blinking.size(); ++index) {
    const ScreenCell& cell = screen.Cells()[index];
    // A blank looks the same in both phases, so it is left out; a page whose only blinking cells
    // are blanks then needs no timed redraw.
    if ((cell.attribute & kBlinkBit) != 0 && Cp437Glyph(cell.code) != U' ') {
      blinking.set(index);
    }
  }
  return blinking;
}

Position TerminalRenderer::CursorTarget(const CursorState& cursor) const {
  const PageView& view = copy_.view();
  const Position position = view.OnTerminal(cursor.row, std::min(cursor.column, kColumns));
  // A cursor outside the view waits at the nearest edge: with rows 16 to 25 shown, page row 5
  // works out as -10 and becomes 1.
  return Position{std::clamp(position.row, 1, view.size.rows),
                  std::min(position.column, view.size.columns)};
}

void TerminalRenderer::Render(const Screen& screen, const std::bitset<kCellCount>& cells,
                              bool blink_on, std::string& out) {
  page_ = screen.Cells();
  rendered_ = true;
  // An unknown state also differs from false, so the cursor is hidden then too. It goes first, so
  // that it is not seen running along with the drawing.
  if (!screen.Cursor().visible && cursor_visible_ != false) {
    copy_.Send(kHideCursor, out);
    cursor_visible_ = false;
  }
  if (copy_.margin_border() != screen.Border()) {
    PaintMargin(screen.Border(), out);
  }
  const PageView& view = copy_.view();
  const PenStyle& style = copy_.style();
  pending_.clear();
  const bool new_phase = EmulatesBlink() && blink_phase_ && *blink_phase_ != blink_on;
  blink_phase_ = blink_on;
  bool keep_first_place = false;
  bool one_pen = true;
  for (int index = 0; index < kCellCount; ++index) {
    const auto bit = static_cast<std::size_t>(index);
    // While all is unknown the caller's set of cells does not count, since cells that did not
    // change on the PC are missing from the terminal as well.
    if (!all_unknown_ && !cells.test(bit)) {
      continue;
    }
    // Cells under the notice wait until RemoveNotice hands them back.
    if (!view.Visible(index / kColumns + 1, index % kColumns + 1) || under_notice_.test(bit)) {
      continue;
    }
    const Look want = style.LookOf(screen.Cells()[bit], blink_on);
    const TerminalCopy::Shown& shown = copy_.shown(index);
    if (shown.known && LookAlike(shown.look, want)) {
      continue;
    }
    // Holds while every pen, put under the first pending cell's glyph, would look like that cell's
    // own.
    one_pen =
        one_pen && (pending_.empty() ||
                    LookAlike(pending_.front().look, Look{pending_.front().look.glyph, want.pen}));
    if (pending_.empty()) {
      // When the blink phase turns, the same cells will change again at the next turn, so the
      // place of a blinking first cell is worth keeping.
      keep_first_place = new_phase && (screen.Cells()[bit].attribute & kBlinkBit) != 0;
    }
    pending_.push_back(Pending{index, want});
  }
  all_unknown_ = false;
  plan_.KeepFirstCellsPlace(keep_first_place);
  plan_.Draw(pending_, one_pen, out);
}

void TerminalRenderer::PlaceCursor(const CursorState& cursor, std::string& out) {
  if (!cursor.visible) {
    return;
  }
  // Moved before it is shown, so that it does not flash up where the drawing ended.
  copy_.MoveTo(CursorTarget(cursor), out);
  if (cursor_visible_ != true) {
    copy_.Send(kShowCursor, out);
    cursor_visible_ = true;
  }
}

void TerminalRenderer::DrawNotice(std::string_view text, std::string& out) {
  const PageView& view = copy_.view();
  copy_.MoveTo(Position{1, 1}, out);
  copy_.SetPen(Pen{-1, -1, false, /*reverse=*/true, false}, out);
  const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(view.size.columns));
  copy_.SendText(text.substr(0, fits), out);
  // The page row under terminal row 1, the reverse of OnTerminal: 16 with first_row 16 and top 0,
  // but -1 with first_row 1 and top 2, where the notice lies in the margin.
  const int page_row = view.first_row - view.top;
  if (page_row >= 1 && page_row <= kRows) {
    for (int column = 1; column <= kColumns; ++column) {
      const int index = CellIndex(page_row, column);
      // The whole row becomes unknown, however short the text, so that it is drawn again once the
      // notice goes.
      copy_.SetShown(index, TerminalCopy::Shown{copy_.shown(index).look, false});
      under_notice_.set(static_cast<std::size_t>(index));
    }
  }
  if (view.top > 0 || view.left > 0) {
    copy_.SetMarginBorder(std::nullopt);
  }
}

// The caller must pass the returned cells to Render, as Idle does through Draw: nothing else asks
// for them to be drawn.
std::bitset<kCellCount> TerminalRenderer::RemoveNotice() {
  const std::bitset<kCellCount> cells = under_notice_;
  under_notice_.reset();
  return cells;
}

void TerminalRenderer::Release(std::string& out) {
  const PageView& view = copy_.view();
  if (rendered_) {
    // The page as it stays: blinking cells steady, in their on phase.
    pending_.clear();
    for (int index = 0; index < kCellCount; ++index) {
      const auto bit = static_cast<std::size_t>(index);
      if (!view.Visible(index / kColumns + 1, index % kColumns + 1)) {
        continue;
      }
      const Look want =
          copy_.style().LookOf(page_[bit], /*blink_on=*/true, PenStyle::Glyphs::kFinal);
      const TerminalCopy::Shown& shown = copy_.shown(index);
      // The notice's cells are not skipped here: they are unknown, so the page's own text replaces
      // it.
      if (!shown.known || !LookAlike(shown.look, want)) {
        pending_.push_back(Pending{index, want});
      }
    }
    plan_.Draw(pending_, /*one_pen=*/false, out);
  }
  // Reset before the line feed below, because many terminals fill a scrolled-in line with the
  // current background.
  copy_.ResetPen(out);
  if (rendered_) {
    // The shell's prompt comes on the line below the page.
    const int below = view.LastPageRowOnTerminal() + 1;
    // In 30 rows the page ends at 27 and the prompt comes at 28. In 25 there is no row below, so
    // the line feed scrolls the page up by one.
    if (below <= view.size.rows) {
      copy_.MoveTo(Position{below, 1}, out, /*may_rewrite=*/false);
    } else {
      copy_.MoveTo(Position{view.size.rows, 1}, out, /*may_rewrite=*/false);
      copy_.SendText("\r\n", out);
    }
  }
  if (cursor_visible_ != true) {
    out += kShowCursor;
  }
  // Others may write to the terminal from here on, so a later Render must start from nothing
  // known.
  Invalidate();
}

void TerminalRenderer::PaintMargin(int border, std::string& out) {
  copy_.SetMarginBorder(border);
  const Look margin = copy_.MarginLook();
  const PageView& view = copy_.view();
  const int page_right = view.left + kColumns;
  const int page_top = view.top + 1;
  const int page_bottom = view.LastPageRowOnTerminal();
  // Rows above and below the page are filled whole, rows beside it in two strips: with 100
  // columns, 1 to 10 and 91 to 100. Each strip begins with a move, because writing the last column
  // loses the cursor's place.
  for (int row = 1; row <= view.size.rows; ++row) {
    if (row >= page_top && row <= page_bottom) {
      if (view.left > 0) {
        copy_.MoveTo(Position{row, 1}, out);
        copy_.Write(margin, view.left, out);
      }
      if (page_right < view.size.columns) {
        copy_.MoveTo(Position{row, page_right + 1}, out);
        copy_.Write(margin, view.size.columns - page_right, out);
      }
    } else {
      copy_.MoveTo(Position{row, 1}, out);
      copy_.Write(margin, view.size.columns, out);
    }
  }
}

}  // namespace hairylark
