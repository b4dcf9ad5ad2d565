#pragma once
// The small interfaces behind which the console finds its devices. Each has
// a real back end (terminal, window, redirected stream, system clock, tune
// player) chosen at start, and a simulated one for tests
// (hairylark/simulated.h).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "hairylark/screen.h"

namespace hairylark {

inline constexpr std::int64_t kNanosPerMilli = 1'000'000;
inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
inline constexpr std::int64_t kNanosPerDay = 86'400 * kNanosPerSecond;
// How often a display is looked after while the program waits, by default.
inline constexpr std::int64_t kIdleSliceNs = 10 * kNanosPerMilli;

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
  // By when the display wants Idle called again while the program waits:
  // the console's timed waits sleep no longer. By default every 10 ms, for
  // displays that poll (a terminal's size, a window's events); a display
  // that is woken by what it waits for says when its next blink turn is.
  virtual std::int64_t NextIdleNs(std::int64_t now_ns) { return now_ns + kIdleSliceNs; }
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

// One key as the PC's keyboard gave it: the byte of its character, or, for
// a key without one (cursor and function keys, Home, End, PgUp, PgDn, Ins,
// Del, Alt combinations), 0x00 and the PC's scan code of the key (0x48 for
// Up; 0x00 where the PC had no such key).
struct PcKey {
  std::uint8_t code = 0;
  std::uint8_t scan_code = 0;

  friend bool operator==(const PcKey&, const PcKey&) = default;
};

struct KeyPoll {
  enum class Kind { kKey, kNone, kEndOfInput };
  Kind kind = Kind::kNone;
  std::uint8_t key = 0;
  std::uint8_t scan_code = 0;  // for a key 0x00: the PC's scan code, as in PcKey
};

// Keystrokes in the order they were typed; a key without a character
// arrives as 0x00 with the PC's scan code beside it, where the source knows
// it (a redirected input's bytes are keys as they are).
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits at most max_wait_ns for a key. kNone means none came in time;
  // kEndOfInput that no key will ever come. The console waits in such
  // slices so that between them it can look at termination requests and
  // let the display blink (Display::Idle). A key source that does both
  // itself, being its display's own keyboard, may wait on past the slice
  // until a key or a termination request comes: the browser's page, where
  // every wake-up costs the page a turn of its event loop. A max_wait_ns
  // of 0 never waits: it only looks whether a key has come.
  virtual KeyPoll WaitForKey(std::int64_t max_wait_ns) = 0;
  // Drops every key typed so far and not yet read.
  virtual void DiscardTypeAhead() = 0;
};

// Called by the tune whenever it must wait (queue full, foreground mode)
// with the monotonic time it wants to go on at. It returns at that time, or
// throws to end the program (break, termination).
using TuneWait = std::function<void(std::int64_t monotonic_ns)>;

// The tune behind PlayTune and StopTune: the Music Macro Language played on
// the tone generator, on a timer of its own (hairylark/tune_player.h).
class TunePlayback {
 public:
  virtual ~TunePlayback() = default;
  // Interprets the string and queues its sounds, waiting through `wait`
  // while the queue is full, and in foreground mode until they have played.
  // Returns false for a malformed string, after queueing what came before
  // the bad command.
  virtual bool Play(std::string_view mml, const TuneWait& wait) = 0;
  // Queues one tone of the frequency and length (rounded to the tune's
  // ticks) behind what is playing, and waits as Play does in the mode the
  // tune is in. Returns false, queueing nothing, for a frequency or a
  // length out of range.
  virtual bool Sound(int frequency_hz, double seconds, const TuneWait& wait) = 0;
  // Silences the output at once and empties the queue.
  virtual void Stop() = 0;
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
