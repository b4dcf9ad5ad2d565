// PauseSeconds on the real clock: each pause ends at the first reading of
// ClockSeconds at or past its target; how long after the time of day
// really reached the target does it return? Goal: within one clock step
// (10 ms, the reading's hundredth) plus 1 ms, and never before.
//
// The console runs on the system clock through a clock that notes each
// reading of the time of day together with the monotonic time around it.
// The pause's start is the first reading it took (to the hundredth, as the
// console sees it); the target is that start plus the pause; the moment the
// time of day reached it comes from the offset between the two clocks
// measured at that reading.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "hairylark/console.h"
#include "hairylark/simulated.h"
#include "hairylark/system.h"

namespace hairylark {
namespace {

constexpr std::int64_t kHundredthNs = 10 * kNanosPerMilli;

class NoKeys : public KeySource {
 public:
  KeyPoll WaitForKey(std::int64_t /*max_wait_ns*/) override { return {KeyPoll::Kind::kEndOfInput}; }
  void DiscardTypeAhead() override {}
};

// The system clock, noting the first reading of the time of day since the
// last Reset and where the monotonic clock stood around it.
class NotingClock : public Clock {
 public:
  std::int64_t MonotonicNs() override { return system_.MonotonicNs(); }
  std::int64_t TimeOfDayNs() override {
    const std::int64_t before_ns = system_.MonotonicNs();
    const std::int64_t time_of_day_ns = system_.TimeOfDayNs();
    const std::int64_t after_ns = system_.MonotonicNs();
    if (first_time_of_day_ns < 0) {
      first_time_of_day_ns = time_of_day_ns;
      offset_ns = time_of_day_ns - (before_ns + after_ns) / 2;
    }
    return time_of_day_ns;
  }
  void SleepUntil(std::int64_t monotonic_ns) override { system_.SleepUntil(monotonic_ns); }

  void Reset() { first_time_of_day_ns = -1; }

  std::int64_t first_time_of_day_ns = -1;
  std::int64_t offset_ns = 0;  // time of day minus monotonic time

 private:
  SystemClock system_;
};

double Millis(std::int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

void BM_PauseOvershoot(benchmark::State& state) {
  const float seconds = static_cast<float>(state.range(0)) / 1000.0F;
  const auto pause_ns = static_cast<std::int64_t>(state.range(0)) * kNanosPerMilli;
  NotingClock clock;
  HeadlessDisplay display;
  NoKeys keys;
  Interrupts interrupts;
  SilentOutput silence;
  TunePlayer tune(clock, silence, PlaybackTimer::kPlayerCalls);
  Console console("BENCH", ConsoleDevices{display, keys, clock, interrupts, tune, nullptr, false});
  std::vector<std::int64_t> overshoots_ns;
  for (auto _ : state) {
    clock.Reset();
    console.PauseSeconds(seconds);
    const std::int64_t end_ns = clock.MonotonicNs();
    const std::int64_t start_ns = clock.first_time_of_day_ns / kHundredthNs * kHundredthNs;
    const std::int64_t reached_ns = start_ns + pause_ns - clock.offset_ns;
    overshoots_ns.push_back(end_ns - reached_ns);
  }
  const auto [least, most] = std::minmax_element(overshoots_ns.begin(), overshoots_ns.end());
  std::int64_t sum_ns = 0;
  for (const std::int64_t overshoot_ns : overshoots_ns) {
    sum_ns += overshoot_ns;
  }
  state.counters["pauses"] = static_cast<double>(overshoots_ns.size());
  state.counters["over_min_ms"] = Millis(*least);
  state.counters["over_mean_ms"] = Millis(sum_ns / static_cast<std::int64_t>(overshoots_ns.size()));
  state.counters["over_max_ms"] = Millis(*most);
  state.counters["early"] = static_cast<double>(std::count_if(
      overshoots_ns.begin(), overshoots_ns.end(), [](std::int64_t o) { return o < 0; }));
  state.counters["over_11ms"] =
      static_cast<double>(std::count_if(overshoots_ns.begin(), overshoots_ns.end(),
                                        [](std::int64_t o) { return o > 11 * kNanosPerMilli; }));
}

// The show's pauses (the caption's 0.1 s, the cascade's 0.15 s), and a
// short and a long one.
BENCHMARK(BM_PauseOvershoot)
    ->ArgName("ms")
    ->Arg(100)
    ->Arg(150)
    ->Arg(30)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PauseOvershoot)
    ->ArgName("ms")
    ->Arg(1000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace hairylark

BENCHMARK_MAIN();
