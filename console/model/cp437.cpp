#include "hairylark/cp437.h"

#include <array>
#include <string_view>

namespace hairylark {

namespace {

// Sixteen CP437 codes a row, 0x00 to 0xFF. The control range shows its
// graphic forms; 0x10 and 0x11 use the pointers U+25BA and U+25C4, which no
// terminal turns into emoji.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 0x50
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 0x60
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 0x70
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' ',
};

// The ASCII stand-ins, for terminals that cannot show UTF-8, sixteen codes
// a row as above: letters without their accents, '+' '-' '|' '=' for the
// lines, '#' for the full block, '_' and '"' for its lower and upper
// halves, shades from '.' to '%'. Only 0x00, 0x20 and 0xFF are blanks.
// clang-format off
constexpr std::string_view kAscii =
    " @@v***o#o#mfdd*"    // 0x00
    "><|!PS=|^v><L-^v"    // 0x10
    " !\"#$%&'()*+,-./"   // 0x20
    "0123456789:;<=>?"    // 0x30
    "@ABCDEFGHIJKLMNO"    // 0x40
    "PQRSTUVWXYZ[\\]^_"   // 0x50
    "`abcdefghijklmno"    // 0x60
    "pqrstuvwxyz{|}~^"    // 0x70
    "CueaaaaceeeiiiAA"    // 0x80
    "EaAooouuyOUcLYPf"    // 0x90
    "aiounNao?--%%!<>"    // 0xA0
    ".:%|++++++|+++++"    // 0xB0
    "++++-++++++++=++"    // 0xC0
    "+++++++++++#_[]\""   // 0xD0
    "aBGpSsutFTOd8fen"    // 0xE0
    "=+><()/~o..vn2# ";   // 0xF0
// clang-format on
static_assert(kAscii.size() == 256);

std::array<std::string, 256> EncodeAll() {
  std::array<std::string, 256> encoded;
  for (std::size_t code = 0; code < encoded.size(); ++code) {
    AppendUtf8(encoded[code], kGlyphs[code]);
  }
  return encoded;
}

}  // namespace

char32_t Cp437Glyph(std::uint8_t code) { return kGlyphs[code]; }

char Cp437Ascii(std::uint8_t code) { return kAscii[code]; }

const std::string& Cp437Utf8(std::uint8_t code) {
  static const std::array<std::string, 256> encoded = EncodeAll();
  return encoded[code];
}

void AppendUtf8(std::string& out, char32_t character) {
  const auto value = static_cast<std::uint32_t>(character);
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string characters;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t extra = 0;
    std::uint32_t value = lead;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      value = lead & 0x1FU;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      value = lead & 0x0FU;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      value = lead & 0x07U;
    } else if (lead >= 0x80) {
      extra = text.size();  // a stray continuation byte or an invalid lead
    }
    bool well_formed = at + extra < text.size();
    for (std::size_t next = 1; well_formed && next <= extra; ++next) {
      const auto byte = static_cast<std::uint8_t>(text[at + next]);
      well_formed = (byte & 0xC0) == 0x80;
      value = value << 6 | (byte & 0x3FU);
    }
    if (!well_formed) {
      characters.push_back(U'\uFFFD');
      ++at;
      continue;
    }
    characters.push_back(static_cast<char32_t>(value));
    at += extra + 1;
  }
  return characters;
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t character) {
  // 0x00 and 0xFF show as blanks too; a typed blank is 0x20.
  for (std::size_t code = 0x01; code < 0xFF; ++code) {
    if (kGlyphs[code] == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

}  // namespace hairylark
