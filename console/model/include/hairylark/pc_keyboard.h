#pragma once
// The PC's keyboard as its programs read it. A key without a character
// gives 0x00 and the key's scan code (hairylark/devices.h, PcKey); held with
// Shift, Ctrl or Alt, many of those keys, and Alt with a letter or a digit,
// give scan codes of their own. Each display's key table names the plain
// scan code of each of its keys; these give the codes of the combinations.

#include <cstdint>

namespace hairylark {

// As the PC's keyboard weighed them when several are held: Alt before
// Ctrl before Shift.
enum class KeyModifier : std::uint8_t { kNone, kShift, kCtrl, kAlt };

// The scan code of a key without a character, held with the modifier, from
// its plain scan code: Ctrl-Left 0x73 for Left 0x4B, Shift-F1 0x54 for F1
// 0x3B. A combination the PC's keyboard gave no code of its own keeps the
// plain one (Shift with the cursor keys).
std::uint8_t ModifiedScanCode(std::uint8_t plain_scan_code, KeyModifier modifier);

// The scan code of Alt held with the key of a character, as the PC's US
// keyboard has its keys: Alt-A 0x1E, Alt-1 0x78. 0x00 for a character whose
// key gives none.
std::uint8_t AltScanCode(char32_t character);

}  // namespace hairylark
