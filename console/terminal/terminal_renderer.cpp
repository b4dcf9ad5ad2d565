#include "private/terminal_renderer.h"

#include <algorithm>

#include "hairylark/cp437.h"
#include "hairylark/palette.h"

namespace hairylark {

namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kLastColour = 15;

// ANSI numbers its eight colours red before blue: the ANSI colour of the
// same name as PC colours 0-7 (and, bright, 8-15).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The 256-colour palette past its first sixteen entries (which terminals
// let users change): a 6 x 6 x 6 cube and 24 greys.
constexpr Rgb Palette256(int index) {
  constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  const int cube = index - 16;
  return Rgb{kCubeLevels[cube / 36], kCubeLevels[(cube / 6) % 6], kCubeLevels[cube % 6]};
}

constexpr int Nearest256(Rgb colour) {
  int best = 16;
  int best_distance = 3 * 256 * 256;
  for (int index = 16; index < 256; ++index) {
    const Rgb entry = Palette256(index);
    const int red = entry.red - colour.red;
    const int green = entry.green - colour.green;
    const int blue = entry.blue - colour.blue;
    const int distance = red * red + green * green + blue * blue;
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

constexpr std::array<int, 16> BuildNearest256() {
  std::array<int, 16> nearest{};
  for (std::size_t colour = 0; colour < nearest.size(); ++colour) {
    nearest[colour] = Nearest256(kPcPalette[colour]);
  }
  return nearest;
}

constexpr std::array<int, 16> kNearest256 = BuildNearest256();

constexpr std::array<bool, 16> BuildExactIn256() {
  std::array<bool, 16> exact{};
  for (std::size_t colour = 0; colour < exact.size(); ++colour) {
    const Rgb entry = Palette256(kNearest256[colour]);
    const Rgb pc = kPcPalette[colour];
    exact[colour] = entry.red == pc.red && entry.green == pc.green && entry.blue == pc.blue;
  }
  return exact;
}

// The PC colours that the 256 colours past the first sixteen hold exactly.
constexpr std::array<bool, 16> kExactIn256 = BuildExactIn256();

// Perceived lightness, for drawing without colours.
constexpr int Lightness(int colour) {
  const Rgb rgb = kPcPalette[static_cast<std::size_t>(colour)];
  return 299 * rgb.red + 587 * rgb.green + 114 * rgb.blue;
}

void AppendNumber(std::string& out, int number) {
  out += std::to_string(number);
}

void AppendParam(std::string& params, std::string_view param) {
  if (!params.empty()) {
    params.push_back(';');
  }
  params += param;
}

// A cursor move of `count` cells with the final byte, as short as it goes.
void AppendRelative(std::string& out, int count, char final_byte) {
  out += "\x1b[";
  if (count != 1) {
    AppendNumber(out, count);
  }
  out.push_back(final_byte);
}

std::string AbsoluteMove(int row, int column) {
  std::string move = "\x1b[";
  if (row != 1 || column != 1) {
    AppendNumber(move, row);
    if (column != 1) {
      move.push_back(';');
      AppendNumber(move, column);
    }
  }
  move.push_back('H');
  return move;
}

using Pen = TerminalRenderer::Pen;
using Look = TerminalRenderer::Look;

// A pen of two PC colours in reverse video shows the same as the pen with
// its colours swapped, and is sometimes the shorter one to send. Not in
// bold, which brightens only the foreground in eight colours, nor with the
// terminal's own blink, which blinks the glyph.
constexpr bool Swappable(const Pen& pen) {
  return pen.foreground >= 0 && pen.background >= 0 && !pen.bold && !pen.blink;
}
constexpr Pen Swapped(const Pen& pen) {
  return Pen{pen.background, pen.foreground, false, !pen.reverse, false};
}
// The pen as it shows: reverse video undone where it can be.
constexpr Pen AsShown(const Pen& pen) {
  return pen.reverse && Swappable(pen) ? Swapped(pen) : pen;
}
constexpr bool ShowSame(const Pen& a, const Pen& b) {
  return AsShown(a) == AsShown(b);
}

// A blank shows only its background, unless it is reversed: then the
// foreground fills it, and bold and blink may show too.
constexpr bool ShowsOnlyBackground(const Look& look) {
  return look.glyph == U' ' && !AsShown(look.pen).reverse;
}

constexpr bool LookAlike(const Look& a, const Look& b) {
  if (ShowsOnlyBackground(a) && ShowsOnlyBackground(b)) {
    return AsShown(a.pen).background == AsShown(b.pen).background;
  }
  return a.glyph == b.glyph && ShowSame(a.pen, b.pen);
}

// Lines, blocks, shades and the other pictures drawn to the sides of their
// cell, which many fonts draw a little past them.
constexpr bool ReachesTheSides(char32_t glyph) {
  return glyph >= U'\u2500' && glyph <= U'\u26FF';
}

// The blocks whose ink spans the width of the cell: what one paints into a
// neighbour just like it lands on the neighbour's own ink.
constexpr bool SpansTheWidth(char32_t glyph) {
  return glyph == U'\u2588' || glyph == U'\u2580' || glyph == U'\u2584';  // █ ▀ ▄
}

// Reverse video only for what shows a colour and no shape: blanks and
// blocks; text keeps its colours as they are.
constexpr bool MaySwap(const Look& look) {
  return ShowsOnlyBackground(look) || SpansTheWidth(look.glyph);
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

// The pen that draws the look over the pen in use: its own, or for a
// plain blank the pen in use with the blank's background, or the pen in
// use reversed where its foreground is that colour.
Pen PenOver(const Look& look, const std::optional<Pen>& in_use) {
  if (!in_use || !ShowsOnlyBackground(look) || AsShown(*in_use).reverse) {
    return look.pen;
  }
  const std::int8_t background = AsShown(look.pen).background;
  if (Swappable(*in_use) && AsShown(*in_use).foreground == background) {
    Pen reversed = *in_use;
    reversed.reverse = !reversed.reverse;
    return reversed;
  }
  Pen pen = *in_use;  // keep what does not show
  (pen.reverse ? pen.foreground : pen.background) = background;
  return pen;
}

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kResetPen = "\x1b[0m";
// Ends a text run; terminals ignore it.
constexpr char kRunBreak = '\0';
// The one-byte moves: VT down a row in the same column, as LF is on a
// terminal but which the tty does not turn into CR LF on its way; BS back
// a column. And RI, up a row. Up to three of the one-byte ones are
// shorter than CSI 4 B or CSI 4 D.
constexpr char kLineDown = '\v';
constexpr char kColumnBack = '\b';
constexpr const char* kLineUp = "\x1bM";
constexpr int kFewestRowsByCsi = 4;
// Erases from the cursor to the end of the line, and to the end of the
// screen, in the pen's background.
constexpr const char* kEraseToEnd = "\x1b[K";
constexpr const char* kEraseBelow = "\x1b[J";
// DECSC and DECRC: the terminal keeps the cursor's place and the pen, and
// gives them back.
constexpr const char* kSaveCursor =
    "\x1b"
    "7";
constexpr const char* kRestoreCursor =
    "\x1b"
    "8";
constexpr int kLongestGapToRewrite = 4;
// The shifts tried for a row, the likeliest first.
constexpr std::size_t kShiftsTried = 3;

}  // namespace

TerminalRenderer::TerminalRenderer(const Settings& settings, TerminalSize size)
    : colour_(settings.colour),
      blink_(settings.blink),
      no_colour_(settings.no_colour),
      ascii_(settings.charset == Charset::kAscii) {
  Resize(size);
}

void TerminalRenderer::Resize(TerminalSize size) {
  size_.rows = std::clamp(size.rows, 1, kMostTerminalRows);
  size_.columns = std::clamp(size.columns, 1, kMostTerminalColumns);
  top_ = std::max(0, (size_.rows - kRows) / 2);
  left_ = std::max(0, (size_.columns - kColumns) / 2);
  if (size_.rows >= kRows) {
    first_row_ = 1;
  } else if (first_row_ != 1) {
    first_row_ = kRows - size_.rows + 1;  // the bottom rows, as before
  }
  Invalidate();
}

void TerminalRenderer::Invalidate() {
  for (Shown& shown : shown_) {
    shown.known = false;
  }
  pen_.reset();
  cursor_.reset();
  cursor_visible_.reset();
  margin_border_.reset();
  run_last_.reset();
  saved_.reset();
  under_notice_.reset();
  all_unknown_ = true;
}

void TerminalRenderer::UseColours(ColourMode colour) {
  if (colour != colour_) {
    colour_ = colour;
    Invalidate();
  }
}

void TerminalRenderer::NewWrite() {
  written_.reset();
}

void TerminalRenderer::FollowOutput(const Screen& screen, const std::bitset<kCellCount>& changed) {
  if (size_.rows >= kRows) {
    return;
  }
  const int rows_shown = size_.rows;
  const int bottom_view = kRows - rows_shown + 1;
  int highest = 0;
  int lowest = 0;
  for (int index = 0; index < kCellCount; ++index) {
    const auto bit = static_cast<std::size_t>(index);
    // Only what shows: a blank that changes its foreground changes nothing.
    if (changed.test(bit) &&
        !LookAlike(LookOf(page_[bit], true), LookOf(screen.Cells()[bit], true))) {
      const int row = index / kColumns + 1;
      highest = highest == 0 ? row : highest;
      lowest = row;
    }
  }
  const CursorState& cursor = screen.Cursor();
  int first_row = first_row_;
  if (lowest > rows_shown || (cursor.visible && cursor.row > rows_shown)) {
    first_row = bottom_view;
  } else if (highest != 0 && highest < bottom_view) {
    first_row = 1;
  }
  if (first_row != first_row_) {
    first_row_ = first_row;
    Invalidate();
  }
}

TerminalRenderer::Look TerminalRenderer::LookOf(const ScreenCell& cell, bool blink_on,
                                                Glyphs glyphs) const {
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  Look look{ascii_ ? static_cast<char32_t>(Cp437Ascii(cell.code)) : Cp437Glyph(cell.code), Pen{}};
  if ((cell.attribute & kBlinkBit) != 0 && glyphs == Glyphs::kAsTheyStand) {
    if (blink_ == BlinkMode::kTerminal) {
      look.pen.blink = true;
    } else if (blink_ == BlinkMode::kEmulate && !blink_on) {
      look.glyph = U' ';
    }
  }
  if (no_colour_) {
    // Two tones and bold, as on a monochrome screen: the lighter of the two
    // colours is drawn in the terminal's foreground.
    if (foreground == background) {
      look.glyph = U' ';
    }
    look.pen.reverse = Lightness(background) > Lightness(foreground);
    look.pen.bold = !look.pen.reverse && foreground >= 8;
  } else {
    look.pen.foreground = static_cast<std::int8_t>(foreground);
    look.pen.background = static_cast<std::int8_t>(background);
    // Eight colours: the bright ones in bold, which such terminals show bright.
    look.pen.bold = colour_ == ColourMode::k8 && foreground >= 8;
  }
  return look;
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

bool TerminalRenderer::Visible(int row, int column) const {
  return row >= first_row_ && top_ + row - first_row_ + 1 <= size_.rows &&
         left_ + column <= size_.columns;
}

TerminalRenderer::Position TerminalRenderer::OnTerminal(int row, int column) const {
  return Position{top_ + row - first_row_ + 1, left_ + column};
}

TerminalRenderer::Position TerminalRenderer::CursorTarget(const CursorState& cursor) const {
  const Position position = OnTerminal(cursor.row, std::min(cursor.column, kColumns));
  return Position{std::clamp(position.row, 1, size_.rows),
                  std::min(position.column, size_.columns)};
}

int TerminalRenderer::LastPageRowOnTerminal() const {
  return std::min(size_.rows, top_ + kRows - first_row_ + 1);
}

void TerminalRenderer::Render(const Screen& screen, const std::bitset<kCellCount>& cells,
                              bool blink_on, std::string& out) {
  page_ = screen.Cells();
  rendered_ = true;
  if (!screen.Cursor().visible && cursor_visible_ != false) {
    out += kHideCursor;
    cursor_visible_ = false;
    run_last_.reset();
  }
  if (margin_border_ != screen.Border()) {
    PaintMargin(screen.Border(), out);
  }
  pending_.clear();
  pending_cells_.reset();
  const bool new_phase = EmulatesBlink() && blink_phase_ && *blink_phase_ != blink_on;
  blink_phase_ = blink_on;
  save_at_first_cell_ = false;
  bool one_pen = true;
  for (int index = 0; index < kCellCount; ++index) {
    const auto bit = static_cast<std::size_t>(index);
    if (!all_unknown_ && !cells.test(bit)) {
      continue;
    }
    if (!Visible(index / kColumns + 1, index % kColumns + 1) || under_notice_.test(bit)) {
      continue;
    }
    const Look want = LookOf(screen.Cells()[bit], blink_on);
    const Shown& shown = shown_[bit];
    if (shown.known && LookAlike(shown.look, want)) {
      continue;
    }
    one_pen =
        one_pen && (pending_.empty() ||
                    LookAlike(pending_.front().look, Look{pending_.front().look.glyph, want.pen}));
    if (pending_.empty()) {
      save_at_first_cell_ = new_phase && (screen.Cells()[bit].attribute & kBlinkBit) != 0;
    }
    pending_.push_back(Pending{index, want});
    pending_cells_.set(bit);
  }
  all_unknown_ = false;
  DrawPendingTheShorterWay(one_pen, out);
}

void TerminalRenderer::DrawPendingTheShorterWay(bool one_pen, std::string& out) {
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
  const DrawState before = SaveState();
  std::string in_page_order;
  DrawPending(/*by_pen=*/false, in_page_order);
  const DrawState after_page_order = SaveState();
  RestoreState(before);
  std::string by_pen;
  DrawPending(/*by_pen=*/true, by_pen);
  if (in_page_order.size() <= by_pen.size()) {
    RestoreState(after_page_order);
    out += in_page_order;
  } else {
    out += by_pen;
  }
}

TerminalRenderer::DrawState TerminalRenderer::SaveState(int first, int count) const {
  DrawState state{first, {}, {}, pen_, cursor_, run_last_, saved_, save_at_first_cell_};
  for (int index = first; index < first + count; ++index) {
    state.shown.push_back(shown_[static_cast<std::size_t>(index)]);
    state.written.push_back(written_.test(static_cast<std::size_t>(index)));
  }
  return state;
}

void TerminalRenderer::RestoreState(const DrawState& state) {
  for (std::size_t at = 0; at < state.shown.size(); ++at) {
    const auto index = static_cast<std::size_t>(state.first) + at;
    shown_[index] = state.shown[at];
    written_[index] = state.written[at];
  }
  pen_ = state.pen;
  cursor_ = state.cursor;
  run_last_ = state.run_last;
  saved_ = state.saved;
  save_at_first_cell_ = state.save_at_first_cell;
}

void TerminalRenderer::PlaceCursor(const CursorState& cursor, std::string& out) {
  if (!cursor.visible) {
    return;
  }
  MoveTo(CursorTarget(cursor), out);
  if (cursor_visible_ != true) {
    out += kShowCursor;
    cursor_visible_ = true;
    run_last_.reset();
  }
}

void TerminalRenderer::DrawNotice(std::string_view text, std::string& out) {
  MoveTo(Position{1, 1}, out);
  SetPen(Pen{-1, -1, false, /*reverse=*/true, false}, out);
  const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(size_.columns));
  out.append(text.substr(0, fits));
  run_last_.reset();
  cursor_.reset();
  const int page_row = first_row_ - top_;
  if (page_row >= 1 && page_row <= kRows) {
    for (int column = 1; column <= kColumns; ++column) {
      const auto index = static_cast<std::size_t>(CellIndex(page_row, column));
      shown_[index].known = false;
      under_notice_.set(index);
    }
  }
  if (top_ > 0 || left_ > 0) {
    margin_border_.reset();
  }
}

std::bitset<kCellCount> TerminalRenderer::RemoveNotice() {
  const std::bitset<kCellCount> cells = under_notice_;
  under_notice_.reset();
  return cells;
}

void TerminalRenderer::DrawPending(bool by_pen, std::string& out) {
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
  std::optional<Pen> pen = pen_;
  std::size_t first = 0;
  while (first < pending_.size()) {
    for (std::size_t next = first; next < pending_.size(); ++next) {
      const Pen wanted = PenOver(pending_[next].look, pen);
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

void TerminalRenderer::DrawRow(std::size_t first, std::size_t last, std::string& out) {
  const std::vector<Pending> cells(pending_.begin() + static_cast<std::ptrdiff_t>(first),
                                   pending_.begin() + static_cast<std::ptrdiff_t>(last));
  const int row = cells.front().index / kColumns + 1;
  const std::vector<Shift> shifts = ShiftsFor(row, first, last);
  const std::optional<int> erase_from = ErasableEnd(row, first, last);
  if (shifts.empty() && !erase_from) {
    DrawCells(cells, out);
    return;
  }
  // Written as they are, shifted each way found, or with the row's end
  // erased: the fewest bytes win.
  const DrawState before = SaveRow(row);
  std::string best;
  DrawCells(cells, best);
  DrawState best_state = SaveRow(row);
  const auto keep_if_shorter = [&](std::string bytes) {
    if (bytes.size() < best.size()) {
      best = std::move(bytes);
      best_state = SaveRow(row);
    }
  };
  for (const Shift& shift : shifts) {
    RestoreState(before);
    std::string bytes;
    std::vector<Pending> left_over;
    ApplyShift(row, shift, first, last, left_over, bytes);
    DrawCells(left_over, bytes);
    keep_if_shorter(std::move(bytes));
  }
  if (erase_from) {
    RestoreState(before);
    std::string bytes;
    std::vector<Pending> ahead;
    for (const Pending& cell : cells) {
      if (cell.index % kColumns + 1 < *erase_from) {
        ahead.push_back(cell);
      }
    }
    DrawCells(ahead, bytes);
    EraseToEnd(row, *erase_from, cells.back().look, bytes);
    keep_if_shorter(std::move(bytes));
  }
  RestoreState(best_state);
  out += best;
}

std::optional<int> TerminalRenderer::ErasableRowsFrom() const {
  if (pending_.empty() || !ShowsOnlyBackground(pending_.back().look)) {
    return std::nullopt;
  }
  const Look& blank = pending_.back().look;
  const bool has_margin =
      top_ + kRows - first_row_ + 1 < size_.rows || left_ > 0 || left_ + kColumns < size_.columns;
  if (has_margin && !LookAlike(MarginLook(), blank)) {
    return std::nullopt;
  }
  const int columns = std::min(kColumns, size_.columns - left_);
  const int last_row = LastPageRowOnTerminal() - top_ + first_row_ - 1;
  std::size_t at = pending_.size();
  int from = last_row + 1;
  for (int row = last_row; row >= first_row_; --row) {
    std::size_t at_row = at;
    bool blank_row = true;
    for (int column = columns; column >= 1 && blank_row; --column) {
      const int index = CellIndex(row, column);
      const bool pending = at_row > 0 && pending_[at_row - 1].index == index;
      const Shown& shown = shown_[static_cast<std::size_t>(index)];
      blank_row = pending ? LookAlike(pending_[at_row - 1].look, blank)
                          : shown.known && LookAlike(shown.look, blank);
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

void TerminalRenderer::EraseBelow(int from_row, const Look& blank, std::string& out) {
  MoveTo(OnTerminal(from_row, 1 - left_), out);
  SetPen(AsShown(PenFor(blank)), out, /*may_swap=*/false);
  out += kEraseBelow;
  run_last_.reset();
  for (int index = CellIndex(from_row, 1); index < kCellCount; ++index) {
    if (Visible(index / kColumns + 1, index % kColumns + 1)) {
      shown_[static_cast<std::size_t>(index)] = Shown{Look{U' ', *pen_}, true};
      written_.set(static_cast<std::size_t>(index));
    }
  }
}

TerminalRenderer::Look TerminalRenderer::MarginLook() const {
  Look margin{U' ', Pen{}};
  if (!no_colour_ && margin_border_) {
    margin.pen.background = static_cast<std::int8_t>(std::clamp(*margin_border_, 0, kLastColour));
  }
  return margin;
}

std::optional<int> TerminalRenderer::ErasableEnd(int row, std::size_t first,
                                                 std::size_t last) const {
  const int columns = std::min(kColumns, size_.columns - left_);
  const Look& blank = pending_[last - 1].look;
  if (!ShowsOnlyBackground(blank)) {
    return std::nullopt;
  }
  // The terminal's end of the line is the page's, or a margin erased to
  // what it shows.
  if (left_ + columns < size_.columns && !LookAlike(MarginLook(), blank)) {
    return std::nullopt;
  }
  int from = columns + 1;
  std::size_t at = last;
  for (int column = columns; column >= 1; --column) {
    const int index = CellIndex(row, column);
    const bool pending = at > first && pending_[at - 1].index == index;
    const Shown& shown = shown_[static_cast<std::size_t>(index)];
    const bool blank_already = shown.known && LookAlike(shown.look, blank);
    if (pending ? !LookAlike(pending_[at - 1].look, blank) : !blank_already) {
      break;
    }
    at -= pending ? 1 : 0;
    from = column;
  }
  const bool covers_a_pending_cell = at < last;
  return covers_a_pending_cell ? std::optional<int>(from) : std::nullopt;
}

void TerminalRenderer::EraseToEnd(int row, int from, const Look& blank, std::string& out) {
  MoveTo(OnTerminal(row, from), out);
  // Terminals differ on the colour they erase in under reverse video.
  SetPen(AsShown(PenFor(blank)), out, /*may_swap=*/false);
  out += kEraseToEnd;
  run_last_.reset();
  const int columns = std::min(kColumns, size_.columns - left_);
  for (int column = from; column <= columns; ++column) {
    const auto index = static_cast<std::size_t>(CellIndex(row, column));
    shown_[index] = Shown{Look{U' ', *pen_}, true};
    written_.set(index);
  }
}

void TerminalRenderer::DrawCells(const std::vector<Pending>& cells, std::string& out) {
  for (std::size_t at = 0; at < cells.size(); ++at) {
    const Pending& cell = cells[at];
    const Position target = OnTerminal(cell.index / kColumns + 1, cell.index % kColumns + 1);
    if (!ComeBack(target, cell.look, out)) {
      MoveTo(target, out);
    }
    if (save_at_first_cell_) {
      // A blink phase begins here, and the next one will again: the place
      // and the pen kept in the terminal (DECSC) bring it back in two bytes.
      SetPen(PenFor(cell.look), out, /*may_swap=*/MaySwap(cell.look));
      if (!saved_ || saved_->position != target || saved_->pen != *pen_) {
        out += kSaveCursor;
        saved_ = Saved{target, *pen_};
        run_last_.reset();
      }
      save_at_first_cell_ = false;
    }
    Write(cell.look, 1, out);
    const auto bit = static_cast<std::size_t>(cell.index);
    shown_[bit] = Shown{Look{cell.look.glyph, *pen_}, true};
    written_.set(bit);
  }
}

std::vector<TerminalRenderer::Shift> TerminalRenderer::ShiftsFor(int row, std::size_t first,
                                                                 std::size_t last) const {
  std::vector<Shift> shifts;
  const int columns = std::min(kColumns, size_.columns - left_);
  if (columns < 2) {
    return shifts;
  }
  std::array<Look, kColumns + 1> shown{};
  std::array<Look, kColumns + 1> want{};
  for (int column = 1; column <= columns; ++column) {
    const Shown& cell = shown_[static_cast<std::size_t>(CellIndex(row, column))];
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
  const bool reaches_edge = left_ + columns == size_.columns;
  const std::optional<Look> fill =
      pen_ && !pen_->reverse ? std::optional<Look>(Look{U' ', *pen_}) : std::nullopt;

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

void TerminalRenderer::ApplyShift(int row, const Shift& shift, std::size_t first, std::size_t last,
                                  std::vector<Pending>& left_over, std::string& out) {
  const int distance = std::abs(shift.columns);
  const auto at = [&](int column) { return OnTerminal(row, column); };
  if (shift.columns < 0) {
    MoveTo(at(shift.first), out);
    AppendRelative(out, distance, 'P');
    if (!shift.to_edge) {
      // The rest of the row back where it was; the blanks come in here.
      MoveTo(at(shift.last - distance + 1), out, /*may_rewrite=*/false);
      AppendRelative(out, distance, '@');
    }
  } else {
    if (!shift.to_edge) {
      MoveTo(at(shift.last - distance + 1), out);
      AppendRelative(out, distance, 'P');
    }
    MoveTo(at(shift.first), out, /*may_rewrite=*/shift.to_edge);
    AppendRelative(out, distance, '@');
  }
  run_last_.reset();

  // What the terminal shows now: ICH and DCH bring in blanks in the pen's
  // background.
  const std::optional<Look> fill =
      pen_ && !pen_->reverse ? std::optional<Look>(Look{U' ', *pen_}) : std::nullopt;
  std::array<Shown, kColumns + 1> before{};
  for (int column = shift.first; column <= shift.last; ++column) {
    before[static_cast<std::size_t>(column)] =
        shown_[static_cast<std::size_t>(CellIndex(row, column))];
  }
  for (int column = shift.first; column <= shift.last; ++column) {
    const int from = column - shift.columns;
    Shown& now = shown_[static_cast<std::size_t>(CellIndex(row, column))];
    if (from >= shift.first && from <= shift.last) {
      now = before[static_cast<std::size_t>(from)];
    } else {
      now = fill ? Shown{*fill, true} : Shown{};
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
    const Shown& now = shown_[static_cast<std::size_t>(index)];
    if (!now.known || !LookAlike(now.look, want)) {
      left_over.push_back(Pending{index, want});
    }
  }
}

void TerminalRenderer::Release(std::string& out) {
  if (rendered_) {
    // The page as it stays: blinking cells steady, in their on phase.
    pending_.clear();
    pending_cells_.reset();
    for (int index = 0; index < kCellCount; ++index) {
      const auto bit = static_cast<std::size_t>(index);
      if (!Visible(index / kColumns + 1, index % kColumns + 1)) {
        continue;
      }
      const Look want = LookOf(page_[bit], /*blink_on=*/true, Glyphs::kFinal);
      if (!shown_[bit].known || !LookAlike(shown_[bit].look, want)) {
        pending_.push_back(Pending{index, want});
        pending_cells_.set(bit);
      }
    }
    const bool one_pen = false;
    DrawPendingTheShorterWay(one_pen, out);
  }
  out += kResetPen;
  pen_ = Pen{};
  run_last_.reset();
  if (rendered_) {
    // The shell's prompt comes on the line below the page.
    const int below = LastPageRowOnTerminal() + 1;
    if (below <= size_.rows) {
      MoveTo(Position{below, 1}, out, /*may_rewrite=*/false);
    } else {
      MoveTo(Position{size_.rows, 1}, out, /*may_rewrite=*/false);
      out += "\r\n";
    }
  }
  if (cursor_visible_ != true) {
    out += kShowCursor;
  }
  Invalidate();
}

void TerminalRenderer::PaintMargin(int border, std::string& out) {
  margin_border_ = border;
  Look margin{U' ', Pen{}};
  if (!no_colour_) {
    margin.pen.background = static_cast<std::int8_t>(std::clamp(border, 0, kLastColour));
  }
  const int page_right = left_ + kColumns;
  const int page_top = top_ + 1;
  const int page_bottom = LastPageRowOnTerminal();
  for (int row = 1; row <= size_.rows; ++row) {
    if (row >= page_top && row <= page_bottom) {
      if (left_ > 0) {
        MoveTo(Position{row, 1}, out);
        Write(margin, left_, out);
      }
      if (page_right < size_.columns) {
        MoveTo(Position{row, page_right + 1}, out);
        Write(margin, size_.columns - page_right, out);
      }
    } else {
      MoveTo(Position{row, 1}, out);
      Write(margin, size_.columns, out);
    }
  }
}

TerminalRenderer::Move TerminalRenderer::CheapestMove(Position target, bool may_rewrite) const {
  Move best{AbsoluteMove(target.row, target.column), false};
  const auto consider = [&best](std::string candidate, bool rewrites) {
    if (candidate.size() < best.bytes.size()) {
      best = Move{std::move(candidate), rewrites};
    }
  };
  if (cursor_) {
    const int rows_down = target.row - cursor_->row;
    const int columns_right = target.column - cursor_->column;
    std::string vertical;
    if (rows_down > 0 && rows_down < kFewestRowsByCsi) {
      vertical.assign(static_cast<std::size_t>(rows_down), kLineDown);
    } else if (rows_down > 0) {
      AppendRelative(vertical, rows_down, 'B');
    } else if (rows_down == -1) {
      vertical = kLineUp;
    } else if (rows_down < 0) {
      AppendRelative(vertical, -rows_down, 'A');
    }
    if (target.column == 1) {
      consider("\r" + vertical, false);
    }
    if (columns_right > 0) {
      std::string move = vertical;
      AppendRelative(move, columns_right, 'C');
      consider(std::move(move), false);
    } else if (columns_right < 0) {
      std::string move = vertical;
      if (-columns_right < kFewestRowsByCsi) {
        move.append(static_cast<std::size_t>(-columns_right), kColumnBack);
      } else {
        AppendRelative(move, -columns_right, 'D');
      }
      consider(std::move(move), false);
    } else {
      consider(vertical, false);
    }
    if (may_rewrite && rows_down == 0 && columns_right > 0) {
      if (std::optional<std::string> rewrite = RewriteGap(target)) {
        consider(std::move(*rewrite), true);
      }
    }
  }
  return best;
}

void TerminalRenderer::MoveTo(Position target, std::string& out, bool may_rewrite) {
  if (cursor_ == target) {
    return;
  }
  const Move move = CheapestMove(target, may_rewrite);
  out += move.bytes;
  if (move.rewrites) {
    // The cells of the gap went out as text: the run goes on after them.
    for (int column = cursor_->column; column < target.column; ++column) {
      const auto index =
          static_cast<std::size_t>(CellIndex(target.row - top_ + first_row_ - 1, column - left_));
      written_.set(index);
      run_last_ = shown_[index].look;
    }
  } else {
    run_last_.reset();
  }
  cursor_ = target;
}

bool TerminalRenderer::ComeBack(Position target, const Look& look, std::string& out) {
  if (!saved_ || saved_->position != target || !LookAlike(Look{look.glyph, saved_->pen}, look)) {
    return false;
  }
  std::size_t usual = 0;
  if (cursor_ != target) {
    usual += CheapestMove(target, /*may_rewrite=*/true).bytes.size();
  }
  if (!pen_ || !ShowSame(*pen_, PenFor(look))) {
    usual += SgrTo(PenFor(look)).size();
  }
  if (usual <= std::string_view(kRestoreCursor).size()) {
    return false;
  }
  out += kRestoreCursor;
  cursor_ = saved_->position;
  pen_ = saved_->pen;
  run_last_.reset();
  return true;
}

std::optional<std::string> TerminalRenderer::RewriteGap(Position target) const {
  const int gap = target.column - cursor_->column;
  if (!pen_ || gap > kLongestGapToRewrite) {
    return std::nullopt;
  }
  std::string bytes;
  std::optional<Look> before = run_last_;
  for (int column = cursor_->column; column < target.column; ++column) {
    const int page_row = target.row - top_ + first_row_ - 1;
    const int page_column = column - left_;
    if (page_row < first_row_ || page_row > kRows || page_column < 1 || page_column > kColumns) {
      return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(CellIndex(page_row, page_column));
    const Shown& shown = shown_[index];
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

TerminalRenderer::Pen TerminalRenderer::PenFor(const Look& look) const {
  return PenOver(look, pen_);
}

void TerminalRenderer::Write(const Look& look, int count, std::string& out) {
  SetPen(PenFor(look), out, /*may_swap=*/MaySwap(look));
  const Look drawn{look.glyph, *pen_};
  for (int written = 0; written < count; ++written) {
    if (run_last_ && EndsRunBetween(*run_last_, drawn)) {
      out.push_back(kRunBreak);
    }
    AppendUtf8(out, look.glyph);
    run_last_ = drawn;
  }
  const int last_column = cursor_->column + count - 1;
  if (last_column >= size_.columns) {
    cursor_.reset();  // terminals differ on where the cursor waits after the last column
    run_last_.reset();
  } else {
    cursor_->column = last_column + 1;
  }
}

void TerminalRenderer::SetPen(const Pen& pen, std::string& out, bool may_swap) {
  if (pen_ && (*pen_ == pen || (may_swap && ShowSame(*pen_, pen)))) {
    return;
  }
  std::string sequence = SgrTo(pen);
  Pen chosen = pen;
  if (may_swap && Swappable(pen)) {
    std::string swapped = SgrTo(Swapped(pen));
    if (swapped.size() < sequence.size()) {
      sequence = std::move(swapped);
      chosen = Swapped(pen);
    }
  }
  out += sequence;
  pen_ = chosen;
  run_last_.reset();
}

std::string TerminalRenderer::SgrTo(const Pen& pen) const {
  std::string params;
  const Pen from = pen_.value_or(Pen{});
  if (!pen_) {
    AppendParam(params, "0");
  }
  if (from.bold != pen.bold) {
    AppendParam(params, pen.bold ? "1" : "22");
  }
  if (from.reverse != pen.reverse) {
    AppendParam(params, pen.reverse ? "7" : "27");
  }
  if (from.blink != pen.blink) {
    AppendParam(params, pen.blink ? "5" : "25");
  }
  if (from.foreground != pen.foreground) {
    AppendColour(/*foreground=*/true, pen.foreground, params);
  }
  if (from.background != pen.background) {
    AppendColour(/*foreground=*/false, pen.background, params);
  }
  return "\x1b[" + params + "m";
}

void TerminalRenderer::AppendColour(bool foreground, int colour, std::string& params) const {
  if (!params.empty()) {
    params.push_back(';');
  }
  if (colour < 0) {
    params += foreground ? "39" : "49";
    return;
  }
  switch (colour_) {
    case ColourMode::kTrueColour: {
      const Rgb rgb = kPcPalette[static_cast<std::size_t>(colour)];
      std::string exact = std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.red) +
                          ";" + std::to_string(rgb.green) + ";" + std::to_string(rgb.blue);
      // Black and white are in the 256 colours' fixed cube as they are,
      // and shorter said so.
      if (kExactIn256[static_cast<std::size_t>(colour)]) {
        std::string indexed = std::string(foreground ? "38;5;" : "48;5;") +
                              std::to_string(kNearest256[static_cast<std::size_t>(colour)]);
        if (indexed.size() < exact.size()) {
          exact = std::move(indexed);
        }
      }
      params += exact;
      break;
    }
    case ColourMode::k256:
      params += foreground ? "38;5;" : "48;5;";
      params += std::to_string(kNearest256[static_cast<std::size_t>(colour)]);
      break;
    case ColourMode::k16: {
      const bool bright = colour >= 8;
      const int base = foreground ? (bright ? 90 : 30) : (bright ? 100 : 40);
      params += std::to_string(base + kAnsiOfPc[static_cast<std::size_t>(colour % 8)]);
      break;
    }
    case ColourMode::k8:
      params +=
          std::to_string((foreground ? 30 : 40) + kAnsiOfPc[static_cast<std::size_t>(colour % 8)]);
      break;
  }
}

}  // namespace hairylark
