/*
 * Opens a sound device on a background thread so that the caller can go on; the first sound waits
 * for the opening, and without a device sounds are dropped.
 */
#include "hairylark/sound_device_opening.h"

#include "hairylark/signals.h"

namespace hairylark {

BackgroundOpenedOutput::BackgroundOpenedOutput(Opener open) {
  const BlockedSignals blocked;  // signals are for the program's thread
  opening_ = std::async(std::launch::async, std::move(open));
}

BackgroundOpenedOutput::~BackgroundOpenedOutput() {
  if (!opened_) {
    opening_.wait();
  }
}

void BackgroundOpenedOutput::Start(const ScheduledSound& sound) {
  if (ToneOutput* device = Device()) {
    device->Start(sound);
  }
}

void BackgroundOpenedOutput::Silence(std::int64_t from_ns) {
  // Start waits for the opening, so before it is done no sound has reached the device and there is
  // nothing to silence.
  if (!opened_ && opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return;
  }
  if (ToneOutput* device = Device()) {
    device->Silence(from_ns);
  }
}

ToneOutput* BackgroundOpenedOutput::Device() {
  if (!opened_) {
    device_ = opening_.get();
    opened_ = true;
  }
  return device_.get();
}

}  // namespace hairylark
