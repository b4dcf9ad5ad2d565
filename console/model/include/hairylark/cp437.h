#pragma once
// The PC's character set, code page 437, as Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hairylark {

// The Unicode character each CP437 byte shows as: the graphic forms for the
// control range (0x01 the smiling face U+263A, 0x10 U+25BA, ...), 0x7F the
// house U+2302. 0x00, 0x20 and 0xFF all show as blanks (U+0020).
char32_t Cp437Glyph(std::uint8_t code);

// The ASCII character that stands in for it where the terminal cannot show
// UTF-8: the letter without its accent, '+' '-' '|' '=' for the line
// characters, '#' '_' '"' for the full, lower and upper half blocks, and so
// on. Blanks (0x00, 0x20, 0xFF) stay blanks, and nothing else is one.
char Cp437Ascii(std::uint8_t code);

// The same character encoded as UTF-8.
const std::string& Cp437Utf8(std::uint8_t code);

// Appends a Unicode character as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

// The characters of a UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The CP437 byte that shows a Unicode character, for text typed on today's
// keyboards: U+0020 gives 0x20, and characters the PC cannot show give
// nothing.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t character);

}  // namespace hairylark
