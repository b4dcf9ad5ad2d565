#pragma once
// The queue of sounds waiting to be played and the timeline they are played
// on. Pure: every method takes the time it is asked at, so the real player
// (a playback thread on the monotonic clock) and tests in simulated time
// share this one piece of logic.
//
// Sounds that follow one another without a break form a run. A run begins
// when a sound is appended while nothing sounds; each later sound of the run
// starts at the sum of the ticks before it, counted from that moment, so
// rounding never adds up into drift.

#include <array>
#include <cstdint>
#include <optional>

#include "hairylark/tune_language.h"

namespace hairylark {

// A tick is 2048/1193182 s.
inline constexpr std::int64_t kTickNumerator = 2048;
inline constexpr std::int64_t kTickDenominator = 1193182;

// Nanoseconds from the start of a run to the given tick, rounded down.
std::int64_t TicksToNs(std::int64_t ticks);
// Sample position of the given tick at the given rate, to the nearest.
std::int64_t TicksToSamples(std::int64_t ticks, std::int64_t samples_per_second);

struct ScheduledSound {
  TuneSound sound;
  std::int64_t run_start_ns = 0;  // monotonic time the run began
  std::int64_t start_tick = 0;    // ticks from the run's start to this sound's

  std::int64_t StartNs() const { return run_start_ns + TicksToNs(start_tick); }
  std::int64_t EndNs() const { return run_start_ns + TicksToNs(EndTick()); }
  std::int64_t EndTick() const { return start_tick + sound.duration_ticks; }
};

inline constexpr int kTuneQueueCapacity = 38;

class TuneQueue {
 public:
  int Waiting() const { return count_; }
  bool Full() const { return count_ == kTuneQueueCapacity; }

  // Appends a sound (the queue must not be full). It starts when the sound
  // before it ends, or, when nothing sounds by now_ns, lead_ns after it, as
  // the first of a new run. Returns where it was placed on the timeline.
  ScheduledSound Append(const TuneSound& sound, std::int64_t now_ns, std::int64_t lead_ns = 0);

  // Playback's side: takes the first waiting sound once its start has come.
  std::optional<ScheduledSound> TakeDue(std::int64_t now_ns);
  // Playback's side: once the run has played out (nothing waits and its last
  // sound has ended), says when, once.
  std::optional<std::int64_t> TakeRunEnd(std::int64_t now_ns);
  // The next moment playback has something to do: a start or a run's end.
  std::optional<std::int64_t> NextEventNs() const;

  // When the first waiting sound starts (and so leaves the queue).
  std::optional<std::int64_t> NextStartNs() const;
  // When the last sound appended ends; nullopt when no run goes on.
  std::optional<std::int64_t> RunEndNs() const;

  // Empties the queue and ends the run. Returns from when on the output
  // must be silent: now_ns, or the run's end if that came first; nullopt
  // when the output is silent already.
  std::optional<std::int64_t> Stop(std::int64_t now_ns);

 private:
  std::array<ScheduledSound, kTuneQueueCapacity> waiting_{};
  int first_ = 0;
  int count_ = 0;
  // The run that goes on: when it began and the tick its last sound ends at.
  bool in_run_ = false;
  std::int64_t run_start_ns_ = 0;
  std::int64_t run_end_tick_ = 0;
};

}  // namespace hairylark
