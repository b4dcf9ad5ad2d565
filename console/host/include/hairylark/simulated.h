#pragma once
// Simulated devices: a clock that moves only when the program sleeps, keys
// from a script, a display that only watches, and captured output. With
// them a whole program runs in simulated time, in a fraction of a second,
// and every end it takes can be watched (SimulatedMachine::Run).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hairylark/console.h"
#include "hairylark/devices.h"
#include "hairylark/tune_player.h"

namespace hairylark {

class SimulatedClock : public Clock {
 public:
  // Starts at the given local time of day (noon by default).
  explicit SimulatedClock(std::int64_t time_of_day_ns = 12 * 3600 * kNanosPerSecond);

  std::int64_t MonotonicNs() override { return now_ns_; }
  std::int64_t TimeOfDayNs() override;
  void SleepUntil(std::int64_t monotonic_ns) override;

  // Moves time on by the given amount, as a sleep does.
  void Advance(std::int64_t ns) { SleepUntil(now_ns_ + ns); }
  // Runs the action once simulated time reaches the moment (at once if it
  // has); actions at the same moment run in the order they were added.
  void At(std::int64_t monotonic_ns, std::function<void()> action);
  int Sleeps() const { return sleeps_; }

 private:
  void RunDueActions();

  std::int64_t now_ns_ = 0;
  std::int64_t start_time_of_day_ns_ = 0;
  int sleeps_ = 0;
  std::multimap<std::int64_t, std::function<void()>> actions_;
};

// Keys typed at given moments of simulated time. Once every scripted key
// has been read, the input has ended.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(SimulatedClock& clock) : clock_(clock) {}

  // Types the bytes at the moment given (all at once: type-ahead).
  void Type(std::string_view keys, std::int64_t at_ns = 0);
  std::size_t Pending() const { return keys_.size() - next_; }
  int Discards() const { return discards_; }

  KeyPoll WaitForKey(std::int64_t max_wait_ns) override;
  void DiscardTypeAhead() override;

 private:
  struct TimedKey {
    std::int64_t at_ns;
    std::uint8_t key;
  };
  SimulatedClock& clock_;
  std::vector<TimedKey> keys_;
  std::size_t next_ = 0;
  int discards_ = 0;
};

// Watches what the console shows: counts updates and bells and lets a test
// look at every update as it happens.
class HeadlessDisplay : public Display {
 public:
  using Observer = std::function<void(const Screen&, const ScreenChanges&)>;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Observe(Observer observer) { observer_ = std::move(observer); }
  int Updates() const { return updates_; }
  int Bells() const { return bells_; }

 private:
  Observer observer_;
  int updates_ = 0;
  int bells_ = 0;
};

class CapturedOutput : public OutputStream {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Records what playback asks of the tone generator, for tests to read back.
class RecordedTones : public ToneOutput {
 public:
  struct Event {
    enum class Kind { kStart, kSilence };
    Kind kind = Kind::kSilence;
    ScheduledSound sound;    // for kStart
    std::int64_t at_ns = 0;  // the sound's start, or where the silence begins
  };

  void Start(const ScheduledSound& sound) override {
    events_.push_back(Event{Event::Kind::kStart, sound, sound.StartNs()});
  }
  void Silence(std::int64_t from_ns) override {
    events_.push_back(Event{Event::Kind::kSilence, {}, from_ns});
  }
  const std::vector<Event>& Events() const { return events_; }

 private:
  std::vector<Event> events_;
};

struct SimulatedMachineOptions {
  std::string module_name = "TEST";
  bool output_redirected = false;
  bool input_redirected = false;
  std::int64_t time_of_day_ns = 12 * 3600 * kNanosPerSecond;
};

// A whole machine in simulated time: clock, keys, display, output, tune
// player (with playback on the simulated clock, no thread) and the console
// that uses them.
class SimulatedMachine {
 public:
  explicit SimulatedMachine(const SimulatedMachineOptions& options = {});

  // Runs the program body to its end and says how it ended. A body that
  // returns without ending counts as a normal end.
  ProgramEnd Run(const std::function<void(Console&)>& body);

  SimulatedClock clock;
  Interrupts interrupts;
  HeadlessDisplay display;
  ScriptedKeys keys{clock};
  CapturedOutput output;
  RecordedTones tones;
  TunePlayer tune{clock, tones, PlaybackTimer::kPlayerCalls};
  Console console;

  // A break request at the given moment of simulated time.
  void BreakAt(std::int64_t monotonic_ns);
  // A termination signal at the given moment of simulated time.
  void SignalAt(std::int64_t monotonic_ns, int signal_number);
};

}  // namespace hairylark
