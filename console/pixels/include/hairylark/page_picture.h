#pragma once
// The text screen as pixels, as the PC's display showed it: 80 x 25 cells of
// 8 x 16 pixels (640 x 400), the PC palette, the border colour in a margin
// around the page, blinking cells and the cursor. One renderer serves the
// window and the pictures (PNG).

#include <array>
#include <cstdint>
#include <vector>

#include "hairylark/blink.h"
#include "hairylark/devices.h"
#include "hairylark/font.h"
#include "hairylark/palette.h"
#include "hairylark/screen.h"

namespace hairylark {

inline constexpr int kPageWidthPx = kColumns * kGlyphWidthPx;  // 640
inline constexpr int kPageHeightPx = kRows * kGlyphHeightPx;   // 400
inline constexpr int kDefaultBorderMarginPx = 8;

// The start-up cursor of the PC's 16-line character cell: an underline on
// pixel rows 13 and 14, drawn in the foreground colour of the cell under it.
inline constexpr int kCursorTopPx = 13;
inline constexpr int kCursorBottomPx = 14;

// RGBA pixels, 4 bytes each, rows from the top.
struct Picture {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint8_t> rgba;

  Picture() = default;
  Picture(int width, int height);
  Rgb At(int x, int y) const {
    const std::size_t at = Offset(x, y);
    return Rgb{rgba[at], rgba[at + 1], rgba[at + 2]};
  }
  void Set(int x, int y, Rgb colour) {
    const std::size_t at = Offset(x, y);
    rgba[at] = colour.red;
    rgba[at + 1] = colour.green;
    rgba[at + 2] = colour.blue;
    rgba[at + 3] = 0xFF;
  }
  void Fill(int x, int y, int width, int height, Rgb colour);
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px) +
            static_cast<std::size_t>(x)) *
           4;
  }

  friend bool operator==(const Picture&, const Picture&) = default;
};

// What a picture of the screen shows.
struct PageContent {
  std::array<ScreenCell, kCellCount> cells{};
  int border = 0;
  CursorState cursor{};

  static PageContent Of(const Screen& screen);
  friend bool operator==(const PageContent&, const PageContent&) = default;
};

// A rectangle of pixels; empty when width or height is 0.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  PixelRect Union(const PixelRect& other) const;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Keeps a picture of the page and repaints only what changed from one call
// of Draw to the next: the cells that differ, on a blink turn the blinking
// ones, the cells the cursor leaves and enters.
class PageRenderer {
 public:
  explicit PageRenderer(const Font& font, int margin_px = kDefaultBorderMarginPx);

  // Brings the picture up to the page in the given phase and returns the
  // part of it that changed.
  PixelRect Draw(const PageContent& page, BlinkPhase phase);
  const Picture& picture() const { return picture_; }
  // What the last Draw repainted, for a display that copies only that: one
  // rectangle for each run of neighbouring cells of a row and one for the
  // cursor, or the whole picture when the border was painted.
  const std::vector<PixelRect>& Damage() const { return damage_; }

 private:
  PixelRect PaintCell(int index, const ScreenCell& cell, bool blink_on);
  PixelRect PaintCursor(const PageContent& page);
  // The cells first to last of one row, as a rectangle of the picture.
  PixelRect CellRun(int first, int last) const;
  static bool Blinks(const ScreenCell& cell) { return (cell.attribute & 0x80) != 0; }

  Font font_;
  int margin_px_;
  Picture picture_;
  std::vector<PixelRect> damage_;
  bool painted_ = false;
  PageContent painted_page_{};
  BlinkPhase painted_phase_{};
  bool cursor_painted_ = false;
};

// The whole page once, in the given phase.
Picture RenderPage(const Font& font, const PageContent& page, BlinkPhase phase = {},
                   int margin_px = kDefaultBorderMarginPx);

// The page with blink on (left) and off (right).
Picture RenderBothPhases(const Font& font, const PageContent& page,
                         int margin_px = kDefaultBorderMarginPx);

}  // namespace hairylark
