#include "hairylark/simulated.h"

#include <algorithm>

namespace hairylark {

SimulatedClock::SimulatedClock(std::int64_t time_of_day_ns)
    : start_time_of_day_ns_(time_of_day_ns % kNanosPerDay) {}

std::int64_t SimulatedClock::TimeOfDayNs() {
  return (start_time_of_day_ns_ + now_ns_) % kNanosPerDay;
}

void SimulatedClock::SleepUntil(std::int64_t monotonic_ns) {
  ++sleeps_;
  while (!actions_.empty() && actions_.begin()->first <= monotonic_ns) {
    now_ns_ = std::max(now_ns_, actions_.begin()->first);
    RunDueActions();
  }
  now_ns_ = std::max(now_ns_, monotonic_ns);
}

void SimulatedClock::At(std::int64_t monotonic_ns, std::function<void()> action) {
  actions_.emplace(monotonic_ns, std::move(action));
  RunDueActions();
}

void SimulatedClock::RunDueActions() {
  while (!actions_.empty() && actions_.begin()->first <= now_ns_) {
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

void ScriptedKeys::Type(std::string_view keys, std::int64_t at_ns) {
  auto position = std::upper_bound(
      keys_.begin() + static_cast<std::ptrdiff_t>(next_), keys_.end(), at_ns,
      [](std::int64_t at, const TimedKey& key) { return at < key.at_ns; });
  std::vector<TimedKey> typed;
  for (const char key : keys) {
    typed.push_back(TimedKey{at_ns, static_cast<std::uint8_t>(key)});
  }
  keys_.insert(position, typed.begin(), typed.end());
}

KeyPoll ScriptedKeys::WaitForKey(std::int64_t max_wait_ns) {
  if (next_ == keys_.size()) {
    return KeyPoll{KeyPoll::Kind::kEndOfInput, 0};
  }
  const std::int64_t now = clock_.MonotonicNs();
  if (keys_[next_].at_ns > now) {
    clock_.SleepUntil(std::min(now + max_wait_ns, keys_[next_].at_ns));
  }
  if (keys_[next_].at_ns <= clock_.MonotonicNs()) {
    return KeyPoll{KeyPoll::Kind::kKey, keys_[next_++].key};
  }
  return KeyPoll{KeyPoll::Kind::kNone, 0};
}

void ScriptedKeys::DiscardTypeAhead() {
  ++discards_;
  while (next_ < keys_.size() && keys_[next_].at_ns <= clock_.MonotonicNs()) {
    ++next_;
  }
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
      console(options.module_name,
              ConsoleDevices{display, keys, clock, interrupts, tune,
                             options.output_redirected ? &output : nullptr,
                             !options.input_redirected}) {}

ProgramEnd SimulatedMachine::Run(const std::function<void(Console&)>& body) {
  return RunToEnd(console, body);
}

void SimulatedMachine::BreakAt(std::int64_t monotonic_ns) {
  clock.At(monotonic_ns, [this] { interrupts.RequestBreak(); });
}

void SimulatedMachine::SignalAt(std::int64_t monotonic_ns, int signal_number) {
  clock.At(monotonic_ns, [this, signal_number] { interrupts.RequestTermination(signal_number); });
}

}  // namespace hairylark
