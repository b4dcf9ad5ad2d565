#pragma once
// The speed of the PC's text screen. A display that draws far faster than
// the PC (a window) holds each update back until the PC would have shown
// it, so that animations without pauses of their own, such as the logo
// slide, run at the speed the programs were made for.

#include <cstdint>

#include "hairylark/devices.h"
#include "hairylark/screen.h"
#include "hairylark/settings.h"

namespace hairylark {

// Each console operation costs a fixed time, and each cell it wrote (changed
// or not) a little more; an operation that rewrites a whole region at once (a clear, a
// scroll, a screen image) costs no more than one row.
inline constexpr std::int64_t kPacePerUpdateNs = 120'000;
inline constexpr std::int64_t kPacePerCellNs = 160'000;
inline constexpr int kPaceMostCellsPerUpdate = kColumns;
// Debt below this is carried over rather than slept off, so that sleeps
// stay long enough for the clock to keep them.
inline constexpr std::int64_t kPaceSlackNs = 4 * kNanosPerMilli;

// What an update of the screen costs at the PC's speed.
std::int64_t PcUpdateCostNs(const ScreenChanges& changes);

class OutputPace {
 public:
  // Debt below slack_ns is carried over: a display whose every sleep costs
  // a turn of an event loop (the browser's page) sleeps a frame at a time.
  OutputPace(Clock& clock, PaceMode mode, std::int64_t slack_ns = kPaceSlackNs)
      : clock_(clock), mode_(mode), slack_ns_(slack_ns) {}

  // Returns once the PC would have finished the update (at once when
  // pacing is off).
  void Pay(const ScreenChanges& changes);

 private:
  Clock& clock_;
  PaceMode mode_;
  std::int64_t slack_ns_;
  std::int64_t due_ns_ = 0;
};

}  // namespace hairylark
