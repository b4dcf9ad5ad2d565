#pragma once
// A made-up font for tests that must not depend on the system's fonts:
// every glyph a different pattern; as in the PC's font 0xDB is a full block
// and 0x00, 0x20 and 0xFF are blank.

#include "hairylark/font.h"

namespace hairylark::testing {

inline Font PatternFont() {
  std::array<Font::Glyph, 256> glyphs{};
  for (int code = 0; code < 256; ++code) {
    for (int row = 0; row < kGlyphHeightPx; ++row) {
      glyphs[static_cast<std::size_t>(code)][static_cast<std::size_t>(row)] =
          static_cast<std::uint8_t>(code * 7 + row * 13 + 1);
    }
  }
  glyphs[0xDB].fill(0xFF);
  for (const std::size_t blank : {0x00, 0x20, 0xFF}) {
    glyphs[blank].fill(0x00);
  }
  return Font(glyphs);
}

}  // namespace hairylark::testing
