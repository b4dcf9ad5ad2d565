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
  view.top = std::max(0, (view.size.rows - kRows) / 2);
  view.left = std::max(0, (view.size.columns - kColumns) / 2);
  if (view.size.rows >= kRows) {
    view.first_row = 1;
  } else if (view.first_row != 1) {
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
      highest = highest == 0 ? row : highest;
      lowest = row;
    }
  }
  const CursorState& cursor = screen.Cursor();
  int first_row = view.first_row;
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
    if ((cell.attribute & kBlinkBit) != 0 && Cp437Glyph(cell.code) != U' ') {
      blinking.set(index);
    }
  }
  return blinking;
}

Look TerminalRenderer::FixedLook(const std::array<ScreenCell, kCellCount>& cells, int index,
                                 bool blink_on, PenStyle::Glyphs glyphs, RowLooks& row_looks) {
  const PenStyle& style = copy_.style();
  const PageView& view = copy_.view();
  const int row = index / kColumns + 1;
  const int column = index % kColumns + 1;
  if (row_looks.row != row) {
    row_looks.row = row;
    row_looks.looks.fill(std::nullopt);
  }
  const auto look_at = [&](int at) -> std::optional<Look> {
    if (at < 1 || at > kColumns || !view.Visible(row, at)) {
      return std::nullopt;
    }
    std::optional<Look>& look = row_looks.looks[static_cast<std::size_t>(at)];
    if (!look) {
      look = style.LookOf(cells[static_cast<std::size_t>(CellIndex(row, at))], blink_on, glyphs);
    }
    return look;
  };
  Look look = *look_at(column);
  const std::optional<Pen> fixed = FixedPen(look, look_at(column - 1), look_at(column + 1));
  copy_.Fix(index, fixed);
  look.pen = fixed.value_or(look.pen);
  return look;
}

Position TerminalRenderer::CursorTarget(const CursorState& cursor) const {
  const PageView& view = copy_.view();
  const Position position = view.OnTerminal(cursor.row, std::min(cursor.column, kColumns));
  return Position{std::clamp(position.row, 1, view.size.rows),
                  std::min(position.column, view.size.columns)};
}

void TerminalRenderer::Render(const Screen& screen, const std::bitset<kCellCount>& cells,
                              bool blink_on, std::string& out) {
  page_ = screen.Cells();
  rendered_ = true;
  if (!screen.Cursor().visible && cursor_visible_ != false) {
    copy_.Send(kHideCursor, out);
    cursor_visible_ = false;
  }
  if (copy_.margin_border() != screen.Border()) {
    PaintMargin(screen.Border(), out);
  }
  const PageView& view = copy_.view();
  pending_.clear();
  const bool new_phase = EmulatesBlink() && blink_phase_ && *blink_phase_ != blink_on;
  blink_phase_ = blink_on;
  bool keep_first_place = false;
  bool one_pen = true;
  // A cell whose neighbour on the row changed may be fixed to another pen.
  static const std::array<std::bitset<kCellCount>, 2> kNotAtTheRowsEnd = [] {
    std::array<std::bitset<kCellCount>, 2> masks;
    masks[0].set();
    masks[1].set();
    for (int row = 1; row <= kRows; ++row) {
      masks[0].reset(static_cast<std::size_t>(CellIndex(row, 1)));
      masks[1].reset(static_cast<std::size_t>(CellIndex(row, kColumns)));
    }
    return masks;
  }();
  const std::bitset<kCellCount> near_a_change =
      cells | ((cells << 1) & kNotAtTheRowsEnd[0]) | ((cells >> 1) & kNotAtTheRowsEnd[1]);
  RowLooks row_looks;
  for (int index = 0; index < kCellCount; ++index) {
    const auto bit = static_cast<std::size_t>(index);
    if (!all_unknown_ && !near_a_change.test(bit)) {
      continue;
    }
    if (!view.Visible(index / kColumns + 1, index % kColumns + 1) || under_notice_.test(bit)) {
      continue;
    }
    const Look want =
        FixedLook(screen.Cells(), index, blink_on, PenStyle::Glyphs::kAsTheyStand, row_looks);
    if (copy_.Shows(index, want)) {
      continue;
    }
    one_pen =
        one_pen && (pending_.empty() ||
                    LookAlike(pending_.front().look, Look{pending_.front().look.glyph, want.pen}));
    if (pending_.empty()) {
      keep_first_place = new_phase && (screen.Cells()[bit].attribute & kBlinkBit) != 0;
    }
    pending_.push_back(Pending{index, want});
  }
  all_unknown_ = false;
  plan_.KeepFirstCellsPlace(keep_first_place);
  plan_.Draw(pending_, one_pen, out);
}

TerminalRenderer::Kept TerminalRenderer::KeptAt(Position at) const {
  const PageView& view = copy_.view();
  if (at.row < 1 || at.row > view.size.rows || at.column < 1 || at.column > view.size.columns) {
    return Kept{false, false, {}};
  }
  const int row = view.PageRow(at.row);
  const int column = view.PageColumn(at.column);
  const int last_row = view.PageRow(view.LastPageRowOnTerminal());
  if (row >= view.first_row && row <= last_row && column >= 1 && column <= view.ColumnsShown()) {
    const TerminalCopy::Shown& shown = copy_.shown(CellIndex(row, column));
    return Kept{true, shown.known, shown.look};
  }
  return Kept{true, copy_.margin_border().has_value(), copy_.MarginLook()};
}

bool TerminalRenderer::CursorMayWaitAt(Position at) const {
  const auto alone = [this](Position cell_at) {
    const Kept cell = KeptAt(cell_at);
    const Kept left = KeptAt(Position{cell_at.row, cell_at.column - 1});
    const Kept right = KeptAt(Position{cell_at.row, cell_at.column + 1});
    if (!cell.exists) {
      return true;  // the new line at the end
    }
    if (!cell.known || (left.exists && !left.known) || (right.exists && !right.known)) {
      return false;
    }
    return LooksTheSameAlone(cell.look, left.exists ? std::optional<Look>(left.look) : std::nullopt,
                             right.exists ? std::optional<Look>(right.look) : std::nullopt);
  };
  const PageView& view = copy_.view();
  const bool end_scrolls = view.LastPageRowOnTerminal() == view.size.rows;
  return alone(at) && (!end_scrolls || alone(Position{at.row + 1, at.column}));
}

void TerminalRenderer::PlaceCursor(const CursorState& cursor, std::string& out) {
  if (!cursor.visible) {
    const std::optional<Position>& at = copy_.cursor();
    if (at && CursorMayWaitAt(*at)) {
      return;
    }
    // The rows beside the cursor's first, then the page's rows and a column
    // of margin each side where there is one.
    const PageView& view = copy_.view();
    const int first_row = view.top + 1;
    const int last_row = view.LastPageRowOnTerminal();
    std::optional<std::size_t> best_bytes;
    std::optional<Position> best;
    const auto try_rows = [&](int from_row, int to_row) {
      for (int row = std::max(first_row, from_row); row <= std::min(last_row, to_row); ++row) {
        for (int column = std::max(1, view.left);
             column <= std::min(view.size.columns, view.left + kColumns + 1); ++column) {
          const Position target{row, column};
          if (!CursorMayWaitAt(target)) {
            continue;
          }
          // There and back: the next frame mostly goes on where this one ended.
          const std::size_t bytes = CheapestMove(at, target).bytes.size() +
                                    (at ? CheapestMove(target, *at).bytes.size() : 0);
          if (!best_bytes || bytes < *best_bytes) {
            best_bytes = bytes;
            best = target;
          }
        }
      }
    };
    if (at) {
      try_rows(at->row - 1, at->row + 1);
    }
    if (!best) {
      try_rows(first_row, last_row);
    }
    if (best) {
      copy_.MoveTo(*best, out, /*may_rewrite=*/false);
    }
    return;
  }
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
  const int page_row = view.first_row - view.top;
  if (page_row >= 1 && page_row <= kRows) {
    for (int column = 1; column <= kColumns; ++column) {
      const int index = CellIndex(page_row, column);
      copy_.SetShown(index, TerminalCopy::Shown{copy_.shown(index).look, false});
      under_notice_.set(static_cast<std::size_t>(index));
    }
  }
  if (view.top > 0 || view.left > 0) {
    copy_.SetMarginBorder(std::nullopt);
  }
}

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
    RowLooks row_looks;
    for (int index = 0; index < kCellCount; ++index) {
      if (!view.Visible(index / kColumns + 1, index % kColumns + 1)) {
        continue;
      }
      const Look want =
          FixedLook(page_, index, /*blink_on=*/true, PenStyle::Glyphs::kFinal, row_looks);
      if (!copy_.Shows(index, want)) {
        pending_.push_back(Pending{index, want});
      }
    }
    plan_.Draw(pending_, /*one_pen=*/false, out);
  }
  copy_.ResetPen(out);
  if (rendered_) {
    // The shell's prompt comes on the line below the page.
    const int below = view.LastPageRowOnTerminal() + 1;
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
  Invalidate();
}

// The margin in its own pen, so that whether it shares its attributes with
// the page's first and last columns never depends on the pen in use.
void TerminalRenderer::PaintMargin(int border, std::string& out) {
  copy_.SetMarginBorder(border);
  const Look margin = copy_.MarginLook();
  const PageView& view = copy_.view();
  const int page_right = view.left + kColumns;
  const int page_top = view.top + 1;
  const int page_bottom = view.LastPageRowOnTerminal();
  for (int row = 1; row <= view.size.rows; ++row) {
    if (row >= page_top && row <= page_bottom) {
      if (view.left > 0) {
        copy_.MoveTo(Position{row, 1}, out);
        copy_.WriteInItsPen(margin, view.left, out);
      }
      if (page_right < view.size.columns) {
        copy_.MoveTo(Position{row, page_right + 1}, out);
        copy_.WriteInItsPen(margin, view.size.columns - page_right, out);
      }
    } else {
      copy_.MoveTo(Position{row, 1}, out);
      copy_.WriteInItsPen(margin, view.size.columns, out);
    }
  }
}

}  // namespace hairylark
