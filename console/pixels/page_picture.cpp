/*
 * Paints a page of character cells, its border and its cursor into an RGBA picture, and tells
 * which pixels it touched. PageRenderer remembers the page and blink phase it painted last; Draw
 * compares the new ones with them and repaints only the cells that need it, or everything the
 * first time. Cells go first and the cursor bar last, because painting a cell wipes out a bar on
 * it. The Render functions at the end use a new renderer for each picture, so they paint in full.
 */
#include "hairylark/page_picture.h"

#include <algorithm>

namespace hairylark {

namespace {

constexpr int kBytesPerPixel = 4;
constexpr std::uint8_t kOpaque = 0xFF;

Rgb Foreground(const ScreenCell& cell) {
  return kPcPalette[cell.attribute & 0x0F];
}
// Takes bits 4 to 6 only, so there are eight paper colours against sixteen for the ink: attribute
// 0x1E gives paper 1 and ink 14, and 0x9E gives the same pair.
Rgb Background(const ScreenCell& cell) {
  return kPcPalette[(cell.attribute >> 4) & 0x07];
}

}  // namespace

Picture::Picture(int width, int height)
    : width_px(width),
      height_px(height),
      rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel) {}

void Picture::Fill(int x, int y, int width, int height, Rgb colour) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      Set(column, row, colour);
    }
  }
}

PageContent PageContent::Of(const Screen& screen) {
  return PageContent{screen.Cells(), screen.Border(), screen.Cursor()};
}

// The smallest box round both. An empty side is passed over first, or its corner would stretch the
// box: {10, 10, 5, 5} with {20, 0, 5, 5} gives {10, 0, 15, 15}.
PixelRect PixelRect::Union(const PixelRect& other) const {
  if (Empty()) {
    return other;
  }
  if (other.Empty()) {
    return *this;
  }
  const int left = std::min(x, other.x);
  const int top = std::min(y, other.y);
  const int right = std::max(x + width, other.x + other.width);
  const int bottom = std::max(y + height, other.y + other.height);
  return PixelRect{left, top, right - left, bottom - top};
}

PageRenderer::PageRenderer(const Font& font, int margin_px)
    : font_(font),
      margin_px_(margin_px),
      picture_(kPageWidthPx + 2 * margin_px, kPageHeightPx + 2 * margin_px) {}

// The returned box surrounds all that changed, while damage_ keeps the pieces apart: two cells in
// opposite corners return the whole page area but leave two small rectangles.
PixelRect PageRenderer::Draw(const PageContent& page, BlinkPhase phase) {
  damage_.clear();
  PixelRect changed;
  const bool everything = !painted_;
  const bool border_painted = everything || page.border != painted_page_.border;
  if (border_painted) {
    const Rgb border = kPcPalette[static_cast<std::size_t>(page.border & 0x0F)];
    const int margin = margin_px_;
    picture_.Fill(0, 0, picture_.width_px, margin, border);
    picture_.Fill(0, picture_.height_px - margin, picture_.width_px, margin, border);
    // The side strips leave out the corners, already filled above, and stop short of the page,
    // since a new border alone does not get the cells painted again.
    picture_.Fill(0, margin, margin, kPageHeightPx, border);
    picture_.Fill(picture_.width_px - margin, margin, margin, kPageHeightPx, border);
    changed = PixelRect{0, 0, picture_.width_px, picture_.height_px};
  }
  const bool blink_turned = phase.cells_on != painted_phase_.cells_on;
  const bool cursor_moved =
      !(page.cursor == painted_page_.cursor) || phase.cursor_on != painted_phase_.cursor_on;
  // Where the bar was painted last, not where it goes now: that cell must be repainted to remove
  // it.
  const int cursor_index =
      CellIndex(painted_page_.cursor.row, std::min(painted_page_.cursor.column, kColumns));
  int run_first = -1;
  int run_last = -1;
  for (int index = 0; index < kCellCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    const ScreenCell& cell = page.cells[at];
    const bool differs = !(cell == painted_page_.cells[at]);
    const bool under_old_cursor = cursor_painted_ && cursor_moved && index == cursor_index;
    if (everything || differs || under_old_cursor || (blink_turned && Blinks(cell))) {
      changed = changed.Union(PaintCell(index, cell, phase.cells_on));
      // The cell has just covered the bar, so it counts as gone and is drawn again below if it
      // still shows.
      if (index == cursor_index) {
        cursor_painted_ = false;
      }
      // A run ends at the row's edge, because CellRun describes a single row. The row test also
      // sends cell 0 to the other branch, where run_last is still -1 and would seem to precede it.
      if (run_last == index - 1 && index % kColumns != 0) {
        run_last = index;
      } else {
        if (run_first >= 0) {
          damage_.push_back(CellRun(run_first, run_last));
        }
        run_first = run_last = index;
      }
    }
  }
  if (run_first >= 0) {
    damage_.push_back(CellRun(run_first, run_last));
  }
  painted_ = true;
  // Stored only after the loop, which needs the old page for its comparisons.
  painted_page_ = page;
  painted_phase_ = phase;
  if (!cursor_painted_ && page.cursor.visible && phase.cursor_on) {
    const PixelRect cursor = PaintCursor(page);
    changed = changed.Union(cursor);
    damage_.push_back(cursor);
  }
  if (border_painted) {
    // With the border painted, `changed` is the whole picture, and one rectangle replaces the
    // pieces inside it.
    damage_.assign(1, changed);
  }
  return changed;
}

PixelRect PageRenderer::CellRun(int first, int last) const {
  return PixelRect{margin_px_ + (first % kColumns) * kGlyphWidthPx,
                   margin_px_ + (first / kColumns) * kGlyphHeightPx,
                   (last - first + 1) * kGlyphWidthPx, kGlyphHeightPx};
}

PixelRect PageRenderer::PaintCell(int index, const ScreenCell& cell, bool blink_on) {
  const int left = margin_px_ + (index % kColumns) * kGlyphWidthPx;
  const int top = margin_px_ + (index / kColumns) * kGlyphHeightPx;
  const Rgb background = Background(cell);
  // In the off phase a blinking cell's ink takes the paper's colour: the glyph vanishes and the
  // background stays.
  const Rgb ink = (Blinks(cell) && !blink_on) ? background : Foreground(cell);
  const std::array<std::uint8_t, 4> paper_rgba = {background.red, background.green, background.blue,
                                                  kOpaque};
  const std::array<std::uint8_t, 4> ink_rgba = {ink.red, ink.green, ink.blue, kOpaque};
  const Font::Glyph& glyph = font_.GlyphOf(cell.code);
  const auto stride = static_cast<std::size_t>(picture_.width_px) * kBytesPerPixel;
  std::uint8_t* row = picture_.rgba.data() + static_cast<std::size_t>(top) * stride +
                      static_cast<std::size_t>(left) * kBytesPerPixel;
  for (int y = 0; y < kGlyphHeightPx; ++y, row += stride) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
    for (int x = 0; x < kGlyphWidthPx; ++x) {
      // Bit 7 is the leftmost pixel, so a row of 0x81 inks the first and the last.
      const auto& colour = ((bits >> (7 - x)) & 1) != 0 ? ink_rgba : paper_rgba;
      std::copy(colour.begin(), colour.end(), row + static_cast<std::size_t>(x) * kBytesPerPixel);
    }
  }
  return PixelRect{left, top, kGlyphWidthPx, kGlyphHeightPx};
}

PixelRect PageRenderer::PaintCursor(const PageContent& page) {
  // A cursor past the last column is shown on the last one, as Draw assumes when it looks for the
  // old bar.
  const int column = std::min(page.cursor.column, kColumns);
  const ScreenCell& under =
      page.cells[static_cast<std::size_t>(CellIndex(page.cursor.row, column))];
  const int left = margin_px_ + (column - 1) * kGlyphWidthPx;
  const int top = margin_px_ + (page.cursor.row - 1) * kGlyphHeightPx + kCursorTopPx;
  // Both the top and the bottom row belong to the bar, hence the 1.
  const int height = kCursorBottomPx - kCursorTopPx + 1;
  picture_.Fill(left, top, kGlyphWidthPx, height, Foreground(under));
  cursor_painted_ = true;
  return PixelRect{left, top, kGlyphWidthPx, height};
}

Picture RenderPage(const Font& font, const PageContent& page, BlinkPhase phase, int margin_px) {
  PageRenderer renderer(font, margin_px);
  renderer.Draw(page, phase);
  return renderer.picture();
}

Picture RenderBothPhases(const Font& font, const PageContent& page, int margin_px) {
  const Picture on = RenderPage(font, page, BlinkPhase{true, true}, margin_px);
  const Picture off = RenderPage(font, page, BlinkPhase{false, false}, margin_px);
  Picture both(on.width_px * 2, on.height_px);
  for (int y = 0; y < on.height_px; ++y) {
    for (int x = 0; x < on.width_px; ++x) {
      both.Set(x, y, on.At(x, y));
      both.Set(on.width_px + x, y, off.At(x, y));
    }
  }
  return both;
}

}  // namespace hairylark
