#pragma once
// The PC's blink: the rate at which blinking cells and the cursor turn, for
// every display that shows them.

#include <cstdint>

#include "hairylark/devices.h"

namespace hairylark {

// Which half of their blink blinking cells and the cursor are in. A
// blinking cell shows its glyph while on and only its background while off,
// so a full block shows its foreground, then its background.
struct BlinkPhase {
  bool cells_on = true;
  bool cursor_on = true;
};

// The PC's display drew 70 frames a second; the blink bit turned every 16
// frames (about 0.23 s) and the cursor every 8, all blinking cells together.
inline constexpr std::int64_t kPcFrameNs = kNanosPerSecond / 70;
inline constexpr std::int64_t kBlinkPhaseNs = 16 * kPcFrameNs;
inline constexpr std::int64_t kCursorBlinkPhaseNs = 8 * kPcFrameNs;

// The phase at a moment of the monotonic clock; both start on at 0.
constexpr BlinkPhase BlinkPhaseAt(std::int64_t monotonic_ns) {
  return BlinkPhase{(monotonic_ns / kBlinkPhaseNs) % 2 == 0,
                    (monotonic_ns / kCursorBlinkPhaseNs) % 2 == 0};
}

}  // namespace hairylark
