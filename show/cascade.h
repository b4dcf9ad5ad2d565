#pragma once
// The staircase of coloured blocks between the motto sign and the
// producer's frame: seven stairs from right to left, each one block taller
// than the one before and in the next colour, built bottom up, one block
// every 0.15 s.

#include "hairylark/console.h"

namespace hairylark::show {

inline constexpr float kCascadeStepSeconds = 0.15F;

void DrawColourCascade(Console& console);

}  // namespace hairylark::show
