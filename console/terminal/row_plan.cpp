#include "private/row_plan.h"

#include <algorithm>
#include <array>

#include "private/terminal_copy.h"

namespace hairylark {

namespace {

// Erases from the cursor to the end of the line, and to the end of the
// screen, in the pen's background.
constexpr const char* kEraseToEnd = "\x1b[K";
constexpr const char* kEraseBelow = "\x1b[J";
// The shifts tried for a row, the likeliest first.
constexpr std::size_t kShiftsTried = 3;

// Whether two neighbours may come to share a run of equal attributes in
// one drawing and not in another, and show it.
bool MayShareARun(const Look& a, const Look& b) {
  if (LookAlike(a, b)) {
    return false;  // what one paints into the other lands on the same
  }
  const bool a_blank = ShowsOnlyBackground(a);
  const bool b_blank = ShowsOnlyBackground(b);
  if (a_blank && b_blank) {
    return false;
  }
  if (a_blank || b_blank) {
    return AsShown(a.pen).background == AsShown(b.pen).background;
  }
  return ShowSame(a.pen, b.pen);
}

// What ICH and DCH bring in: blanks in the pen's background; unknown
// under reverse video, where terminals differ.
std::optional<Look> ShiftFill(const std::optional<Pen>& pen) {
  return pen && !pen->reverse ? std::optional<Look>(Look{U' ', ErasedPen(*pen)}) : std::nullopt;
}

}  // namespace

std::optional<Pen> FixedPen(const Look& cell, const std::optional<Look>& left,
                            const std::optional<Look>& right) {
  const bool left_shares = left && MayShareARun(*left, cell);
  const bool right_shares = right && MayShareARun(cell, *right);
  if (!ShowsOnlyBackground(cell)) {
    return left_shares || right_shares ? std::optional<Pen>(cell.pen) : std::nullopt;
  }
  if (left_shares) {
    return left->pen;
  }
  if (right_shares) {
    return right->pen;
  }
  return std::nullopt;
}

struct RowPlan::State {
  TerminalCopy::Snapshot copy;
  bool keep_first_place = false;
};

RowPlan::State RowPlan::Save() const {
  return State{copy_.Save(), keep_first_place_};
}

RowPlan::State RowPlan::SaveRow(int row) const {
  return State{copy_.SaveRow(row), keep_first_place_};
}

void RowPlan::Restore(const State& state) {
  copy_.Restore(state.copy);
  keep_first_place_ = state.keep_first_place;
}

void RowPlan::Draw(const std::vector<Pending>& cells, bool one_pen, std::string& out) {
  pending_ = cells;
  if (pending_.empty()) {
    return;
  }
  if (one_pen) {
    DrawPending(/*by_pen=*/false, out);
    return;
  }
  // Cells of two or more pens: in page order the pen changes back and
  // forth (a checkered picture); drawn a pen at a time the cursor jumps
  // more. Whichever takes fewer bytes goes out.
  const State before = Save();
  std::string in_page_order;
  DrawPending(/*by_pen=*/false, in_page_order);
  const State after_page_order = Save();
  Restore(before);
  std::string by_pen;
  DrawPending(/*by_pen=*/true, by_pen);
  if (in_page_order.size() <= by_pen.size()) {
    Restore(after_page_order);
    out += in_page_order;
  } else {
    out += by_pen;
  }
}

void RowPlan::DrawPending(bool by_pen, std::string& out) {
  if (!by_pen) {
    // Where the page becomes blank from a row down, one erase does it.
    const std::optional<int> erase_from = ErasableRowsFrom();
    std::size_t end = pending_.size();
    if (erase_from) {
      end = 0;
      while (end < pending_.size() && pending_[end].index / kColumns + 1 < *erase_from) {
        ++end;
      }
    }
    const Look blank = pending_.back().look;
    std::size_t first = 0;
    while (first < end) {
      const int row = pending_[first].index / kColumns;
      std::size_t last = first;
      while (last < pending_.size() && pending_[last].index / kColumns == row) {
        ++last;
      }
      DrawRow(first, std::min(last, end), out);
      first = last;
    }
    if (erase_from) {
      EraseBelow(*erase_from, blank, out);
    }
    return;
  }
  // The first cell not drawn yet, then only the later ones that the pen it
  // leaves draws as they stand; and again.
  drawn_.assign(pending_.size(), false);
  std::vector<Pending> order;
  std::optional<Pen> pen = copy_.pen();
  std::size_t first = 0;
  while (first < pending_.size()) {
    for (std::size_t next = first; next < pending_.size(); ++next) {
      const std::optional<Pen>& fixed = copy_.fixed(pending_[next].index);
      const Pen wanted = fixed ? *fixed : PenOver(pending_[next].look, pen);
      if (drawn_[next] || (next != first && !ShowSame(wanted, *pen))) {
        continue;
      }
      order.push_back(pending_[next]);
      pen = wanted;
      drawn_[next] = true;
    }
    while (first < pending_.size() && drawn_[first]) {
      ++first;
    }
  }
  DrawCells(order, out);
}

void RowPlan::DrawRow(std::size_t first, std::size_t last, std::string& out) {
  const std::vector<Pending> cells(pending_.begin() + static_cast<std::ptrdiff_t>(first),
                                   pending_.begin() + static_cast<std::ptrdiff_t>(last));
  const int row = cells.front().index / kColumns + 1;
  const std::vector<Shift> shifts = ShiftsFor(row, first, last);
  const std::optional<Erase> erase = ErasableEnd(row, first, last);
  if (shifts.empty() && !erase) {
    DrawCells(cells, out);
    return;
  }
  // Written as they are, shifted each way found, or with the row's end
  // erased: the fewest bytes win.
  const State before = SaveRow(row);
  std::string best;
  DrawCells(cells, best);
  State best_state = SaveRow(row);
  const auto keep_if_shorter = [&](std::string bytes) {
    if (bytes.size() < best.size()) {
      best = std::move(bytes);
      best_state = SaveRow(row);
    }
  };
  for (const Shift& shift : shifts) {
    Restore(before);
    std::string bytes;
    std::vector<Pending> left_over;
    ApplyShift(row, shift, first, last, left_over, bytes);
    DrawCells(left_over, bytes);
    keep_if_shorter(std::move(bytes));
  }
  if (erase) {
    Restore(before);
    std::string bytes;
    std::vector<Pending> ahead;
    for (const Pending& cell : cells) {
      if (cell.index % kColumns + 1 < erase->from) {
        ahead.push_back(cell);
      }
    }
    DrawCells(ahead, bytes);
    EraseToEnd(row, *erase, cells.back().look, bytes);
    // A blank fixed to its neighbour's pen where the row's end goes blank
    // is erased even for a byte more: terminals that keep written blanks
    // apart from erased ones (tmux) then hold the row alike however it came
    // to be drawn.
    if (copy_.fixed(CellIndex(row, erase->from)) && bytes.size() <= best.size() + 1) {
      best = std::move(bytes);
      best_state = SaveRow(row);
    } else {
      keep_if_shorter(std::move(bytes));
    }
  }
  Restore(best_state);
  out += best;
}

void RowPlan::DrawCells(const std::vector<Pending>& cells, std::string& out) {
  const PageView& view = copy_.view();
  for (const Pending& cell : cells) {
    const Position target = view.OnTerminal(cell.index / kColumns + 1, cell.index % kColumns + 1);
    if (!copy_.ComeBack(cell.index, target, cell.look, out)) {
      copy_.MoveTo(target, out);
    }
    if (keep_first_place_) {
      copy_.SetPenFor(cell.index, cell.look, out);
      copy_.KeepPlaceAndPen(target, out);
      keep_first_place_ = false;
    }
    copy_.WriteCell(cell.index, cell.look, out);
  }
}

std::optional<int> RowPlan::ErasableRowsFrom() const {
  if (pending_.empty() || !ShowsOnlyBackground(pending_.back().look)) {
    return std::nullopt;
  }
  const PageView& view = copy_.view();
  const Look& blank = pending_.back().look;
  if (view.HasMargin() && !LookAlike(copy_.MarginLook(), blank)) {
    return std::nullopt;
  }
  const int columns = view.ColumnsShown();
  const int last_row = view.PageRow(view.LastPageRowOnTerminal());
  std::size_t at = pending_.size();
  int from = last_row + 1;
  for (int row = last_row; row >= view.first_row; --row) {
    std::size_t at_row = at;
    bool blank_row = true;
    for (int column = columns; column >= 1 && blank_row; --column) {
      const int index = CellIndex(row, column);
      const bool pending = at_row > 0 && pending_[at_row - 1].index == index;
      const TerminalCopy::Shown& shown = copy_.shown(index);
      blank_row = !copy_.fixed(index) && (pending ? LookAlike(pending_[at_row - 1].look, blank)
                                                  : shown.known && LookAlike(shown.look, blank));
      at_row -= pending ? 1 : 0;
    }
    if (!blank_row) {
      break;
    }
    at = at_row;
    from = row;
  }
  // Two rows or more, with cells to draw among them.
  const bool worth_it = from < last_row && at < pending_.size();
  return worth_it ? std::optional<int>(from) : std::nullopt;
}

void RowPlan::EraseBelow(int from_row, const Look& blank, std::string& out) {
  const PageView& view = copy_.view();
  copy_.MoveTo(view.OnTerminal(from_row, 1 - view.left), out);
  // A margin keeps its own pen.
  copy_.SetPen(view.HasMargin() ? copy_.MarginLook().pen : AsShown(copy_.PenFor(blank)), out,
               /*may_swap=*/false);
  copy_.Send(kEraseBelow, out);
  for (int index = CellIndex(from_row, 1); index < kCellCount; ++index) {
    if (view.Visible(index / kColumns + 1, index % kColumns + 1)) {
      copy_.Wrote(index, Look{U' ', ErasedPen(*copy_.pen())});
    }
  }
}

std::optional<RowPlan::Erase> RowPlan::ErasableEnd(int row, std::size_t first,
                                                   std::size_t last) const {
  const PageView& view = copy_.view();
  const int columns = view.ColumnsShown();
  const Look& blank = pending_[last - 1].look;
  if (!ShowsOnlyBackground(blank)) {
    return std::nullopt;
  }
  // The terminal's end of the line is the page's, or a margin erased to
  // what it shows, in its own pen.
  const bool margin = !view.ReachesTheRightEdge();
  if (margin && !LookAlike(copy_.MarginLook(), blank)) {
    return std::nullopt;
  }
  Erase erase{columns + 1, margin ? std::optional<Pen>(copy_.MarginLook().pen) : std::nullopt};
  std::size_t at = last;
  for (int column = columns; column >= 1; --column) {
    const int index = CellIndex(row, column);
    const bool pending = at > first && pending_[at - 1].index == index;
    const TerminalCopy::Shown& shown = copy_.shown(index);
    const bool blank_already = shown.known && LookAlike(shown.look, blank);
    if (pending ? !LookAlike(pending_[at - 1].look, blank) : !blank_already) {
      break;
    }
    // The cells fixed to a pen are erased in it, all in the same one, and
    // an erase leaves no attributes.
    const std::optional<Pen>& fixed = copy_.fixed(index);
    if (fixed && (*fixed != ErasedPen(*fixed) || (erase.pen && *fixed != *erase.pen))) {
      break;
    }
    erase.pen = fixed ? fixed : erase.pen;
    at -= pending ? 1 : 0;
    erase.from = column;
  }
  const bool covers_a_pending_cell = at < last;
  return covers_a_pending_cell ? std::optional<Erase>(erase) : std::nullopt;
}

void RowPlan::EraseToEnd(int row, const Erase& erase, const Look& blank, std::string& out) {
  const PageView& view = copy_.view();
  copy_.MoveTo(view.OnTerminal(row, erase.from), out);
  // Terminals differ on the colour they erase in under reverse video.
  copy_.SetPen(erase.pen ? *erase.pen : AsShown(copy_.PenFor(blank)), out, /*may_swap=*/false);
  copy_.Send(kEraseToEnd, out);
  for (int column = erase.from; column <= view.ColumnsShown(); ++column) {
    copy_.Wrote(CellIndex(row, column), Look{U' ', ErasedPen(*copy_.pen())});
  }
}

std::vector<RowPlan::Shift> RowPlan::ShiftsFor(int row, std::size_t first, std::size_t last) const {
  std::vector<Shift> shifts;
  const PageView& view = copy_.view();
  const int columns = view.ColumnsShown();
  if (columns < 2) {
    return shifts;
  }
  std::array<Look, kColumns + 1> shown{};
  std::array<Look, kColumns + 1> want{};
  for (int column = 1; column <= columns; ++column) {
    const TerminalCopy::Shown& cell = copy_.shown(CellIndex(row, column));
    if (!cell.known) {
      return shifts;
    }
    shown[static_cast<std::size_t>(column)] = cell.look;
    want[static_cast<std::size_t>(column)] = cell.look;
  }
  std::vector<int> changed;
  for (std::size_t at = first; at < last; ++at) {
    const int column = pending_[at].index % kColumns + 1;
    want[static_cast<std::size_t>(column)] = pending_[at].look;
    changed.push_back(column);
  }
  const int span_first = changed.front();
  const int span_last = changed.back();
  const bool reaches_edge = view.ReachesTheRightEdge();
  const std::optional<Look> fill = ShiftFill(copy_.pen());

  struct Candidate {
    Shift shift;
    std::size_t explained = 0;
  };
  std::vector<Candidate> candidates;
  const int most = std::min(kMostShiftColumns, span_last - span_first + 1);
  for (int distance = 1; distance <= most; ++distance) {
    for (const int direction : {-1, 1}) {
      const int by = direction * distance;
      std::size_t explained = 0;
      for (const int column : changed) {
        const int from = column - by;
        if (from >= 1 && from <= columns &&
            LookAlike(shown[static_cast<std::size_t>(from)],
                      want[static_cast<std::size_t>(column)])) {
          ++explained;
        }
      }
      if (explained == 0 || 2 * explained < changed.size()) {
        continue;
      }
      Shift shift{by, span_first, span_last, false};
      // Where nothing after the span changes under the shift, one sequence
      // moves the rest of the row along.
      bool rest_stays = reaches_edge;
      for (int column = span_last + 1; rest_stays && column <= columns; ++column) {
        const int from = column - by;
        const std::optional<Look> comes =
            from <= columns ? std::optional<Look>(shown[static_cast<std::size_t>(from)]) : fill;
        rest_stays = comes && LookAlike(*comes, shown[static_cast<std::size_t>(column)]);
      }
      if (rest_stays) {
        shift.last = columns;
        shift.to_edge = true;
      }
      candidates.push_back(Candidate{shift, explained});
    }
  }
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const Candidate& a, const Candidate& b) { return a.explained > b.explained; });
  for (std::size_t at = 0; at < candidates.size() && at < kShiftsTried; ++at) {
    shifts.push_back(candidates[at].shift);
  }
  return shifts;
}

void RowPlan::ApplyShift(int row, const Shift& shift, std::size_t first, std::size_t last,
                         std::vector<Pending>& left_over, std::string& out) {
  const int distance = std::abs(shift.columns);
  const auto at = [&](int column) { return copy_.view().OnTerminal(row, column); };
  const auto send = [&](char final_byte) {
    std::string sequence;
    AppendCounted(sequence, distance, final_byte);
    copy_.Send(sequence, out);
  };
  if (shift.columns < 0) {
    copy_.MoveTo(at(shift.first), out);
    send('P');
    if (!shift.to_edge) {
      // The rest of the row back where it was; the blanks come in here.
      copy_.MoveTo(at(shift.last - distance + 1), out, /*may_rewrite=*/false);
      send('@');
    }
  } else {
    if (!shift.to_edge) {
      copy_.MoveTo(at(shift.last - distance + 1), out);
      send('P');
    }
    copy_.MoveTo(at(shift.first), out, /*may_rewrite=*/shift.to_edge);
    send('@');
  }

  // What the terminal shows now.
  const std::optional<Look> fill = ShiftFill(copy_.pen());
  std::array<TerminalCopy::Shown, kColumns + 1> before{};
  for (int column = shift.first; column <= shift.last; ++column) {
    before[static_cast<std::size_t>(column)] = copy_.shown(CellIndex(row, column));
  }
  for (int column = shift.first; column <= shift.last; ++column) {
    const int from = column - shift.columns;
    if (from >= shift.first && from <= shift.last) {
      copy_.SetShown(CellIndex(row, column), before[static_cast<std::size_t>(from)]);
    } else {
      copy_.SetShown(CellIndex(row, column),
                     fill ? TerminalCopy::Shown{*fill, true} : TerminalCopy::Shown{});
    }
  }

  // The cells that still differ from the page: written as usual.
  std::size_t next_pending = first;
  for (int column = shift.first; column <= shift.last; ++column) {
    const int index = CellIndex(row, column);
    Look want = before[static_cast<std::size_t>(column)].look;
    if (next_pending < last && pending_[next_pending].index == index) {
      want = pending_[next_pending].look;
      ++next_pending;
    }
    if (!copy_.Shows(index, want)) {
      left_over.push_back(Pending{index, want});
    }
  }
}

}  // namespace hairylark
