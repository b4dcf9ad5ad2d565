/*
 * Turns queued sounds into frame ranges on the page's audio clock, counted from their run's start.
 * Queued reads the sample rate when the run changes, and Silence relies on that stored rate.
 */
#include "hairylark/web_audio.h"

#include <cmath>

#include "hairylark/devices.h"
#include "private/page_bridge.h"

namespace hairylark {

namespace {

double Milliseconds(std::int64_t monotonic_ns) {
  return static_cast<double>(monotonic_ns) / static_cast<double>(kNanosPerMilli);
}

}  // namespace

std::int64_t WebAudioOutput::StartLeadNs() {
  return std::llround(page::AudioLeadMs() * static_cast<double>(kNanosPerMilli));
}

void WebAudioOutput::Queued(const ScheduledSound& sound) {
  if (sound.run_start_ns != run_start_ns_) {
    run_start_ns_ = sound.run_start_ns;
    samples_per_second_ = std::llround(page::AudioRate());
  }
  if (samples_per_second_ <= 0) {
    return;
  }
  // Each sound on the sample frame of its tick from the run's start.
  const auto frame = [this](std::int64_t tick) {
    // Both ends are converted from the run's start, so one sound's end frame is exactly the next
    // one's start frame.
    return static_cast<double>(TicksToSamples(tick, samples_per_second_));
  };
  const bool tone = sound.sound.kind == TuneSoundKind::kTone;
  page::AudioSound(Milliseconds(run_start_ns_), frame(sound.start_tick), frame(sound.EndTick()),
                   tone ? sound.sound.frequency_hz : 0);
}

void WebAudioOutput::Silence(std::int64_t from_ns) {
  if (samples_per_second_ > 0) {
    page::AudioSilence(Milliseconds(from_ns));
  }
}

}  // namespace hairylark
