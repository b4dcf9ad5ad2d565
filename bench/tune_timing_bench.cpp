// The show's tune on the real timer: how far from its schedule each sound
// starts (goal: every start within 1 ms) and when PlayTune returns against
// tick 3241 (goal: within 5 ms), through a real Console on the system clock.
// Beside it, the machine's own floor: how late a bare sleeping thread wakes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "hairylark/console.h"
#include "hairylark/simulated.h"
#include "hairylark/system.h"
#include "hairylark/tune_player.h"
#include "tests/tune/show_tune.h"

namespace hairylark {
namespace {

class NoKeys : public KeySource {
 public:
  KeyPoll WaitForKey(std::int64_t /*max_wait_ns*/) override { return {KeyPoll::Kind::kEndOfInput}; }
  void DiscardTypeAhead() override {}
};

// Notes when each sound really started, beside when it was due.
class StampedOutput : public ToneOutput {
 public:
  explicit StampedOutput(Clock& clock) : clock_(clock) {}
  void Start(const ScheduledSound& sound) override {
    errors_ns.push_back(clock_.MonotonicNs() - sound.StartNs());
    if (run_start_ns < 0) {
      run_start_ns = sound.run_start_ns;
    }
  }
  void Silence(std::int64_t /*from_ns*/) override {}

  std::vector<std::int64_t> errors_ns;
  std::int64_t run_start_ns = -1;

 private:
  Clock& clock_;
};

double Micros(std::int64_t ns) {
  return static_cast<double>(ns) / 1000.0;
}

void BM_ShowTuneOnTheRealTimer(benchmark::State& state) {
  std::vector<std::int64_t> all_errors_ns;
  std::vector<std::int64_t> return_errors_ns;
  for (auto _ : state) {
    SystemClock clock;
    StampedOutput output(clock);
    std::int64_t returned_ns = 0;
    {
      TunePlayer player(clock, output, PlaybackTimer::kOwnThread);
      HeadlessDisplay display;
      NoKeys keys;
      Interrupts interrupts;
      CapturedOutput redirected;
      Console console("BENCH",
                      ConsoleDevices{display, keys, clock, interrupts, player, &redirected, false});
      console.PlayTune(test::kShowTune);
      returned_ns = clock.MonotonicNs();
      console.PlayTune("MF");
    }  // the playback thread has ended: its notes are ours to read
    return_errors_ns.push_back(returned_ns - output.run_start_ns -
                               TicksToNs(test::kShowTuneReturnTick));
    all_errors_ns.insert(all_errors_ns.end(), output.errors_ns.begin(), output.errors_ns.end());
    std::printf("start error of each sound, us:");
    for (std::size_t k = 0; k < output.errors_ns.size(); ++k) {
      std::printf("%s%.0f", k % 16 == 0 ? "\n  " : " ", Micros(output.errors_ns[k]));
    }
    std::printf("\n");
  }
  const auto [min_error, max_error] =
      std::minmax_element(all_errors_ns.begin(), all_errors_ns.end());
  std::int64_t sum_ns = 0;
  for (const std::int64_t error_ns : all_errors_ns) {
    sum_ns += error_ns;
  }
  const auto worst_return = *std::max_element(
      return_errors_ns.begin(), return_errors_ns.end(),
      [](std::int64_t a, std::int64_t b) { return std::llabs(a) < std::llabs(b); });
  state.counters["sounds"] = static_cast<double>(all_errors_ns.size());
  state.counters["start_err_min_us"] = Micros(*min_error);
  state.counters["start_err_mean_us"] =
      Micros(sum_ns / static_cast<std::int64_t>(all_errors_ns.size()));
  state.counters["start_err_max_us"] = Micros(*max_error);
  state.counters["late_over_1ms"] = static_cast<double>(
      std::count_if(all_errors_ns.begin(), all_errors_ns.end(),
                    [](std::int64_t e) { return std::llabs(e) > kNanosPerMilli; }));
  state.counters["return_err_us"] = Micros(worst_return);
}

BENCHMARK(BM_ShowTuneOnTheRealTimer)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// The machine's own floor: a bare thread waiting on a condition variable,
// as the playback thread does, to 1000 deadlines 15 ms apart, and how late
// it wakes.
void BM_BareSleeps(benchmark::State& state) {
  constexpr int kSleeps = 1000;
  constexpr std::int64_t kSpacingNs = 15 * kNanosPerMilli;
  std::vector<std::int64_t> errors_ns;
  for (auto _ : state) {
    SystemClock clock;
    std::mutex mutex;
    std::condition_variable never_told;
    std::unique_lock lock(mutex);
    std::int64_t deadline_ns = clock.MonotonicNs();
    for (int sleep = 0; sleep < kSleeps; ++sleep) {
      deadline_ns += kSpacingNs;
      const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadline_ns)};
      while (never_told.wait_until(lock, deadline) != std::cv_status::timeout) {
      }
      errors_ns.push_back(clock.MonotonicNs() - deadline_ns);
    }
  }
  const auto [min_error, max_error] = std::minmax_element(errors_ns.begin(), errors_ns.end());
  state.counters["sounds"] = static_cast<double>(errors_ns.size());
  state.counters["start_err_min_us"] = Micros(*min_error);
  state.counters["start_err_max_us"] = Micros(*max_error);
  state.counters["late_over_1ms"] =
      static_cast<double>(std::count_if(errors_ns.begin(), errors_ns.end(), [](std::int64_t e) {
        return std::llabs(e) > kNanosPerMilli;
      }));
}

BENCHMARK(BM_BareSleeps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace hairylark

BENCHMARK_MAIN();
