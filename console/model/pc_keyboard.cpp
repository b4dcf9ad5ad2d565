#include "hairylark/pc_keyboard.h"

#include <string_view>

namespace hairylark {

namespace {

// The keys without a character that give codes of their own with a
// modifier, as the IBM PC's keyboard BIOS reports them (the enhanced
// keyboard's extended codes for F11, F12 and the Ctrl and Alt forms of the
// cursor keys).
struct ModifiedKey {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// clang-format off
constexpr ModifiedKey kModifiedKeys[] = {
    // plain  Shift  Ctrl   Alt
    {0x3B,    0x54,  0x5E,  0x68},  // F1
    {0x3C,    0x55,  0x5F,  0x69},  // F2
    {0x3D,    0x56,  0x60,  0x6A},  // F3
    {0x3E,    0x57,  0x61,  0x6B},  // F4
    {0x3F,    0x58,  0x62,  0x6C},  // F5
    {0x40,    0x59,  0x63,  0x6D},  // F6
    {0x41,    0x5A,  0x64,  0x6E},  // F7
    {0x42,    0x5B,  0x65,  0x6F},  // F8
    {0x43,    0x5C,  0x66,  0x70},  // F9
    {0x44,    0x5D,  0x67,  0x71},  // F10
    {0x85,    0x87,  0x89,  0x8B},  // F11
    {0x86,    0x88,  0x8A,  0x8C},  // F12
    {0x47,    0x47,  0x77,  0x97},  // Home
    {0x48,    0x48,  0x8D,  0x98},  // Up
    {0x49,    0x49,  0x84,  0x99},  // PgUp
    {0x4B,    0x4B,  0x73,  0x9B},  // Left
    {0x4D,    0x4D,  0x74,  0x9D},  // Right
    {0x4F,    0x4F,  0x75,  0x9F},  // End
    {0x50,    0x50,  0x91,  0xA0},  // Down
    {0x51,    0x51,  0x76,  0xA1},  // PgDn
    {0x52,    0x52,  0x92,  0xA2},  // Ins
    {0x53,    0x53,  0x93,  0xA3},  // Del
};
// clang-format on

// The rows of the US keyboard whose keys give Alt codes, each row's keys
// numbered on from its first.
struct KeyRow {
  std::string_view keys;
  std::uint8_t first_scan_code;
};

constexpr KeyRow kAltRows[] = {
    {"1234567890-=", 0x78},  // Alt-1 0x78 ... Alt-0 0x81, Alt-- 0x82, Alt-= 0x83
    {"qwertyuiop", 0x10},
    {"asdfghjkl", 0x1E},
    {"zxcvbnm", 0x2C},
};

}  // namespace

std::uint8_t ModifiedScanCode(std::uint8_t plain_scan_code, KeyModifier modifier) {
  for (const ModifiedKey& key : kModifiedKeys) {
    if (key.plain != plain_scan_code) {
      continue;
    }
    switch (modifier) {
      case KeyModifier::kNone:
        return key.plain;
      case KeyModifier::kShift:
        return key.shift;
      case KeyModifier::kCtrl:
        return key.ctrl;
      case KeyModifier::kAlt:
        return key.alt;
    }
  }
  return plain_scan_code;
}

std::uint8_t AltScanCode(char32_t character) {
  if (character >= U'A' && character <= U'Z') {
    character += U'a' - U'A';
  }
  for (const KeyRow& row : kAltRows) {
    for (std::size_t at = 0; at < row.keys.size(); ++at) {
      if (static_cast<char32_t>(row.keys[at]) == character) {
        return static_cast<std::uint8_t>(row.first_scan_code + at);
      }
    }
  }
  return 0x00;
}

}  // namespace hairylark
