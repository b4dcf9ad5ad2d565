#pragma once
// The tune through the page's Web Audio. Each sound is handed to the page
// as soon as it is queued, ahead of its start, with the run's start on the
// page's clock and its place in the run to the sample frame: the page
// schedules it on the audio clock so that it is heard at the moment the
// program starts it, its latency taken into account, whatever the page's
// timers do. A new run starts the audio's lead after it is asked for. A
// stop cancels what has not sounded yet.

#include <cstdint>

#include "hairylark/tone_output.h"

namespace hairylark {

class WebAudioOutput : public ToneOutput {
 public:
  void Queued(const ScheduledSound& sound) override;
  void Start(const ScheduledSound& /*sound*/) override {}
  void Silence(std::int64_t from_ns) override;
  std::int64_t StartLeadNs() override;

 private:
  // The run that goes on, and the audio clock's rate for it (0: the page
  // had no audio when it began, and it stays silent).
  std::int64_t run_start_ns_ = -1;
  std::int64_t samples_per_second_ = 0;
};

}  // namespace hairylark
