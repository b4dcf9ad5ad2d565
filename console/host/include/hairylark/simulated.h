#pragma once
// Simulated devices: a clock that moves only when the program sleeps, keys
// from a script, a display that only watches, and captured output. With
// them a whole program runs in simulated time, in a fraction of a second,
// and every end it takes can be watched (SimulatedMachine::Run).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// Keys typed at given moments of simulated time, or once the screen shows
// a text. Once every scripted key has been read, the input has ended.
//
// Keys typed at moments come in the order of their moments. Keys typed once
// a text shows follow every key scripted before them: they come when those
// have been read and the program looks for a key (a key wait, a poll) while
// the screen shows the text, or after_ns later; keys scripted after them
// follow them. A script reads top to bottom:
//
//   machine.keys.TypeOnceShown("Your name:", "ANN\r");
//   machine.keys.PressOnceShown("SCORE", 0x48, 300 * kNanosPerMilli);  // Up
//
// When the program waits for a key while the screen does not show the text
// the script waits for, nothing can make it show: the input has ended.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(SimulatedClock& clock) : clock_(clock) {}

  // Types the bytes at the moment given (all at once: type-ahead).
  void Type(std::string_view keys, std::int64_t at_ns = 0);
  // Presses a key without a character, given by the PC's scan code (0x48
  // Up), at the moment given.
  void Press(std::uint8_t scan_code, std::int64_t at_ns = 0);
  // The same, once the screen shows the text (on one row), or after_ns after
  // the program first looked for a key with it shown.
  void TypeOnceShown(std::string_view text, std::string_view keys, std::int64_t after_ns = 0);
  void PressOnceShown(std::string_view text, std::uint8_t scan_code, std::int64_t after_ns = 0);
  // The screen the texts are looked for on (SimulatedMachine's console's).
  void Watch(const Screen& screen) { screen_ = &screen; }

  std::size_t Pending() const { return keys_.size() - next_; }
  int Discards() const { return discards_; }

  KeyPoll WaitForKey(std::int64_t max_wait_ns) override;
  void DiscardTypeAhead() override;

 private:
  // The keys of one TypeOnceShown, and when they came due.
  struct Cue {
    std::string text;
    std::int64_t after_ns = 0;
    std::optional<std::int64_t> shown_at_ns;
  };
  struct TimedKey {
    std::int64_t at_ns = 0;
    PcKey key;
    int cue = -1;  // an index into cues_, for keys typed once a text shows
  };
  void Add(const std::vector<PcKey>& keys, std::int64_t at_ns, int cue);
  void AddOnceShown(std::string_view text, const std::vector<PcKey>& keys, std::int64_t after_ns);
  // When the key may come, its text looked for on the screen now; nothing
  // while the text has not shown.
  std::optional<std::int64_t> DueNs(const TimedKey& key);
  // The same, from what is known already.
  std::optional<std::int64_t> KnownDueNs(const TimedKey& key) const;
  bool Shows(std::string_view text) const;

  SimulatedClock& clock_;
  const Screen* screen_ = nullptr;
  std::vector<TimedKey> keys_;
  std::vector<Cue> cues_;
  // Timed keys are placed by their moment among those after the last cue.
  std::size_t after_last_cue_ = 0;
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
  // The tones that started, in order: no gaps, no silences.
  std::vector<ScheduledSound> TonesStarted() const;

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
