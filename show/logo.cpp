#include "show/logo.h"

namespace hairylark::show {

namespace {

// The seven glyphs, drawn as they look on the screen. Each ends in a blank
// column; the I starts with one too, so that it keeps clear of the A whose
// blank last column it covers.
// clang-format off
constexpr LogoGlyph kGlyphH = Glyph(11, {
    "██      ██ ",
    "██      ██ ",
    "██████████ ",
    "██      ██ ",
    "██      ██ ",
});

constexpr LogoGlyph kGlyphA = Glyph(9, {
    " ▄████▄  ",
    "██▀  ▀██ ",
    "████████ ",
    "██    ██ ",
    "██    ██ ",
});

constexpr LogoGlyph kGlyphI = Glyph(8, {
    " ██████ ",
    "   ██   ",
    "   ██   ",
    "   ██   ",
    " ██████ ",
});

constexpr LogoGlyph kGlyphR = Glyph(9, {
    "███████▄ ",
    "██    ██ ",
    "███████▀ ",
    "██  ▀█▄  ",
    "██    ██ ",
});

constexpr LogoGlyph kGlyphY = Glyph(8, {
    "██   ██ ",
    "▀██ ██▀ ",
    " ▀███▀  ",
    "  ███   ",
    "  ███   ",
});

constexpr LogoGlyph kGlyphL = Glyph(9, {
    "██       ",
    "██       ",
    "██       ",
    "██       ",
    "████████ ",
});

constexpr LogoGlyph kGlyphK = Glyph(8, {
    "██   ██ ",
    "██ ▄█▀  ",
    "████    ",
    "██ ▀█▄  ",
    "██   ██ ",
});

// clang-format on

constexpr int kUpperLine = 3;
constexpr int kLowerLine = 9;

}  // namespace

// clang-format off
const std::array<LogoLetter, 9> LogoLetters = {{
    // position  glyph     top row     colour  target column
    {1,          &kGlyphH, kUpperLine, 10,      2},
    {2,          &kGlyphA, kUpperLine, 11,     13},
    {3,          &kGlyphI, kUpperLine, 12,     21},
    {4,          &kGlyphR, kUpperLine, 13,     30},
    {5,          &kGlyphY, kUpperLine, 14,     39},
    {6,          &kGlyphL, kLowerLine,  4,     30},
    {7,          &kGlyphA, kLowerLine,  5,     39},
    {8,          &kGlyphR, kLowerLine,  2,     48},
    {9,          &kGlyphK, kLowerLine,  9,     57},
}};
// clang-format on

void SlideLetter(Console& console, const LogoLetter& letter) {
  console.SetColour(letter.colour, 0, 0);
  for (int column = kSlideStartColumn; column >= letter.target_column; --column) {
    // A break acts between frames; the frame itself is drawn whole.
    console.CheckBreak();
    for (int row = 0; row < kGlyphRows; ++row) {
      PrintAt(console, letter.top_row + row, column, letter.glyph->rows[row]);
    }
  }
}

void SlideLogo(Console& console) {
  for (const LogoLetter& letter : LogoLetters) {
    SlideLetter(console, letter);
  }
}

}  // namespace hairylark::show
