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

// A blank shows only its background, unless it is reversed: then the
// foreground fills it, and bold and blink may show too.
constexpr bool ShowsOnlyBackground(const TerminalRenderer::Look& look) {
  return look.glyph == U' ' && !look.pen.reverse;
}

constexpr bool LookAlike(const TerminalRenderer::Look& a, const TerminalRenderer::Look& b) {
  if (ShowsOnlyBackground(a) && ShowsOnlyBackground(b)) {
    return a.pen.background == b.pen.background;
  }
  return a.glyph == b.glyph && a.pen == b.pen;
}

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kResetPen = "\x1b[0m";
constexpr int kLongestGapToRewrite = 4;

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
  all_unknown_ = true;
}

TerminalRenderer::Look TerminalRenderer::LookOf(const ScreenCell& cell, bool blink_on) const {
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  Look look{ascii_ ? static_cast<char32_t>(Cp437Ascii(cell.code)) : Cp437Glyph(cell.code), Pen{}};
  if ((cell.attribute & kBlinkBit) != 0) {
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
  return top_ + row <= size_.rows && left_ + column <= size_.columns;
}

TerminalRenderer::Position TerminalRenderer::OnTerminal(int row, int column) const {
  return Position{top_ + row, left_ + column};
}

TerminalRenderer::Position TerminalRenderer::CursorTarget(const CursorState& cursor) const {
  const Position position = OnTerminal(cursor.row, std::min(cursor.column, kColumns));
  return Position{std::min(position.row, size_.rows), std::min(position.column, size_.columns)};
}

void TerminalRenderer::Render(const Screen& screen, const std::bitset<kCellCount>& cells,
                              bool blink_on, std::string& out) {
  const CursorState& cursor = screen.Cursor();
  if (!cursor.visible && cursor_visible_ != false) {
    out += kHideCursor;
    cursor_visible_ = false;
  }
  if (margin_border_ != screen.Border()) {
    PaintMargin(screen.Border(), out);
  }
  pending_.clear();
  bool one_pen = true;
  for (int index = 0; index < kCellCount; ++index) {
    const auto bit = static_cast<std::size_t>(index);
    if (!all_unknown_ && !cells.test(bit)) {
      continue;
    }
    if (!Visible(index / kColumns + 1, index % kColumns + 1)) {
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
    pending_.push_back(Pending{index, want});
  }
  all_unknown_ = false;
  if (one_pen) {
    DrawPending(/*by_pen=*/false, out);
  } else {
    // Cells of two or more pens: in page order the pen changes back and
    // forth (a checkered picture); drawn a pen at a time the cursor jumps
    // more. Whichever takes fewer bytes goes out.
    const auto shown_before = shown_;
    const std::optional<Pen> pen_before = pen_;
    const std::optional<Position> cursor_before = cursor_;
    std::string in_page_order;
    DrawPending(/*by_pen=*/false, in_page_order);
    const auto shown_in_page_order = shown_;
    const std::optional<Pen> pen_in_page_order = pen_;
    const std::optional<Position> cursor_in_page_order = cursor_;
    shown_ = shown_before;
    pen_ = pen_before;
    cursor_ = cursor_before;
    std::string by_pen;
    DrawPending(/*by_pen=*/true, by_pen);
    if (in_page_order.size() <= by_pen.size()) {
      shown_ = shown_in_page_order;
      pen_ = pen_in_page_order;
      cursor_ = cursor_in_page_order;
      out += in_page_order;
    } else {
      out += by_pen;
    }
  }
  if (cursor.visible) {
    MoveTo(CursorTarget(cursor), out);
    if (cursor_visible_ != true) {
      out += kShowCursor;
      cursor_visible_ = true;
    }
  }
}

void TerminalRenderer::DrawPending(bool by_pen, std::string& out) {
  drawn_.assign(pending_.size(), false);
  std::size_t first = 0;
  while (first < pending_.size()) {
    // The first cell not drawn yet, then (by pen) only the later ones that
    // the pen it leaves draws as they stand.
    for (std::size_t next = first; next < pending_.size(); ++next) {
      const Pending& cell = pending_[next];
      if (drawn_[next] || (by_pen && next != first && PenFor(cell.look) != *pen_)) {
        continue;
      }
      MoveTo(OnTerminal(cell.index / kColumns + 1, cell.index % kColumns + 1), out);
      Write(cell.look, 1, out);
      shown_[static_cast<std::size_t>(cell.index)] = Shown{Look{cell.look.glyph, *pen_}, true};
      drawn_[next] = true;
    }
    while (first < pending_.size() && drawn_[first]) {
      ++first;
    }
  }
}

void TerminalRenderer::Release(const CursorState& cursor, std::string& out) {
  out += kResetPen;
  pen_ = Pen{};
  MoveTo(CursorTarget(cursor), out);
  out += kShowCursor;
  Invalidate();
}

void TerminalRenderer::PaintMargin(int border, std::string& out) {
  margin_border_ = border;
  Look margin{U' ', Pen{}};
  if (!no_colour_) {
    margin.pen.background = static_cast<std::int8_t>(std::clamp(border, 0, kLastColour));
  }
  const int page_right = left_ + kColumns;
  for (int row = 1; row <= size_.rows; ++row) {
    if (row > top_ && row <= top_ + kRows) {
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

void TerminalRenderer::MoveTo(Position target, std::string& out) {
  if (cursor_ == target) {
    return;
  }
  std::string best = AbsoluteMove(target.row, target.column);
  const auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) {
      best = std::move(candidate);
    }
  };
  if (cursor_) {
    const int rows_down = target.row - cursor_->row;
    const int columns_right = target.column - cursor_->column;
    std::string vertical;
    if (rows_down > 0) {
      AppendRelative(vertical, rows_down, 'B');
    } else if (rows_down < 0) {
      AppendRelative(vertical, -rows_down, 'A');
    }
    if (target.column == 1) {
      consider("\r" + vertical);
    }
    if (columns_right > 0) {
      std::string move = vertical;
      AppendRelative(move, columns_right, 'C');
      consider(std::move(move));
    } else if (columns_right < 0) {
      std::string move = vertical;
      AppendRelative(move, -columns_right, 'D');
      consider(std::move(move));
    } else {
      consider(vertical);
    }
    if (rows_down == 0 && columns_right > 0) {
      if (std::optional<std::string> rewrite = RewriteGap(target)) {
        consider(std::move(*rewrite));
      }
    }
  }
  out += best;
  cursor_ = target;
}

std::optional<std::string> TerminalRenderer::RewriteGap(Position target) const {
  const int gap = target.column - cursor_->column;
  if (!pen_ || gap > kLongestGapToRewrite) {
    return std::nullopt;
  }
  std::string bytes;
  for (int column = cursor_->column; column < target.column; ++column) {
    const int page_row = target.row - top_;
    const int page_column = column - left_;
    if (page_row < 1 || page_row > kRows || page_column < 1 || page_column > kColumns) {
      return std::nullopt;
    }
    const Shown& shown = shown_[static_cast<std::size_t>(CellIndex(page_row, page_column))];
    if (!shown.known || !LookAlike(shown.look, Look{shown.look.glyph, *pen_})) {
      return std::nullopt;
    }
    AppendUtf8(bytes, shown.look.glyph);
  }
  return bytes;
}

TerminalRenderer::Pen TerminalRenderer::PenFor(const Look& look) const {
  Pen pen = look.pen;
  if (pen_ && ShowsOnlyBackground(look) && !pen_->reverse) {
    pen = *pen_;  // keep what does not show
    pen.background = look.pen.background;
  }
  return pen;
}

void TerminalRenderer::Write(const Look& look, int count, std::string& out) {
  SetPen(PenFor(look), out);
  for (int written = 0; written < count; ++written) {
    AppendUtf8(out, look.glyph);
  }
  const int last_column = cursor_->column + count - 1;
  if (last_column >= size_.columns) {
    cursor_.reset();  // terminals differ on where the cursor waits after the last column
  } else {
    cursor_->column = last_column + 1;
  }
}

void TerminalRenderer::SetPen(const Pen& pen, std::string& out) {
  if (pen_ == pen) {
    return;
  }
  std::string params;
  Pen from = pen_.value_or(Pen{});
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
  out += "\x1b[" + params + "m";
  pen_ = pen;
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
      params += foreground ? "38;2;" : "48;2;";
      params += std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" +
                std::to_string(rgb.blue);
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
