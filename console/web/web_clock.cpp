/*
 * Derives the console's time from the browser's clocks, in nanoseconds, and waits by yielding to
 * the page.
 */
#include "hairylark/web_clock.h"

#include <emscripten/emscripten.h>

#include <cmath>

#include "private/page_bridge.h"

namespace hairylark {

WebClock::WebClock()
    : start_monotonic_ns_(MonotonicNs()),
      start_time_of_day_ns_(std::llround(page::TimeOfDayMs() * kNanosPerMilli)),
      last_yield_ns_(start_monotonic_ns_) {}

std::int64_t WebClock::MonotonicNs() {
  return std::llround(emscripten_get_now() * kNanosPerMilli);
}

std::int64_t WebClock::TimeOfDayNs() {
  // The time of day is read only at construction; monotonic time carries it on, wrapping at
  // midnight: 23:59:59 plus two seconds gives 00:00:01.
  return (start_time_of_day_ns_ + (MonotonicNs() - start_monotonic_ns_)) % kNanosPerDay;
}

void WebClock::SleepUntil(std::int64_t monotonic_ns) {
  const std::int64_t wait_ns = monotonic_ns - MonotonicNs();
  // A moment already past returns without yielding, leaving last_yield_ns_ unchanged.
  if (wait_ns > 0) {
    Yield(static_cast<double>(wait_ns) / kNanosPerMilli);
  }
}

void WebClock::Yield(double milliseconds) {
  page::WaitForInput(milliseconds);
  // Taken after the wait, so WebPage::WaitForKey counts its polling time from the yield's end.
  last_yield_ns_ = MonotonicNs();
}

}  // namespace hairylark
