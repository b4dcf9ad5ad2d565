#pragma once
// Screen images as people edit and look at them: a text form (the head,
// then the page's characters and colours as two pictures of 25 rows, with a
// legend of the colours), the screen image file itself, and the page drawn
// in a terminal in 24-bit colour.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/screen_image.h"
#include "hairylark/screen.h"

namespace hairylark::tools {

using Page = std::array<ScreenCell, kCellCount>;

// What FLIPSIE's cleared board screen holds: blanks in colour 15 on 0.
inline constexpr ScreenCell kClearedCell{kBlank, Attribute(15, 0)};

// A screen image: its head and the page its data are laid out on. The file
// holds the page's bytes from header.offset to header.offset +
// header.length - 1 (two bytes a cell, the character code first); the
// cells outside them are not part of it and stay cleared.
struct ScreenPicture {
  board::ScreenImageHeader header{.length = kScreenBytes};
  Page cells = FilledPage();

  static Page FilledPage() {
    Page page{};
    page.fill(kClearedCell);
    return page;
  }
  friend bool operator==(const ScreenPicture&, const ScreenPicture&) = default;
};

struct ParsedPicture {
  std::optional<ScreenPicture> picture;
  std::string error;  // "line N: ..." when picture is empty
};

ParsedPicture ParsePictureText(std::string_view text);
std::string FormatPictureText(const ScreenPicture& picture);

// The screen image file's bytes. The header's offset and length must lie
// within the page, as ParsePictureText makes sure.
std::string EncodeScreenImage(const ScreenPicture& picture);

struct DecodedImage {
  std::optional<ScreenPicture> picture;
  // Why the file could not be decoded, or what of it the picture lost.
  std::vector<std::string> notes;
};

// A screen image file's bytes as a picture. The data are laid out at
// offset + k whatever the segment says; bytes past the page or after the
// data, and a head that promises more data than the file holds, are noted
// (and the length cut to what the picture keeps).
DecodedImage DecodeScreenImage(std::string_view file);

// The page in 24-bit colour, one line a row, for a terminal; blinking cells
// use the terminal's blink.
std::string RenderAnsi(const Page& cells);

// The code points of a UTF-8 text; nullopt when it is not UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// The character the text form shows for a CP437 code: its glyph, except
// that 0x00 is U+2400 and 0xFF U+00A0, so that every code has its own.
char32_t TextGlyph(std::uint8_t code);

}  // namespace hairylark::tools
