#pragma once
// The PC's 8 x 16 character font for the 256 CP437 codes, loaded at run time
// from a font package of the system: a PSF console font (plain or gzip,
// PSF1 or PSF2) or GNU Unifont's .hex file. No glyph is kept in this
// project.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hairylark {

inline constexpr int kGlyphWidthPx = 8;
inline constexpr int kGlyphHeightPx = 16;

// Debian's console-data: the VGA font, glyph number = CP437 code.
inline constexpr const char* kConsoleDataFontPath = "/usr/share/consolefonts/default8x16.psf.gz";
// Debian's unifont: glyphs by Unicode character.
inline constexpr const char* kUnifontHexPath = "/usr/share/unifont/unifont.hex";

class Font {
 public:
  // One byte per pixel row, top row first; bit 7 is the leftmost pixel.
  using Glyph = std::array<std::uint8_t, kGlyphHeightPx>;

  explicit Font(const std::array<Glyph, 256>& glyphs) : glyphs_(glyphs) {}

  const Glyph& GlyphOf(std::uint8_t code) const { return glyphs_[code]; }
  bool Ink(std::uint8_t code, int x, int y) const {
    return ((glyphs_[code][static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
  }

 private:
  std::array<Glyph, 256> glyphs_;
};

// A PSF1 or PSF2 font of 8 x 16 glyphs (already inflated). When the font
// carries a Unicode table, each CP437 code takes the glyph of its Unicode
// character; without one, glyph number n is code n.
std::optional<Font> ParsePsf(std::span<const std::uint8_t> bytes, std::string& problem);

// GNU Unifont's .hex lines, "XXXX:" and 32 hex digits for an 8 x 16 glyph;
// each CP437 code takes the glyph of its Unicode character.
std::optional<Font> ParseUnifontHex(std::string_view text, std::string& problem);

// A font of either kind, already inflated, told apart by its content.
std::optional<Font> ParseFont(std::span<const std::uint8_t> bytes, std::string& problem);

// A font file of either kind, gzip-compressed or not (zlib).
std::optional<Font> LoadFontFile(const std::string& path, std::string& problem);

// The first of the files that loads; `problem` says why each one failed.
std::optional<Font> LoadFirstFont(std::span<const std::string> paths, std::string& problem);

// console-data's VGA font, else Unifont.
std::optional<Font> LoadPcFont(std::string& problem);

}  // namespace hairylark
