/*
 * Runs a program with no real devices: time is a number that jumps forward when something sleeps,
 * and keys come from a script. SleepUntil halts at each pending action on its way and runs it
 * there, which is how breaks and signals arrive at a chosen moment. Scripted keys stand in one
 * list read from the front, each due at a fixed time or at a delay after its text was first seen
 * on the screen. SimulatedMachine joins these to a Console, and hands the keys its screen once the
 * console exists.
 */
#include "hairylark/simulated.h"

#include <algorithm>

namespace hairylark {

namespace {

// Keys with a character, one for each byte.
std::vector<PcKey> CharacterKeys(std::string_view keys) {
  std::vector<PcKey> typed;
  for (const char key : keys) {
    typed.push_back(PcKey{static_cast<std::uint8_t>(key), 0});
  }
  return typed;
}

}  // namespace

SimulatedClock::SimulatedClock(std::int64_t time_of_day_ns)
    : start_time_of_day_ns_(time_of_day_ns % kNanosPerDay) {}

// Wraps at midnight: started at 23:59:59, the clock reads 00:00:01 two seconds later.
std::int64_t SimulatedClock::TimeOfDayNs() {
  return (start_time_of_day_ns_ + now_ns_) % kNanosPerDay;
}

void SimulatedClock::SleepUntil(std::int64_t monotonic_ns) {
  ++sleeps_;
  // With actions at 10 and 30, SleepUntil(20) stops at 10, runs the first and ends at 20, leaving
  // the second pending. The max keeps time from running backwards when an action has itself slept
  // past the next one.
  while (!actions_.empty() && actions_.begin()->first <= monotonic_ns) {
    now_ns_ = std::max(now_ns_, actions_.begin()->first);
    RunDueActions();
  }
  now_ns_ = std::max(now_ns_, monotonic_ns);
}

void SimulatedClock::At(std::int64_t monotonic_ns, std::function<void()> action) {
  actions_.emplace(monotonic_ns, std::move(action));
  // An action whose time has already come runs here, before At returns.
  RunDueActions();
}

void SimulatedClock::RunDueActions() {
  while (!actions_.empty() && actions_.begin()->first <= now_ns_) {
    // The action leaves the list before it runs, because it may call At and so enter this loop
    // again, which would otherwise find it still at the front.
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

void ScriptedKeys::Type(std::string_view keys, std::int64_t at_ns) {
  // The keys of one call share one due time; a cue of -1 marks them as timed.
  Add(CharacterKeys(keys), at_ns, -1);
}

void ScriptedKeys::Press(std::uint8_t scan_code, std::int64_t at_ns) {
  Add({PcKey{0x00, scan_code}}, at_ns, -1);
}

void ScriptedKeys::TypeOnceShown(std::string_view text, std::string_view keys,
                                 std::int64_t after_ns) {
  AddOnceShown(text, CharacterKeys(keys), after_ns);
}

void ScriptedKeys::PressOnceShown(std::string_view text, std::uint8_t scan_code,
                                  std::int64_t after_ns) {
  AddOnceShown(text, {PcKey{0x00, scan_code}}, after_ns);
}

void ScriptedKeys::Add(const std::vector<PcKey>& keys, std::int64_t at_ns, int cue) {
  auto position = keys_.end();
  if (cue < 0) {
    // Timed keys are kept in time order, but never go before a key already taken or before the
    // last cued one, whose time is not known yet. With keys waiting at 10 and 30, a new one at 10
    // goes between them: equal times keep the order of the calls.
    position = std::upper_bound(
        keys_.begin() + static_cast<std::ptrdiff_t>(std::max(next_, after_last_cue_)), keys_.end(),
        at_ns, [](std::int64_t at, const TimedKey& key) { return at < key.at_ns; });
  }
  std::vector<TimedKey> typed;
  typed.reserve(keys.size());
  for (const PcKey& key : keys) {
    typed.push_back(TimedKey{at_ns, key, cue});
  }
  keys_.insert(position, typed.begin(), typed.end());
}

void ScriptedKeys::AddOnceShown(std::string_view text, const std::vector<PcKey>& keys,
                                std::int64_t after_ns) {
  cues_.push_back(Cue{std::string(text), after_ns, std::nullopt});
  // The time of 0 is not used for a cued key; the index of the cue just added decides.
  Add(keys, 0, static_cast<int>(cues_.size()) - 1);
  after_last_cue_ = keys_.size();
}

std::optional<std::int64_t> ScriptedKeys::DueNs(const TimedKey& key) {
  if (key.cue >= 0) {
    Cue& cue = cues_[static_cast<std::size_t>(key.cue)];
    // The first sighting is kept, so the text may vanish afterwards without delaying its keys. It
    // is noticed when a key is asked for, not when it is drawn.
    if (!cue.shown_at_ns && Shows(cue.text)) {
      cue.shown_at_ns = clock_.MonotonicNs();
    }
  }
  return KnownDueNs(key);
}

// Leaves the screen alone, so throwing keys away cannot set off a cue.
std::optional<std::int64_t> ScriptedKeys::KnownDueNs(const TimedKey& key) const {
  if (key.cue < 0) {
    return key.at_ns;
  }
  const Cue& cue = cues_[static_cast<std::size_t>(key.cue)];
  if (!cue.shown_at_ns) {
    return std::nullopt;
  }
  return *cue.shown_at_ns + cue.after_ns;
}

bool ScriptedKeys::Shows(std::string_view text) const {
  // An empty text counts as shown as soon as there is a screen to watch.
  if (screen_ == nullptr || text.empty()) {
    return screen_ != nullptr;
  }
  for (int row = 1; row <= kRows; ++row) {
    // The text must stand within one row; one that runs on into the next is not found.
    if (RowCodes(*screen_, row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

KeyPoll ScriptedKeys::WaitForKey(std::int64_t max_wait_ns) {
  if (next_ == keys_.size()) {
    return KeyPoll{KeyPoll::Kind::kEndOfInput, 0};
  }
  const std::optional<std::int64_t> due = DueNs(keys_[next_]);
  if (!due) {
    // Nothing draws while the program waits for a key: the text can no
    // longer show, and no key will come.
    return max_wait_ns > 0 ? KeyPoll{KeyPoll::Kind::kEndOfInput, 0}
                           : KeyPoll{KeyPoll::Kind::kNone, 0};
  }
  const std::int64_t now = clock_.MonotonicNs();
  // A wait of 0 never moves the clock. From time 0, a key due at 70 and a wait of 50 give kNone at
  // 50, and the next call delivers the key at 70.
  if (*due > now && max_wait_ns > 0) {
    clock_.SleepUntil(std::min(now + max_wait_ns, *due));
  }
  if (*due <= clock_.MonotonicNs()) {
    const PcKey key = keys_[next_++].key;
    return KeyPoll{KeyPoll::Kind::kKey, key.code, key.scan_code};
  }
  return KeyPoll{KeyPoll::Kind::kNone, 0};
}

void ScriptedKeys::DiscardTypeAhead() {
  ++discards_;
  while (next_ < keys_.size()) {
    const std::optional<std::int64_t> due = KnownDueNs(keys_[next_]);
    // Stops at the first key not yet due, or whose text has not been seen, so a script's later
    // answers survive the discard.
    if (!due || *due > clock_.MonotonicNs()) {
      return;
    }
    ++next_;
  }
}

std::vector<ScheduledSound> RecordedTones::TonesStarted() const {
  std::vector<ScheduledSound> tones;
  for (const Event& event : events_) {
    if (event.kind == Event::Kind::kStart && event.sound.sound.kind == TuneSoundKind::kTone) {
      tones.push_back(event.sound);
    }
  }
  return tones;
}

void HeadlessDisplay::Show(const Screen& screen, const ScreenChanges& changes) {
  ++updates_;
  bells_ += changes.bells;
  if (observer_) {
    observer_(screen, changes);
  }
}

SimulatedMachine::SimulatedMachine(const SimulatedMachineOptions& options)
    : clock(options.time_of_day_ns),
      console(options.module_name, ConsoleDevices{display, keys, clock, interrupts, tune,
                                                  options.output_redirected ? &output : nullptr,
                                                  !options.input_redirected}) {
  keys.Watch(console.screen());
}

ProgramEnd SimulatedMachine::Run(const std::function<void(Console&)>& body) {
  return RunToEnd(console, body);
}

void SimulatedMachine::BreakAt(std::int64_t monotonic_ns) {
  // Only raises the request; the console acts on it at its next check.
  clock.At(monotonic_ns, [this] { interrupts.RequestBreak(); });
}

void SimulatedMachine::SignalAt(std::int64_t monotonic_ns, int signal_number) {
  clock.At(monotonic_ns, [this, signal_number] { interrupts.RequestTermination(signal_number); });
}

}  // namespace hairylark
