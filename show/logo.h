#pragma once
// The label's name in block letters, HAIRY over LARK, each letter sliding in
// from column 65 to its own place, one column per frame.

#include <array>
#include <string_view>

#include "hairylark/console.h"
#include "show/picture.h"

namespace hairylark::show {

inline constexpr int kGlyphRows = 5;

// One block letter: five rows of the same width, drawn top row first. Every
// row holds only blanks and full, upper and lower half blocks, and ends in a
// blank, so that a glyph moved one column left covers its own trail.
struct LogoGlyph {
  std::array<PictureRow, kGlyphRows> rows;
};

// Builds a glyph from its picture and checks it against the rules above.
consteval LogoGlyph Glyph(int width, std::array<std::string_view, kGlyphRows> picture) {
  LogoGlyph glyph{};
  for (int row = 0; row < kGlyphRows; ++row) {
    glyph.rows[row] = BlockRow(picture[row]);
    const std::string_view bytes = glyph.rows[row].View();
    if (static_cast<int>(bytes.size()) != width) {
      throw "every row of a glyph is exactly as wide as the glyph";
    }
    if (bytes.back() != kBlank.code) {
      throw "the last column of a glyph is blank";
    }
  }
  return glyph;
}

struct LogoLetter {
  int position = 0;  // 1 to 9, in reading order
  const LogoGlyph* glyph = nullptr;
  int top_row = 0;
  int colour = 0;  // foreground, on black
  int target_column = 0;
};

inline constexpr int kSlideStartColumn = 65;

// The letters in logo order; the second A and the second R draw the same
// glyphs as the first ones.
extern const std::array<LogoLetter, 9> LogoLetters;

void SlideLetter(Console& console, const LogoLetter& letter);
void SlideLogo(Console& console);

}  // namespace hairylark::show
