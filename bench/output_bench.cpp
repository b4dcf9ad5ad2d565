// The bytes the whole show sends to a terminal, against a lower bound: the
// UTF-8 bytes of the cells whose look actually changed, update by update
// (goal: at most 1.3 times the bound, in 24-bit, 256 and 16 colours).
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

#include "console/terminal/private/terminal_display.h"
#include "hairylark/blink.h"
#include "hairylark/console.h"
#include "hairylark/cp437.h"
#include "hairylark/simulated.h"
#include "show/show.h"

namespace hairylark {
namespace {

constexpr std::int64_t kThinkTimeNs = kNanosPerSecond;

// The parts of the show whose bytes and bound are counted apart.
enum Part { kPages, kTitlePage, kBlink, kParts };

// Counts what it is sent, by kind: SGR (pens), cursor moves (CSI A-D, H and
// CR), row shifts (CSI @ and P), other escape sequences and text; and by
// the part of the show each write belongs to.
class CountingSink : public OutputStream {
 public:
  void Write(std::string_view bytes) override {
    total += static_cast<std::int64_t>(bytes.size());
    by_part[next_part_] += static_cast<std::int64_t>(bytes.size());
    next_part_ = then_part_;
    for (const char byte : bytes) {
      Classify(byte);
    }
  }
  // The next write belongs to `first`, the ones after it to `then`.
  void Attribute(Part first, Part then) {
    next_part_ = first;
    then_part_ = then;
  }

  std::int64_t total = 0;
  std::array<std::int64_t, kParts> by_part{};
  std::int64_t pens = 0;
  std::int64_t moves = 0;
  std::int64_t shifts = 0;
  std::int64_t text = 0;
  std::int64_t other = 0;

 private:
  void Classify(char byte) {
    if (sequence_ > 0 || byte == '\x1b') {
      ++sequence_;
      if (sequence_ > 2 && byte >= '@' && byte <= '~') {
        const bool move = std::string_view("ABCDH").find(byte) != std::string_view::npos;
        const bool shift = byte == '@' || byte == 'P';
        (byte == 'm' ? pens : move ? moves : shift ? shifts : other) += sequence_;
        sequence_ = 0;
      }
    } else if (byte == '\r') {
      ++moves;
    } else {
      ++text;
    }
  }

  std::int64_t sequence_ = 0;
  Part next_part_ = kPages;
  Part then_part_ = kPages;
};

// An 80 x 25 terminal that never resizes or suspends, with synchronized
// output or without.
class QuietPort : public TerminalPort {
 public:
  explicit QuietPort(bool synchronizes) : synchronizes_(synchronizes) {}
  TerminalSize Size() override { return {}; }
  TerminalEvent TakeEvent() override { return TerminalEvent::kNone; }
  void Suspend() override {}
  void PumpInput() override {}
  bool SynchronizesOutput() override { return synchronizes_; }

 private:
  bool synchronizes_;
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
    ++keys_given_;
    return KeyPoll{KeyPoll::Kind::kKey, ' '};
  }
  void DiscardTypeAhead() override {}
  int KeysGiven() const { return keys_given_; }

 private:
  SimulatedClock& clock_;
  std::optional<std::int64_t> wait_start_ns_;
  int keys_given_ = 0;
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

constexpr int kPageKeys = 4;

struct PartCount {
  std::int64_t bytes = 0;
  std::int64_t bound = 0;
};

// The terminal display, and beside it the bound. The display sends a
// frame when the program waits or draws over the frame's cells: the bytes
// of a write belong to the part that drew them, and in a wait only the
// writes after the frame to the blink.
class BoundedDisplay : public Display {
 public:
  BoundedDisplay(SimulatedClock& clock, TerminalDisplay& terminal, CountingSink& sink,
                 const UserAtKeyWaits& keys)
      : clock_(clock),
        terminal_(terminal),
        sink_(sink),
        keys_(keys),
        epoch_ns_(clock.MonotonicNs()) {}

  void Show(const Screen& screen, const ScreenChanges& changes) override {
    sink_.Attribute(drawing_, drawing_);
    drawing_ = keys_.KeysGiven() < kPageKeys ? kPages : kTitlePage;
    // Before the display draws, at the same moment, so with the same phase.
    parts_[drawing_].bound += ChangedGlyphBytes(screen);
    terminal_.Show(screen, changes);
    frame_drawn_ = true;
  }
  void Idle(const Screen& screen) override {
    parts_[kBlink].bound += ChangedGlyphBytes(screen);
    sink_.Attribute(frame_drawn_ ? drawing_ : kBlink, kBlink);
    terminal_.Idle(screen);
    frame_drawn_ = false;
  }
  void AwaitKey(const Screen& screen) override {
    sink_.Attribute(drawing_, drawing_);
    terminal_.AwaitKey(screen);
    frame_drawn_ = false;
  }

  // The bytes of each part, once the display has given the terminal back.
  std::array<PartCount, kParts> Parts() const {
    std::array<PartCount, kParts> parts = parts_;
    for (int part = 0; part < kParts; ++part) {
      parts[part].bytes = sink_.by_part[part];
    }
    return parts;
  }
  // The last write, the terminal given back, belongs to the title page.
  void Ending() { sink_.Attribute(kTitlePage, kTitlePage); }

 private:
  std::int64_t ChangedGlyphBytes(const Screen& screen) {
    const bool blink_on = ((clock_.MonotonicNs() - epoch_ns_) / kBlinkPhaseNs) % 2 == 0;
    std::int64_t bytes = 0;
    for (std::size_t cell = 0; cell < shown_.size(); ++cell) {
      const Look look = LookOf(screen.Cells()[cell], blink_on);
      if (!shown_[cell] || !(*shown_[cell] == look)) {
        bytes += Utf8Bytes(look.glyph);
        shown_[cell] = look;
      }
    }
    return bytes;
  }

  SimulatedClock& clock_;
  TerminalDisplay& terminal_;
  CountingSink& sink_;
  const UserAtKeyWaits& keys_;
  std::int64_t epoch_ns_;
  Part drawing_ = kPages;
  bool frame_drawn_ = false;
  std::array<std::optional<Look>, kCellCount> shown_{};
  std::array<PartCount, kParts> parts_{};
};

const char* ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour:
      return "truecolor";
    case ColourMode::k256:
      return "256";
    case ColourMode::k16:
      return "16";
    case ColourMode::k8:
      return "8";
  }
  return "?";
}

double Ratio(std::int64_t bytes, std::int64_t bound) {
  return static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(bound, 1));
}

void BM_ShowOutputAgainstBound(benchmark::State& state) {
  Settings settings;
  settings.colour = static_cast<ColourMode>(state.range(0));
  settings.pace = state.range(1) != 0 ? PaceMode::kPc : PaceMode::kOff;
  CountingSink sink;
  std::array<PartCount, kParts> parts{};
  double show_seconds = 0.0;
  for (auto _ : state) {
    SimulatedClock clock;
    sink = CountingSink();
    QuietPort port(state.range(2) != 0);
    Interrupts interrupts;
    UserAtKeyWaits keys(clock);
    SilentOutput silence;
    TunePlayer tune(clock, silence, PlaybackTimer::kPlayerCalls);
    {
      std::optional<TerminalDisplay> terminal(std::in_place, sink, clock, port, settings);
      BoundedDisplay display(clock, *terminal, sink, keys);
      Console console("HAIRYLAR",
                      ConsoleDevices{display, keys, clock, interrupts, tune, nullptr, true});
      try {
        show::RunShow(console);
      } catch (const ProgramEnd&) {
      }
      display.Ending();
      terminal.reset();  // the display's last bytes give the terminal back
      parts = display.Parts();
    }
    show_seconds = static_cast<double>(clock.MonotonicNs()) / kNanosPerSecond;
  }
  std::int64_t bound = 0;
  for (const PartCount& part : parts) {
    bound += part.bound;
  }
  state.SetLabel(std::string(ModeName(settings.colour)) + " colours, pacing " +
                 (settings.pace == PaceMode::kPc ? "on" : "off") +
                 (state.range(2) != 0 ? ", synchronized output" : ""));
  state.counters["bytes"] = static_cast<double>(sink.total);
  state.counters["bound"] = static_cast<double>(bound);
  state.counters["ratio"] = Ratio(sink.total, bound);
  state.counters["pages_ratio"] = Ratio(parts[kPages].bytes, parts[kPages].bound);
  state.counters["title_ratio"] = Ratio(parts[kTitlePage].bytes, parts[kTitlePage].bound);
  state.counters["blink_ratio"] = Ratio(parts[kBlink].bytes, parts[kBlink].bound);
  state.counters["text"] = static_cast<double>(sink.text);
  state.counters["moves"] = static_cast<double>(sink.moves);
  state.counters["shifts"] = static_cast<double>(sink.shifts);
  state.counters["pages_bound"] = static_cast<double>(parts[kPages].bound);
  state.counters["title_bound"] = static_cast<double>(parts[kTitlePage].bound);
  state.counters["blink_bound"] = static_cast<double>(parts[kBlink].bound);
  state.counters["pens"] = static_cast<double>(sink.pens);
  state.counters["show_s"] = show_seconds;
}

BENCHMARK(BM_ShowOutputAgainstBound)
    ->ArgNames({"colour", "pace", "sync"})
    ->Args({static_cast<int>(ColourMode::kTrueColour), 1, 0})
    ->Args({static_cast<int>(ColourMode::k256), 1, 0})
    ->Args({static_cast<int>(ColourMode::k16), 1, 0})
    ->Args({static_cast<int>(ColourMode::k256), 0, 0})
    ->Args({static_cast<int>(ColourMode::kTrueColour), 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hairylark

BENCHMARK_MAIN();
