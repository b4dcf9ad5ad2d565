#pragma once
// The browser's clock. A program's waits yield to the browser (Asyncify):
// the page goes on drawing, taking keys and playing sound while the
// program sleeps, and the program's own code stays a straight line of
// waits.

#include <cstdint>

#include "hairylark/devices.h"

namespace hairylark {

// The page's monotonic clock (performance.now()) for waiting; the time of
// day is read once at start and moves on with it, so that the two keep in
// step, as a PC's timer ticks did.
class WebClock : public Clock {
 public:
  WebClock();

  std::int64_t MonotonicNs() override;
  std::int64_t TimeOfDayNs() override;
  // Yields to the browser until the deadline, or until a key or the break
  // key is pressed, so that the program looks at it at once (as a signal
  // ends the system clock's sleeps).
  void SleepUntil(std::int64_t monotonic_ns) override;
  // Yields to the browser for the milliseconds (a negative time: until a
  // key or the page lets the program go), or less when a key comes.
  void Yield(double milliseconds);
  // When the program last came back from yielding to the browser.
  std::int64_t LastYieldNs() const { return last_yield_ns_; }

 private:
  std::int64_t start_monotonic_ns_ = 0;
  std::int64_t start_time_of_day_ns_ = 0;
  std::int64_t last_yield_ns_ = 0;
};

}  // namespace hairylark
