#pragma once
// The small interfaces behind which the console finds its devices. Each has
// a real back end (terminal, redirected stream, system clock) chosen at
// start, and a simulated one for tests (console/simulated.h).

#include <atomic>
#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace hairylark {

inline constexpr std::int64_t kNanosPerMilli = 1'000'000;
inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
inline constexpr std::int64_t kNanosPerDay = 86'400 * kNanosPerSecond;

// Time: a monotonic clock for waiting and the local time of day for
// ClockSeconds. A simulated clock keeps both in step and moves only when
// somebody sleeps.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t MonotonicNs() = 0;
  // Nanoseconds since local midnight, 0 to kNanosPerDay - 1.
  virtual std::int64_t TimeOfDayNs() = 0;
  // Returns once MonotonicNs() has reached the deadline (at once if it has).
  virtual void SleepUntil(std::int64_t monotonic_ns) = 0;
};

// Where the screen is shown when standard output is the console.
class Display {
 public:
  virtual ~Display() = default;
  // Called after every console operation that changed something.
  virtual void Show(const Screen& screen, const ScreenChanges& changes) = 0;
  // Called over and over while the program waits (keys, pauses, tune), so
  // that a display can blink or redraw after a resize.
  virtual void Idle(const Screen& /*screen*/) {}
  // Called as the program starts to wait for each key it reads, so that a
  // display that cannot follow every change shows the page it waits on.
  virtual void AwaitKey(const Screen& /*screen*/) {}
  // Called once after the program has ended (not when it was terminated):
  // a display that goes away with the process, a window, keeps the final
  // page up until the user dismisses it, as the PC's screen stayed.
  virtual void HoldFinalPage(const Screen& /*screen*/) {}
};

// Standard output when it is redirected: bytes go out as they are.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void Write(std::string_view bytes) = 0;
};

struct KeyPoll {
  enum class Kind { kKey, kNone, kEndOfInput };
  Kind kind = Kind::kNone;
  std::uint8_t key = 0;
};

// Keystrokes in the order they were typed, one byte each; a key without a
// character arrives as 0x00.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits at most max_wait_ns for a key. kNone means none came in time;
  // kEndOfInput that no key will ever come.
  virtual KeyPoll WaitForKey(std::int64_t max_wait_ns) = 0;
  // Drops every key typed so far and not yet read.
  virtual void DiscardTypeAhead() = 0;
};

// Requests that arrive from outside the program's thread: the break key and
// termination signals. Lock-free atomics, so signal handlers may set them.
class Interrupts {
 public:
  void RequestBreak() noexcept { break_requested_.store(true); }
  bool TakeBreakRequest() noexcept { return break_requested_.exchange(false); }
  void RequestTermination(int signal_number) noexcept { termination_signal_.store(signal_number); }
  int TerminationSignal() const noexcept { return termination_signal_.load(); }

 private:
  std::atomic<bool> break_requested_{false};
  std::atomic<int> termination_signal_{0};
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
};

}  // namespace hairylark
