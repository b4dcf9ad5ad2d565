#pragma once
// The tune through the page's Web Audio. Each sound is scheduled on the
// audio clock as soon as it is queued, seconds ahead of its start, so that
// it starts exactly on its tick whatever the page's timers do; a stop
// cancels what has not sounded yet.

#include <cstdint>

#include "hairylark/tone_output.h"

namespace hairylark {

class WebAudioOutput : public ToneOutput {
 public:
  void Queued(const ScheduledSound& sound) override;
  void Start(const ScheduledSound& /*sound*/) override {}
  void Silence(std::int64_t from_ns) override;

 private:
  // Where the run that goes on began, on the timeline and on the audio
  // clock; no frame when it began before the page had audio.
  std::int64_t run_start_ns_ = -1;
  double run_start_frame_ = -1;
  std::int64_t samples_per_second_ = 0;
};

}  // namespace hairylark
