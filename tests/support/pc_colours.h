#pragma once
// The sixteen colours of the PC's text screen, 0xRRGGBB, written out apart
// from the console's palette (console/palette.h): a test that compares the
// colours drawn with these finds a wrong entry there, which a comparison
// with the palette itself would pass.

#include <array>
#include <cstdint>

#include "hairylark/palette.h"

namespace hairylark::testing {

inline constexpr std::array<std::uint32_t, 16> kPcColoursHex = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Colour 0 to 15.
constexpr Rgb PcColour(int colour) {
  const std::uint32_t hex = kPcColoursHex[static_cast<std::size_t>(colour)];
  return Rgb{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
             static_cast<std::uint8_t>(hex)};
}

}  // namespace hairylark::testing
