/*
 * A future carries the device from the opening thread to the first call that needs it; that call
 * collects it through Device, which replays the backlog, and later calls forward directly.
 */
#include "hairylark/sound_device_opening.h"

#include "hairylark/signals.h"

namespace hairylark {

BackgroundOpenedOutput::BackgroundOpenedOutput(Opener open) {
  const BlockedSignals blocked;  // signals are for the program's thread
  // The new thread inherits the signal mask in force here, so the block must still be in scope.
  opening_ = std::async(std::launch::async, std::move(open));
}

BackgroundOpenedOutput::~BackgroundOpenedOutput() {
  if (!opened_) {
    Device();
  }
}

void BackgroundOpenedOutput::Queued(const ScheduledSound& sound) {
  if (!Opened()) {
    queued_before_open_.push_back(sound);
  } else if (ToneOutput* device = Device()) {
    device->Queued(sound);
  }
}

void BackgroundOpenedOutput::Start(const ScheduledSound& sound) {
  if (ToneOutput* device = Device()) {
    device->Start(sound);
  }
}

void BackgroundOpenedOutput::Silence(std::int64_t from_ns) {
  if (!Opened()) {
    return;
  }
  if (ToneOutput* device = Device()) {
    device->Silence(from_ns);
  }
}

bool BackgroundOpenedOutput::Opened() {
  // A zero timeout polls without blocking; opened_ is tested first because get() leaves the future
  // invalid.
  return opened_ || opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

ToneOutput* BackgroundOpenedOutput::Device() {
  if (!opened_) {
    device_ = opening_.get();
    opened_ = true;
    if (device_) {
      // Replayed before Device returns, so the device hears of a sound before its Start.
      for (const ScheduledSound& sound : queued_before_open_) {
        device_->Queued(sound);
      }
    }
    queued_before_open_.clear();
  }
  return device_.get();
}

}  // namespace hairylark
