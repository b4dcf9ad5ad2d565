#pragma once
// The PC's character set, code page 437, as Unicode.

#include <cstdint>
#include <string>

namespace hairylark {

// The Unicode character each CP437 byte shows as: the graphic forms for the
// control range (0x01 the smiling face U+263A, 0x10 U+25BA, ...), 0x7F the
// house U+2302. 0x00, 0x20 and 0xFF all show as blanks (U+0020).
char32_t Cp437Glyph(std::uint8_t code);

// The same character encoded as UTF-8.
const std::string& Cp437Utf8(std::uint8_t code);

// Appends a Unicode character as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace hairylark
