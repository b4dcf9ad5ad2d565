/*
 * Keeps the waiting sounds in a ring buffer and lays them end to end in runs. A sound's place is
 * counted in ticks from its run's start and turned into time only when asked for, so rounding does
 * not add up from sound to sound. The queue has no lock of its own: its user must keep calls from
 * overlapping.
 */
#include "hairylark/tune_queue.h"

#include <algorithm>

#include "hairylark/devices.h"

namespace hairylark {

std::int64_t TicksToNs(std::int64_t ticks) {
  // In two steps, so that long runs cannot overflow.
  const std::int64_t whole = ticks / kTickDenominator;
  const std::int64_t rest = ticks % kTickDenominator;
  // The whole part is exact; only the rest, less than kTickDenominator ticks, is rounded down.
  return whole * kTickNumerator * kNanosPerSecond +
         rest * kTickNumerator * kNanosPerSecond / kTickDenominator;
}

std::int64_t TicksToSamples(std::int64_t ticks, std::int64_t samples_per_second) {
  const std::int64_t numerator = ticks * kTickNumerator * samples_per_second;
  // Rounds to the nearest frame, halves going up: 7 / 2 gives (14 + 2) / 4 = 4.
  return (2 * numerator + kTickDenominator) / (2 * kTickDenominator);
}

ScheduledSound TuneQueue::Append(const TuneSound& sound, std::int64_t now_ns,
                                 std::int64_t lead_ns) {
  // A sound that comes exactly at the run's end still joins it without a gap.
  if (!in_run_ || run_start_ns_ + TicksToNs(run_end_tick_) < now_ns) {
    in_run_ = true;
    run_start_ns_ = now_ns + lead_ns;
    run_end_tick_ = 0;
  }
  // The caller must have made room: in a full ring this is the slot of the oldest sound.
  const int last = (first_ + count_) % kTuneQueueCapacity;
  const ScheduledSound placed{sound, run_start_ns_, run_end_tick_};
  waiting_[static_cast<std::size_t>(last)] = placed;
  ++count_;
  run_end_tick_ += sound.duration_ticks;
  return placed;
}

std::optional<ScheduledSound> TuneQueue::TakeDue(std::int64_t now_ns) {
  if (count_ == 0 || waiting_[static_cast<std::size_t>(first_)].StartNs() > now_ns) {
    return std::nullopt;
  }
  const ScheduledSound due = waiting_[static_cast<std::size_t>(first_)];
  first_ = (first_ + 1) % kTuneQueueCapacity;
  --count_;
  return due;
}

std::optional<std::int64_t> TuneQueue::TakeRunEnd(std::int64_t now_ns) {
  const std::optional<std::int64_t> end_ns = RunEndNs();
  if (count_ != 0 || !end_ns || *end_ns > now_ns) {
    return std::nullopt;
  }
  // Cleared so that each run's end is reported once.
  in_run_ = false;
  return end_ns;
}

std::optional<std::int64_t> TuneQueue::NextEventNs() const {
  const std::optional<std::int64_t> start_ns = NextStartNs();
  return start_ns ? start_ns : RunEndNs();
}

std::optional<std::int64_t> TuneQueue::NextStartNs() const {
  if (count_ == 0) {
    return std::nullopt;
  }
  return waiting_[static_cast<std::size_t>(first_)].StartNs();
}

std::optional<std::int64_t> TuneQueue::RunEndNs() const {
  if (!in_run_) {
    return std::nullopt;
  }
  return run_start_ns_ + TicksToNs(run_end_tick_);
}

std::optional<std::int64_t> TuneQueue::Stop(std::int64_t now_ns) {
  const std::optional<std::int64_t> end_ns = RunEndNs();
  first_ = 0;
  count_ = 0;
  in_run_ = false;
  if (!end_ns) {
    return std::nullopt;
  }
  // A run that was over before now_ns went silent at its own end.
  return std::min(now_ns, *end_ns);
}

}  // namespace hairylark
