// The bytes the whole show sends to a terminal, against a lower bound: the
// UTF-8 bytes of the cells whose look actually changed, update by update
// (goal: at most 1.5 times the bound).
//
// The show runs in simulated time on the real terminal display and
// renderer, paced and with the emulated blink, writing into a counting
// sink; a user presses each key one second after its wait begins. Beside
// the display, the bound keeps its own copy of what the terminal shows
// (glyph after the blink phase, foreground and background; a plain blank
// shows only its background) and, at every Show and Idle, counts the glyph
// bytes of each cell whose look differs from that copy. Escape sequences
// count for nothing in the bound. The terminal starts unknown, so the first
// update counts every cell.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/page_picture.h"
#include "console/simulated.h"
#include "console/terminal_display.h"
#include "show/show.h"

namespace hairylark {
namespace {

constexpr std::int64_t kThinkTimeNs = kNanosPerSecond;

class CountingSink : public OutputStream {
 public:
  void Write(std::string_view bytes) override {
    bytes_ += static_cast<std::int64_t>(bytes.size());
    ++writes_;
    for (const char byte : bytes) {
      Classify(byte);
    }
  }
  // Bytes of SGR, of cursor moves (CSI and CR) and of text.
  std::int64_t pen_bytes = 0;
  std::int64_t move_bytes = 0;
  std::int64_t text_bytes = 0;
  std::int64_t other_bytes = 0;
  std::string sequence;

  void Classify(char byte) {
    if (!sequence.empty() || byte == '\x1b') {
      sequence.push_back(byte);
      if (sequence.size() > 2 && byte >= 0x40 && byte <= 0x7e) {
        auto& where = byte == 'm' ? pen_bytes : (std::string_view("ABCDH").find(byte) != std::string_view::npos ? move_bytes : other_bytes);
        where += static_cast<std::int64_t>(sequence.size());
        sequence.clear();
      }
      return;
    }
    if (byte == '\r') { ++move_bytes; return; }
    ++text_bytes;
  }
  std::int64_t Bytes() const { return bytes_; }
  std::int64_t Writes() const { return writes_; }

 private:
  std::int64_t bytes_ = 0;
  std::int64_t writes_ = 0;
};

// An 80 x 25 terminal that never resizes or suspends.
class QuietPort : public TerminalPort {
 public:
  TerminalSize Size() override { return {}; }
  TerminalEvent TakeEvent() override { return TerminalEvent::kNone; }
  void Suspend() override {}
  void PumpInput() override {}
};

// A user who presses a key a while after each key wait begins.
class UserAtKeyWaits : public KeySource {
 public:
  explicit UserAtKeyWaits(SimulatedClock& clock) : clock_(clock) {}

  KeyPoll WaitForKey(std::int64_t max_wait_ns) override {
    if (!wait_start_ns_) {
      wait_start_ns_ = clock_.MonotonicNs();
    }
    const std::int64_t key_at_ns = *wait_start_ns_ + kThinkTimeNs;
    if (clock_.MonotonicNs() < key_at_ns) {
      clock_.SleepUntil(std::min(key_at_ns, clock_.MonotonicNs() + max_wait_ns));
      return KeyPoll{KeyPoll::Kind::kNone, 0};
    }
    wait_start_ns_.reset();
    return KeyPoll{KeyPoll::Kind::kKey, ' '};
  }
  void DiscardTypeAhead() override {}

 private:
  SimulatedClock& clock_;
  std::optional<std::int64_t> wait_start_ns_;
};

// The look of a cell as the bound sees it.
struct Look {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
  friend bool operator==(const Look&, const Look&) = default;
};

Look LookOf(const ScreenCell& cell, bool blink_on) {
  Look look{Cp437Glyph(cell.code), cell.attribute & 0x0F, (cell.attribute >> 4) & 0x07};
  if ((cell.attribute & 0x80) != 0 && !blink_on) {
    look.glyph = U' ';
  }
  if (look.glyph == U' ') {
    look.foreground = -1;  // a blank shows only its background
  }
  return look;
}

int Utf8Bytes(char32_t glyph) {
  std::string bytes;
  AppendUtf8(bytes, glyph);
  return static_cast<int>(bytes.size());
}

// The terminal display, and beside it the bound.
class BoundedDisplay : public Display {
 public:
  BoundedDisplay(SimulatedClock& clock, TerminalDisplay& terminal)
      : clock_(clock), terminal_(terminal), epoch_ns_(clock.MonotonicNs()) {}

  void Show(const Screen& screen, const ScreenChanges& changes) override {
    Count(screen);
    terminal_.Show(screen, changes);
    ++updates_;
  }
  void Idle(const Screen& screen) override {
    Count(screen);
    terminal_.Idle(screen);
  }

  std::int64_t Bound() const { return bound_bytes_; }
  std::int64_t Updates() const { return updates_; }

 private:
  // Before the display draws, at the same moment, so with the same phase.
  void Count(const Screen& screen) {
    const bool blink_on = ((clock_.MonotonicNs() - epoch_ns_) / kBlinkPhaseNs) % 2 == 0;
    for (int index = 0; index < kCellCount; ++index) {
      const auto cell = static_cast<std::size_t>(index);
      const Look look = LookOf(screen.Cells()[cell], blink_on);
      if (!shown_[cell] || !(*shown_[cell] == look)) {
        bound_bytes_ += Utf8Bytes(look.glyph);
        shown_[cell] = look;
      }
    }
  }

  SimulatedClock& clock_;
  TerminalDisplay& terminal_;
  std::int64_t epoch_ns_;
  std::array<std::optional<Look>, kCellCount> shown_{};
  std::int64_t bound_bytes_ = 0;
  std::int64_t updates_ = 0;
};

const char* ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour:
      return "truecolor";
    case ColourMode::k256:
      return "256";
    case ColourMode::k16:
      return "16";
  }
  return "?";
}

void BM_ShowOutputAgainstBound(benchmark::State& state) {
  Settings settings;
  settings.colour = static_cast<ColourMode>(state.range(0));
  settings.pace = state.range(1) != 0 ? PaceMode::kPc : PaceMode::kOff;
  std::int64_t bytes = 0;
  std::int64_t bound = 0;
  std::int64_t updates = 0;
  std::int64_t writes = 0;
  double show_seconds = 0.0;
  for (auto _ : state) {
    SimulatedClock clock;
    CountingSink sink;
    QuietPort port;
    Interrupts interrupts;
    UserAtKeyWaits keys(clock);
    SilentOutput silence;
    TunePlayer tune(clock, silence, PlaybackTimer::kPlayerCalls);
    {
      TerminalDisplay terminal(sink, clock, port, settings);
      BoundedDisplay display(clock, terminal);
      Console console("HAIRYLAR", ConsoleDevices{display, keys, clock, interrupts, tune, nullptr,
                                                 true});
      try {
        show::RunShow(console);
      } catch (const ProgramEnd&) {
      }
      bound = display.Bound();
      updates = display.Updates();
    }  // the display's last bytes give the terminal back
    bytes = sink.Bytes();
    writes = sink.Writes();
    state.counters["pen"] = static_cast<double>(sink.pen_bytes);
    state.counters["move"] = static_cast<double>(sink.move_bytes);
    state.counters["text"] = static_cast<double>(sink.text_bytes);
    state.counters["other"] = static_cast<double>(sink.other_bytes);
    show_seconds = static_cast<double>(clock.MonotonicNs()) / kNanosPerSecond;
  }
  state.SetLabel(std::string(ModeName(settings.colour)) + " colours, pacing " +
                 (settings.pace == PaceMode::kPc ? "on" : "off"));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["bound"] = static_cast<double>(bound);
  state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(bound);
  state.counters["updates"] = static_cast<double>(updates);
  state.counters["writes"] = static_cast<double>(writes);
  state.counters["show_s"] = show_seconds;
}

BENCHMARK(BM_ShowOutputAgainstBound)
    ->ArgNames({"colour", "pace"})
    ->Args({static_cast<int>(ColourMode::kTrueColour), 1})
    ->Args({static_cast<int>(ColourMode::k256), 1})
    ->Args({static_cast<int>(ColourMode::k16), 1})
    ->Args({static_cast<int>(ColourMode::k256), 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hairylark

BENCHMARK_MAIN();
