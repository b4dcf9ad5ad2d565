// The programs' icon, drawn from the show's own pixels: the show runs in
// simulated time to its finished title page, and the colour cascade, its
// staircase of coloured blocks (rows 15-21, columns 36-49: 112 x 112
// pixels), is rendered by the page picture renderer onto a square of the
// border's black and written as PNG.
//
//   show_icon OUTPUT.png
//
// The cascade is full blocks only, so the renderer needs no font from the
// system: the block elements are drawn here, as the PC's font has them.

#include <cstdio>
#include <string>

#include "hairylark/font.h"
#include "hairylark/page_picture.h"
#include "hairylark/png.h"
#include "hairylark/simulated.h"
#include "show/show.h"

namespace hairylark {
namespace {

// The part of the title page the icon shows.
constexpr int kTopRow = 15;
constexpr int kLeftColumn = 36;
constexpr int kRows = 7;
constexpr int kColumns = 14;
constexpr int kIconSizePx = 128;

// A font of the four block elements alone: blank, full block, lower half,
// upper half. Every other code is blank.
Font BlockFont() {
  std::array<Font::Glyph, 256> glyphs{};
  Font::Glyph& full = glyphs[0xDB];
  Font::Glyph& lower = glyphs[0xDC];
  Font::Glyph& upper = glyphs[0xDF];
  for (int y = 0; y < kGlyphHeightPx; ++y) {
    const auto row = static_cast<std::size_t>(y);
    full[row] = 0xFF;
    lower[row] = y >= kGlyphHeightPx / 2 ? 0xFF : 0x00;
    upper[row] = y < kGlyphHeightPx / 2 ? 0xFF : 0x00;
  }
  return Font(glyphs);
}

PageContent FinishedTitlePage() {
  SimulatedMachine machine;
  machine.keys.Type("12345", 0);  // every page at once, and the final key
  machine.Run(show::RunShow);
  PageContent page = PageContent::Of(machine.console.screen());
  page.cursor.visible = false;
  return page;
}

Picture Icon() {
  const Picture page = RenderPage(BlockFont(), FinishedTitlePage(), BlinkPhase{true, false}, 0);
  const int width = kColumns * kGlyphWidthPx;
  const int height = kRows * kGlyphHeightPx;
  const int left = (kIconSizePx - width) / 2;
  const int top = (kIconSizePx - height) / 2;
  Picture icon(kIconSizePx, kIconSizePx);
  icon.Fill(0, 0, kIconSizePx, kIconSizePx, kPcPalette[0]);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      icon.Set(left + x, top + y,
               page.At((kLeftColumn - 1) * kGlyphWidthPx + x, (kTopRow - 1) * kGlyphHeightPx + y));
    }
  }
  return icon;
}

}  // namespace
}  // namespace hairylark

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_icon OUTPUT.png\n");
    return 2;
  }
  std::string problem;
  if (!hairylark::WritePng(hairylark::Icon(), argv[1], problem)) {
    std::fprintf(stderr, "show_icon: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
