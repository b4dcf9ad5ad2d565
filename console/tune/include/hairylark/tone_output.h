#pragma once
// The tone generator's side of tune playback. Playback tells an output when
// each sound starts and when the tune falls silent; the output renders that
// timeline (a sound device, a WAV file) or ignores it (silence). The
// timeline is the master: an output never decides when a sound starts.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "hairylark/tune_queue.h"

namespace hairylark {

// Playback calls these one at a time, from its own thread (or from the
// program's thread in simulated time), as each moment comes.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // The sound has just been placed on the timeline, ahead of its start
  // (called on the program's thread). An output with a clock of its own
  // that plays sounds at given times (the browser's audio clock) schedules
  // it now, so that it starts on time whatever the program does meanwhile;
  // a later Silence cancels what has not sounded yet.
  virtual void Queued(const ScheduledSound& /*sound*/) {}
  // How long after the moment it is asked for a new run can start and still
  // be heard on time: an output that is heard later than it is handed a
  // sound (the browser's audio, with its latency) gives the run that much
  // lead, so that sound and picture stay in step from the first note on.
  virtual std::int64_t StartLeadNs() { return 0; }
  // The sound starts now; its start and length are on the timeline.
  virtual void Start(const ScheduledSound& sound) = 0;
  // Silence from the given moment on: the tune has played out (the moment
  // is its end) or it was stopped (the moment is the stop).
  virtual void Silence(std::int64_t from_ns) = 0;
};

class SilentOutput : public ToneOutput {
 public:
  void Start(const ScheduledSound& /*sound*/) override {}
  void Silence(std::int64_t /*from_ns*/) override {}
};

// Silence where sound was wanted and cannot be had: the first sound says
// why, once, through `say` (as it is queued, on the program's thread, or
// as it starts, on playback's), so that a program that never sounds says
// nothing.
class ExplainedSilence : public SilentOutput {
 public:
  using Say = std::function<void(const std::string& why)>;
  ExplainedSilence(std::string why, Say say) : why_(std::move(why)), say_(std::move(say)) {}
  void Queued(const ScheduledSound& /*sound*/) override { SayWhy(); }
  void Start(const ScheduledSound& /*sound*/) override { SayWhy(); }

 private:
  void SayWhy() {
    if (!why_.empty()) {
      say_(why_);
      why_.clear();
    }
  }

  std::string why_;
  Say say_;
};

// The square wave every output renders: like the PC speaker's, at a
// comfortable level, with a short ramp at the start and the end of each tone
// so that neither clicks.
inline constexpr int kToneSampleRate = 48000;
inline constexpr int kToneAmplitude = 6000;
inline constexpr int kToneRampSamples = 96;  // 2 ms

// +1 in the first half of each period of the wave, -1 in the second.
inline int SquareWaveSign(std::int64_t sample_index, int frequency_hz) {
  return (sample_index * 2 * frequency_hz / kToneSampleRate) % 2 == 0 ? 1 : -1;
}

}  // namespace hairylark
