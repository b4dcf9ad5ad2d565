/*
 * Keeps a model of what the terminal holds (cell looks, pen, cursor, last character sent, saved
 * place and pen) and uses it to make moves, pen changes and text short. The methods that append
 * bytes to the caller's string change the model in the same step, so the bytes must reach the
 * terminal in the order they were appended. An empty optional means the state is unknown, and then
 * nothing is left out on its account. Write needs a known cursor, so a move comes first.
 */
#include "private/terminal_copy.h"

#include <algorithm>

#include "hairylark/cp437.h"
#include "private/row_plan.h"

namespace hairylark {

namespace {

constexpr const char* kResetPen = "\x1b[0m";
// DECSC and DECRC: the terminal keeps the cursor's place and the pen, and
// gives them back.
constexpr const char* kSaveCursor =
    "\x1b"
    "7";
constexpr const char* kRestoreCursor =
    "\x1b"
    "8";

}  // namespace

// A short terminal shows the page from first_row on. With 10 rows, top 0 and first_row 16, page
// row 25 falls on terminal row 10 and shows; row 15 does not.
bool PageView::Visible(int row, int column) const {
  return row >= first_row && top + row - first_row + 1 <= size.rows &&
         left + column <= size.columns;
}

Position PageView::OnTerminal(int row, int column) const {
  return Position{top + row - first_row + 1, left + column};
}

// The page's last row, cut at the terminal's edge: with 30 rows, top 2 and first_row 1 it is
// min(30, 27) = 27.
int PageView::LastPageRowOnTerminal() const {
  return std::min(size.rows, top + kRows - first_row + 1);
}

int PageView::ColumnsShown() const {
  return std::min(kColumns, size.columns - left);
}

bool PageView::HasMargin() const {
  return top + kRows - first_row + 1 < size.rows || left > 0 || left + kColumns < size.columns;
}

void TerminalCopy::Forget() {
  for (Shown& shown : shown_) {
    shown.known = false;
  }
  pen_.reset();
  cursor_.reset();
  margin_border_.reset();
  run_last_.reset();
  saved_.reset();
}

void TerminalCopy::Wrote(int index, const Look& look) {
  const auto bit = static_cast<std::size_t>(index);
  shown_[bit] = Shown{look, true};
  written_.set(bit);
}

void TerminalCopy::Send(std::string_view sequence, std::string& out) {
  out += sequence;
  run_last_.reset();
}

// The text's width is not worked out here, so the cursor's place is unknown afterwards.
void TerminalCopy::SendText(std::string_view text, std::string& out) {
  out += text;
  run_last_.reset();
  cursor_.reset();
}

void TerminalCopy::ResetPen(std::string& out) {
  out += kResetPen;
  pen_ = Pen{};
  run_last_.reset();
}

Move TerminalCopy::CheapestMoveTo(Position target, bool may_rewrite) const {
  std::optional<std::string> rewrite;
  if (may_rewrite && cursor_ && cursor_->row == target.row && target.column > cursor_->column) {
    rewrite = RewriteGap(target);
  }
  return CheapestMove(cursor_, target, std::move(rewrite));
}

void TerminalCopy::MoveTo(Position target, std::string& out, bool may_rewrite) {
  if (cursor_ == target) {
    return;
  }
  const Move move = CheapestMoveTo(target, may_rewrite);
  out += move.bytes;
  if (move.rewrites) {
    // The cells of the gap went out as text: the run goes on after them.
    for (int column = cursor_->column; column < target.column; ++column) {
      // cursor_ still marks the start of the gap and moves only after the loop. The written mark
      // keeps RewriteGap from sending these cells a second time.
      const auto index =
          static_cast<std::size_t>(CellIndex(view_.PageRow(target.row), view_.PageColumn(column)));
      written_.set(index);
      run_last_ = shown_[index].look;
    }
  } else {
    run_last_.reset();
  }
  cursor_ = target;
}

// On false nothing was sent, and the caller still has to move and set the pen itself.
bool TerminalCopy::ComeBack(Position target, const Look& look, std::string& out) {
  if (!saved_ || saved_->position != target || !LookAlike(Look{look.glyph, saved_->pen}, look)) {
    return false;
  }
  std::size_t usual = 0;
  if (cursor_ != target) {
    usual += CheapestMoveTo(target, /*may_rewrite=*/true).bytes.size();
  }
  if (!pen_ || !ShowSame(*pen_, PenFor(look))) {
    usual += style_.SgrTo(pen_, PenFor(look)).size();
  }
  // The restore takes two bytes, so it is used only when move and pen change together would take
  // three or more.
  if (usual <= std::string_view(kRestoreCursor).size()) {
    return false;
  }
  out += kRestoreCursor;
  cursor_ = saved_->position;
  pen_ = saved_->pen;
  run_last_.reset();
  return true;
}

void TerminalCopy::KeepPlaceAndPen(Position place, std::string& out) {
  // Needs a known pen, and the cursor really at place, since the terminal saves where it stands.
  // There is one saved place: a new one replaces the old.
  if (!saved_ || saved_->position != place || saved_->pen != *pen_) {
    out += kSaveCursor;
    saved_ = Saved{place, *pen_};
    run_last_.reset();
  }
}

std::optional<std::string> TerminalCopy::RewriteGap(Position target) const {
  const int gap = target.column - cursor_->column;
  if (!pen_ || gap > kLongestGapToRewrite) {
    return std::nullopt;
  }
  std::string bytes;
  std::optional<Look> before = run_last_;
  for (int column = cursor_->column; column < target.column; ++column) {
    const int page_row = view_.PageRow(target.row);
    const int page_column = view_.PageColumn(column);
    // The margin has no entry in shown_, so a gap that reaches into it cannot be sent again from
    // the model.
    if (page_row < view_.first_row || page_row > kRows || page_column < 1 ||
        page_column > kColumns) {
      return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(CellIndex(page_row, page_column));
    const Shown& shown = shown_[index];
    // The gap goes out in the pen in use, so each cell must be known and look the same in that
    // pen.
    if (!shown.known || written_.test(index) ||
        !LookAlike(shown.look, Look{shown.look.glyph, *pen_})) {
      return std::nullopt;
    }
    if (before && EndsRunBetween(*before, shown.look)) {
      bytes.push_back(kRunBreak);
    }
    AppendUtf8(bytes, shown.look.glyph);
    before = shown.look;
  }
  return bytes;
}

void TerminalCopy::SetPen(const Pen& pen, std::string& out, bool may_swap) {
  std::optional<PenChange> change = style_.ChangeTo(pen_, pen, may_swap);
  if (!change) {
    return;
  }
  out += change->sgr;
  pen_ = change->pen;
  run_last_.reset();
}

void TerminalCopy::Write(const Look& look, int count, std::string& out) {
  SetPen(PenFor(look), out, /*may_swap=*/MaySwap(look));
  // SetPen may have chosen a swapped pen that shows the same, so the run is recorded with pen_ and
  // not with the pen asked for.
  const Look drawn{look.glyph, *pen_};
  for (int written = 0; written < count; ++written) {
    if (run_last_ && EndsRunBetween(*run_last_, drawn)) {
      out.push_back(kRunBreak);
    }
    AppendUtf8(out, look.glyph);
    run_last_ = drawn;
  }
  // Ten characters from column 71 end at 80: on 80 columns the cursor is then unknown, on 100 it
  // stands at 81. The cells' looks are not recorded here; that is left to Wrote.
  const int last_column = cursor_->column + count - 1;
  if (last_column >= view_.size.columns) {
    cursor_.reset();  // terminals differ on where the cursor waits after the last column
    run_last_.reset();
  } else {
    cursor_->column = last_column + 1;
  }
}

// Together with Restore, lets a way of drawing be tried and taken back. Only the cells from first
// on, count of them, are kept, so the trial must not touch others, and bytes already appended are
// the caller's to remove.
TerminalCopy::Snapshot TerminalCopy::Save(int first, int count) const {
  Snapshot snapshot{first, {}, {}, pen_, cursor_, run_last_, saved_};
  for (int index = first; index < first + count; ++index) {
    snapshot.shown.push_back(shown_[static_cast<std::size_t>(index)]);
    snapshot.written.push_back(written_.test(static_cast<std::size_t>(index)));
  }
  return snapshot;
}

void TerminalCopy::Restore(const Snapshot& snapshot) {
  for (std::size_t at = 0; at < snapshot.shown.size(); ++at) {
    const auto index = static_cast<std::size_t>(snapshot.first) + at;
    shown_[index] = snapshot.shown[at];
    written_[index] = snapshot.written[at];
  }
  pen_ = snapshot.pen;
  cursor_ = snapshot.cursor;
  run_last_ = snapshot.run_last;
  saved_ = snapshot.saved;
}

}  // namespace hairylark
