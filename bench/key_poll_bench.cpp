// A game loop on a real terminal: ReadKeyIfAny, then PauseSeconds(0.05),
// over and over, the console's terminal layer on a pseudo-terminal whose
// other side this benchmark holds. Keys (letters and arrows) are typed at
// moments of their own; each key the loop finds it echoes as a full block.
//
// A key that comes during a pause waits for the next poll: that is the
// loop's own wait. What the program adds to it runs from the later of the
// key's arrival and the poll that finds it to the echo's first byte on the
// terminal. Goal: at most 1 ms. And the loop's thread, all of the console's
// work, uses under 1 % of a core, with keys and without.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hairylark/console.h"
#include "hairylark/system.h"
#include "hairylark/terminal.h"
#include "hairylark/tune_player.h"

namespace hairylark {
namespace {

constexpr float kPollPauseSeconds = 0.05F;
// The echo: a full block, which the terminal gets as these UTF-8 bytes.
constexpr std::string_view kEcho = "\xDB";
constexpr std::string_view kEchoOnTheTerminal = "\xE2\x96\x88";

std::int64_t ThreadCpuNs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return (static_cast<std::int64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) *
          kNanosPerSecond) +
         static_cast<std::int64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000;
}

double Millis(std::int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

// A pseudo-terminal of 80 x 25: the program's side and this side.
struct PseudoTerminal {
  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    program = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    ioctl(master, TIOCSWINSZ, &size);
  }
  ~PseudoTerminal() {
    close(program);
    close(master);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master = -1;
  int program = -1;
};

// Reads all the terminal gets; notes when each echo's bytes arrive.
class EchoWatch {
 public:
  explicit EchoWatch(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~EchoWatch() {
    stop_ = true;
    thread_.join();
  }
  EchoWatch(const EchoWatch&) = delete;
  EchoWatch& operator=(const EchoWatch&) = delete;

  std::vector<std::int64_t> Echoes() {
    const std::lock_guard lock(mutex_);
    return echoes_;
  }

 private:
  void Run() {
    SystemClock clock;
    std::string pending;
    char bytes[4096];
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 10) <= 0) {
        continue;
      }
      const ssize_t count = ::read(fd_, bytes, sizeof bytes);
      if (count <= 0) {
        continue;
      }
      const std::int64_t now = clock.MonotonicNs();
      pending.append(bytes, static_cast<std::size_t>(count));
      for (std::size_t at = pending.find(kEchoOnTheTerminal); at != std::string::npos;
           at = pending.find(kEchoOnTheTerminal)) {
        pending.erase(0, at + kEchoOnTheTerminal.size());
        const std::lock_guard lock(mutex_);
        echoes_.push_back(now);
      }
      if (pending.size() > kEchoOnTheTerminal.size()) {
        pending.erase(0, pending.size() - kEchoOnTheTerminal.size());
      }
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::int64_t> echoes_;
  std::thread thread_;
};

// Types the keys on the terminal at moments of their own, 20 to 120 ms
// apart; notes when each went.
class Typist {
 public:
  Typist(int fd, int keys) : fd_(fd), keys_(keys), thread_([this] { Run(); }) {}
  ~Typist() { thread_.join(); }
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;

  std::vector<std::int64_t> Typed() {
    const std::lock_guard lock(mutex_);
    return typed_;
  }

 private:
  void Run() {
    SystemClock clock;
    std::mt19937 random(19);
    std::uniform_int_distribution<int> gap_ms(20, 120);
    const std::string_view forms[] = {"x", "\x1b[A", "\x1b[D", "k"};
    for (int key = 0; key < keys_; ++key) {
      clock.SleepUntil(clock.MonotonicNs() + gap_ms(random) * kNanosPerMilli);
      const std::string_view bytes = forms[key % 4];
      const std::int64_t now = clock.MonotonicNs();
      static_cast<void>(::write(fd_, bytes.data(), bytes.size()));
      const std::lock_guard lock(mutex_);
      typed_.push_back(now);
    }
  }

  int fd_;
  int keys_;
  std::mutex mutex_;
  std::vector<std::int64_t> typed_;
  std::thread thread_;
};

class NoTune : public TunePlayback {
 public:
  bool Play(std::string_view /*mml*/, const TuneWait& /*wait*/) override { return true; }
  bool Sound(int /*frequency_hz*/, double /*seconds*/, const TuneWait& /*wait*/) override {
    return true;
  }
  void Stop() override {}
};

struct LoopRun {
  std::vector<std::int64_t> polls_ns;  // the poll that found each key
  std::int64_t wall_ns = 0;
  std::int64_t cpu_ns = 0;
};

// The game loop on the console of a terminal, until it has found `keys`
// keys or, with none to come, for `seconds`. `ready` runs once the
// console has the terminal, in its modes.
LoopRun RunLoop(PseudoTerminal& terminal, int keys, double seconds,
                const std::function<void()>& ready) {
  SystemClock clock;
  Interrupts interrupts;
  NoTune tune;
  Terminal console_terminal(terminal.program, terminal.program, clock, Settings{});
  Console console(
      "BENCH", ConsoleDevices{*console_terminal.DisplayOnOutput(), *console_terminal.KeysOnInput(),
                              clock, interrupts, tune, nullptr, true});
  console.SetTextWindow(1, 25);
  console.ClearScreen();
  ready();
  LoopRun run;
  const std::int64_t start_ns = clock.MonotonicNs();
  const std::int64_t start_cpu_ns = ThreadCpuNs();
  const auto end_ns = start_ns + static_cast<std::int64_t>(seconds * 1e9);
  int found = 0;
  while (keys > 0 ? found < keys : clock.MonotonicNs() < end_ns) {
    const std::int64_t poll_ns = clock.MonotonicNs();
    if (!console.ReadKeyIfAny().empty()) {
      run.polls_ns.push_back(poll_ns);
      console.Locate(1 + (found / 80) % 25, 1 + found % 80, 0);
      console.PrintText(kEcho);
      ++found;
    }
    console.PauseSeconds(kPollPauseSeconds);
  }
  run.wall_ns = clock.MonotonicNs() - start_ns;
  run.cpu_ns = ThreadCpuNs() - start_cpu_ns;
  return run;
}

std::int64_t Percentile(std::vector<std::int64_t> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[at];
}

void BM_KeyPollLoop(benchmark::State& state) {
  const auto keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PseudoTerminal terminal;
    EchoWatch watch(terminal.master);
    std::unique_ptr<Typist> typist;
    const LoopRun run = RunLoop(terminal, keys, 0,
                                [&] { typist = std::make_unique<Typist>(terminal.master, keys); });
    const std::vector<std::int64_t> typed = typist->Typed();
    typist.reset();
    SystemClock clock;
    std::vector<std::int64_t> echoes = watch.Echoes();
    for (int wait = 0; wait < 100 && static_cast<int>(echoes.size()) < keys; ++wait) {
      clock.SleepUntil(clock.MonotonicNs() + kNanosPerMilli);
      echoes = watch.Echoes();
    }
    if (static_cast<int>(echoes.size()) < keys) {
      state.SkipWithError("not every echo reached the terminal");
      return;
    }
    std::vector<std::int64_t> added_ns;
    std::vector<std::int64_t> waited_ns;
    for (int key = 0; key < keys; ++key) {
      const auto at = static_cast<std::size_t>(key);
      const std::int64_t found_ns = std::max(typed[at], run.polls_ns[at]);
      added_ns.push_back(echoes[at] - found_ns);
      waited_ns.push_back(found_ns - typed[at]);
    }
    state.counters["added_median_ms"] = Millis(Percentile(added_ns, 0.5));
    state.counters["added_p99_ms"] = Millis(Percentile(added_ns, 0.99));
    state.counters["added_max_ms"] = Millis(Percentile(added_ns, 1.0));
    state.counters["loop_wait_median_ms"] = Millis(Percentile(waited_ns, 0.5));
    state.counters["loop_wait_max_ms"] = Millis(Percentile(waited_ns, 1.0));
    state.counters["cpu_percent"] =
        100.0 * static_cast<double>(run.cpu_ns) / static_cast<double>(run.wall_ns);
    state.counters["keys"] = keys;
  }
}
BENCHMARK(BM_KeyPollLoop)->Arg(150)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same loop with no key to come: what polling costs by itself.
void BM_KeyPollLoopIdle(benchmark::State& state) {
  for (auto _ : state) {
    PseudoTerminal terminal;
    EchoWatch watch(terminal.master);
    const LoopRun run = RunLoop(terminal, 0, static_cast<double>(state.range(0)), [] {});
    state.counters["cpu_percent"] =
        100.0 * static_cast<double>(run.cpu_ns) / static_cast<double>(run.wall_ns);
  }
}
BENCHMARK(BM_KeyPollLoopIdle)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hairylark

BENCHMARK_MAIN();
