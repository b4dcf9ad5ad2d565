#include "hairylark/web_audio.h"

#include <cmath>

#include "hairylark/devices.h"
#include "private/page_bridge.h"

namespace hairylark {

void WebAudioOutput::Queued(const ScheduledSound& sound) {
  if (sound.run_start_ns != run_start_ns_) {
    // A new run: it starts on the audio clock as soon as a sound can be
    // scheduled safely, and each of its sounds on its tick from there.
    run_start_ns_ = sound.run_start_ns;
    run_start_frame_ = page::AudioFirstFrame();
    samples_per_second_ = std::llround(page::AudioRate());
  }
  if (run_start_frame_ < 0) {
    return;
  }
  const auto frame = [this](std::int64_t tick) {
    return run_start_frame_ + static_cast<double>(TicksToSamples(tick, samples_per_second_));
  };
  const bool tone = sound.sound.kind == TuneSoundKind::kTone;
  page::AudioSound(frame(sound.start_tick), frame(sound.EndTick()),
                        tone ? sound.sound.frequency_hz : 0);
}

void WebAudioOutput::Silence(std::int64_t from_ns) {
  if (run_start_frame_ < 0) {
    return;
  }
  const double into_run_seconds =
      static_cast<double>(from_ns - run_start_ns_) / static_cast<double>(kNanosPerSecond);
  page::AudioSilence(run_start_frame_ +
                          std::round(into_run_seconds * static_cast<double>(samples_per_second_)));
}

}  // namespace hairylark
