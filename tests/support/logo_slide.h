#pragma once
// The show's logo slide as the title page must have it: each of the nine
// letters drawn first at column 65, then one column further left a frame
// until it stands at its own place. The show's tests compare what it drew
// with these frames; the console's tests draw the same frames with
// stand-in glyphs, to see what the slide costs a display.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace hairylark::testing {

struct LogoLetterPlace {
  char letter;
  int top_row;  // 3 on the upper line, 9 on the lower
  std::uint8_t attribute;
  int width;
  int target_column;  // the glyph's first column once it stands still
  int frames;         // columns 65 down to the target, both included
};

// HAIRY on rows 3-7, LARK on rows 9-13, in the order they slide in.
inline constexpr std::array<LogoLetterPlace, 9> kLogoLetterPlaces = {{
    {'H', 3, 0x0A, 11, 2, 64},
    {'A', 3, 0x0B, 9, 13, 53},
    {'I', 3, 0x0C, 8, 21, 45},
    {'R', 3, 0x0D, 9, 30, 36},
    {'Y', 3, 0x0E, 8, 39, 27},
    {'L', 9, 0x04, 9, 30, 36},
    {'A', 9, 0x05, 9, 39, 27},
    {'R', 9, 0x02, 9, 48, 18},
    {'K', 9, 0x09, 8, 57, 9},
}};

inline constexpr int kLogoRows = 5;

struct LogoFrame {
  std::size_t letter;  // index into kLogoLetterPlaces
  int column;          // of the glyph's first cell
};

// All 315 frames in the order they are drawn.
std::vector<LogoFrame> LogoFrames();

// Draws the slide's frames with stand-in glyphs (full blocks and a blank
// last column, as wide as each letter), each row by one call
// draw_row(row, column, bytes): a Locate and a PrintLine.
void DrawLogoSlide(const std::function<void(int row, int column, std::string_view bytes)>& draw_row);

}  // namespace hairylark::testing
