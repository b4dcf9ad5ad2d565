/*
 * Turns the bytes of a PSF1, PSF2 or Unifont file into a Font of 256 glyphs in CP437 order.
 * ParseFont chooses the reader by the first bytes. The PSF readers check the header, read the
 * Unicode table if there is one and leave the choice of glyphs to PickGlyphs; the Unifont reader
 * gathers bitmaps line by line. A font is returned only when each code has a glyph. Otherwise the
 * result is empty and problem holds a phrase without a subject, such as "is cut short", for a
 * caller to put after a file's name.
 */
#include "hairylark/font.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>

#include "hairylark/cp437.h"

namespace hairylark {

namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Has512Glyphs = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02;
constexpr std::uint8_t kPsf1HasSequences = 0x04;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::size_t kPsf1HeaderBytes = 4;
constexpr std::size_t kPsf2HeaderBytes = 32;
constexpr std::size_t kHexDigitsPerGlyph = std::size_t{kGlyphHeightPx} * 2;

// Where each Unicode character's glyph is in a font: glyph numbers or
// Unifont's bitmaps.
template <typename Where>
using GlyphsByCharacter = std::map<char32_t, Where>;

// digits is the least width: 0x41 with 4 gives 0041, while a larger value takes the digits it
// needs. A 32-bit value has at most 8, so text has room for widths up to 15.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string CharacterName(std::uint8_t code) {
  return "U+" + Hex(static_cast<std::uint32_t>(Cp437Glyph(code)), 4) + " (CP437 0x" + Hex(code, 2) +
         ")";
}

// Gives the same value on machines of either byte order. The caller has to make sure that four
// bytes are there: ParsePsf2 checks for 32 before its last read at 28.
std::uint32_t ReadLittle32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// PSF1's table: per glyph, 16-bit characters up to 0xFFFF; after 0xFFFE
// come sequences of combining characters, which the PC's font never needs.
GlyphsByCharacter<std::size_t> ReadPsf1Table(std::span<const std::uint8_t> table,
                                             std::size_t glyph_count) {
  GlyphsByCharacter<std::size_t> glyphs;
  std::size_t glyph = 0;
  bool in_sequences = false;
  for (std::size_t at = 0; at + 1 < table.size() && glyph < glyph_count; at += 2) {
    const auto value = static_cast<char32_t>(table[at] | table[at + 1] << 8);
    if (value == 0xFFFF) {
      ++glyph;
      in_sequences = false;
    } else if (value == 0xFFFE) {
      in_sequences = true;
    } else if (!in_sequences) {
      // emplace keeps the first glyph listed for a character. The bytes 41 00 FF FF give U+0041 to
      // the current glyph and then go on to the next.
      glyphs.emplace(value, glyph);
    }
  }
  return glyphs;
}

// PSF2's table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts the
// sequences.
GlyphsByCharacter<std::size_t> ReadPsf2Table(std::span<const std::uint8_t> table,
                                             std::size_t glyph_count) {
  GlyphsByCharacter<std::size_t> glyphs;
  std::size_t glyph = 0;
  std::size_t at = 0;
  bool in_sequences = false;
  while (at < table.size() && glyph < glyph_count) {
    const std::uint8_t lead = table[at];
    if (lead == 0xFF) {
      ++glyph;
      in_sequences = false;
      ++at;
      continue;
    }
    if (lead == 0xFE) {
      in_sequences = true;
      ++at;
      continue;
    }
    // The lead byte tells how long the character is: 0xE2 means three bytes. UTF-8 has no bytes
    // 0xFE and 0xFF, so the two marks cannot be mistaken for text.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character cut off by the table's end is clipped to the bytes there are; the step by length
    // then passes the end and the loop stops.
    const std::string_view text(reinterpret_cast<const char*>(table.data() + at),
                                std::min(length, table.size() - at));
    const std::u32string characters = DecodeUtf8(text);
    if (!in_sequences && characters.size() == 1) {
      glyphs.emplace(characters.front(), glyph);
    }
    at += length;
  }
  return glyphs;
}

// Without a table, code 0x41 is glyph 65, whose rows start at byte 65 * 16 = 1040. With one, the
// numbers found lie below glyph_count because the table readers stop there, so a font of fewer
// than 256 glyphs can pass if it covers each character. bitmaps has to hold glyph_count glyphs of
// at least 16 bytes.
std::optional<Font> PickGlyphs(std::span<const std::uint8_t> bitmaps, std::size_t glyph_count,
                               std::size_t bytes_per_glyph,
                               const std::optional<GlyphsByCharacter<std::size_t>>& table,
                               std::string& problem) {
  std::array<Font::Glyph, 256> glyphs{};
  for (int code = 0; code < 256; ++code) {
    auto number = static_cast<std::size_t>(code);
    if (table) {
      const auto found = table->find(Cp437Glyph(static_cast<std::uint8_t>(code)));
      if (found == table->end()) {
        problem = "has no glyph for " + CharacterName(static_cast<std::uint8_t>(code));
        return std::nullopt;
      }
      number = found->second;
    }
    if (number >= glyph_count) {
      problem = "has fewer than 256 glyphs";
      return std::nullopt;
    }
    std::copy_n(bitmaps.begin() + static_cast<std::ptrdiff_t>(number * bytes_per_glyph),
                kGlyphHeightPx, glyphs[static_cast<std::size_t>(code)].begin());
  }
  return Font(glyphs);
}

std::optional<Font> ParsePsf1(std::span<const std::uint8_t> bytes, std::string& problem) {
  if (bytes.size() < kPsf1HeaderBytes) {
    problem = "is cut short";
    return std::nullopt;
  }
  const std::uint8_t mode = bytes[2];
  const std::size_t height = bytes[3];
  const std::size_t glyph_count = (mode & kPsf1Has512Glyphs) != 0 ? 512 : 256;
  if (height != kGlyphHeightPx) {
    problem = "has glyphs " + std::to_string(height) + " pixels high, not 16";
    return std::nullopt;
  }
  // The table follows the glyphs: it starts at 4 + 256 * 16 = 4100, or at 8196 with 512 glyphs.
  const std::size_t table_at = kPsf1HeaderBytes + glyph_count * height;
  if (bytes.size() < table_at) {
    problem = "is cut short";
    return std::nullopt;
  }
  // Stays unset when the font carries no table. A table that is there but empty is different:
  // PickGlyphs then finds no character and fails at code 0.
  std::optional<GlyphsByCharacter<std::size_t>> table;
  if ((mode & (kPsf1HasTable | kPsf1HasSequences)) != 0) {
    table = ReadPsf1Table(bytes.subspan(table_at), glyph_count);
  }
  return PickGlyphs(bytes.subspan(kPsf1HeaderBytes, glyph_count * height), glyph_count, height,
                    table, problem);
}

std::optional<Font> ParsePsf2(std::span<const std::uint8_t> bytes, std::string& problem) {
  if (bytes.size() < kPsf2HeaderBytes) {
    problem = "is cut short";
    return std::nullopt;
  }
  const std::size_t header_bytes = ReadLittle32(bytes, 8);
  const std::uint32_t flags = ReadLittle32(bytes, 12);
  const std::size_t glyph_count = ReadLittle32(bytes, 16);
  const std::size_t bytes_per_glyph = ReadLittle32(bytes, 20);
  const std::uint32_t height = ReadLittle32(bytes, 24);
  const std::uint32_t width = ReadLittle32(bytes, 28);
  if (width != kGlyphWidthPx || height != kGlyphHeightPx) {
    problem =
        "has " + std::to_string(width) + " x " + std::to_string(height) + " glyphs, not 8 x 16";
    return std::nullopt;
  }
  // The count is held against the file's size before it is multiplied, so a wild count from a
  // damaged header is turned down early. A 32-byte header and 256 glyphs need 32 + 4096 = 4128
  // bytes.
  if (bytes_per_glyph != kGlyphHeightPx || header_bytes < kPsf2HeaderBytes ||
      glyph_count > bytes.size() || bytes.size() < header_bytes + glyph_count * bytes_per_glyph) {
    problem = "is cut short or damaged";
    return std::nullopt;
  }
  const std::size_t table_at = header_bytes + glyph_count * bytes_per_glyph;
  std::optional<GlyphsByCharacter<std::size_t>> table;
  if ((flags & kPsf2HasTable) != 0) {
    table = ReadPsf2Table(bytes.subspan(table_at), glyph_count);
  }
  return PickGlyphs(bytes.subspan(header_bytes, glyph_count * bytes_per_glyph), glyph_count,
                    bytes_per_glyph, table, problem);
}

}  // namespace

std::optional<Font> ParsePsf(std::span<const std::uint8_t> bytes, std::string& problem) {
  if (StartsWith(bytes, kPsf1Magic)) {
    return ParsePsf1(bytes, problem);
  }
  if (StartsWith(bytes, kPsf2Magic)) {
    return ParsePsf2(bytes, problem);
  }
  problem = "is not a PSF font";
  return std::nullopt;
}

std::optional<Font> ParseUnifontHex(std::string_view text, std::string& problem) {
  std::set<char32_t> wanted;
  for (int code = 0; code < 256; ++code) {
    wanted.insert(Cp437Glyph(static_cast<std::uint8_t>(code)));
  }
  GlyphsByCharacter<Font::Glyph> bitmaps;
  while (!text.empty()) {
    // find gives npos on a last line without a newline; both min calls then stop at the end of the
    // text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::size_t colon = line.find(':');
    std::uint32_t character = 0;
    // Lines for other characters are skipped before their digits are counted, so a 16 x 16 glyph
    // with 64 digits is an error only for a wanted character.
    if (colon == std::string_view::npos ||
        std::from_chars(line.data(), line.data() + colon, character, 16).ptr !=
            line.data() + colon ||
        wanted.count(character) == 0) {
      continue;
    }
    const std::string_view digits = line.substr(colon + 1);
    if (digits.size() != kHexDigitsPerGlyph) {
      problem = "has no 8 x 16 glyph for U+" + Hex(character, 4);
      return std::nullopt;
    }
    Font::Glyph glyph{};
    // Row 1 reads digits 2 and 3. from_chars stops at the first character that is not a hex digit,
    // so an end short of both marks the line as damaged.
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      if (std::from_chars(digits.data() + 2 * row, digits.data() + 2 * row + 2, glyph[row], 16)
              .ptr != digits.data() + 2 * row + 2) {
        problem = "has a damaged line for U+" + Hex(character, 4);
        return std::nullopt;
      }
    }
    // A later line for the same character replaces an earlier one.
    bitmaps[character] = glyph;
  }
  std::array<Font::Glyph, 256> glyphs{};
  for (int code = 0; code < 256; ++code) {
    const auto bitmap = bitmaps.find(Cp437Glyph(static_cast<std::uint8_t>(code)));
    if (bitmap == bitmaps.end()) {
      problem = "has no glyph for " + CharacterName(static_cast<std::uint8_t>(code));
      return std::nullopt;
    }
    glyphs[static_cast<std::size_t>(code)] = bitmap->second;
  }
  return Font(glyphs);
}

std::optional<Font> ParseFont(std::span<const std::uint8_t> bytes, std::string& problem) {
  if (StartsWith(bytes, kPsf1Magic) || StartsWith(bytes, kPsf2Magic)) {
    return ParsePsf(bytes, problem);
  }
  // Whatever lacks a PSF start is read as Unifont text; an empty file thus fails for want of a
  // glyph for code 0.
  return ParseUnifontHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         problem);
}

}  // namespace hairylark
