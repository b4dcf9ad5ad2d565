#pragma once
// Tune playback for PlayTune / StopTune. This first version accepts every
// string and stays silent; the Music Macro Language player replaces it.

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/devices.h"

namespace hairylark {

// Called by the player whenever it must wait (queue full, foreground mode)
// with the monotonic time it wants to go on at. It returns at that time, or
// throws to end the program (break, termination).
using TuneWait = std::function<void(std::int64_t monotonic_ns)>;

class TunePlayer {
 public:
  explicit TunePlayer(Clock& clock) : clock_(clock) {}

  // Interprets the string and queues its sounds. Returns false for a
  // malformed string, after queueing what came before the bad command.
  bool Play(std::string_view mml, const TuneWait& wait);
  // Silences the output at once and empties the queue.
  void Stop();

 private:
  Clock& clock_;
};

}  // namespace hairylark
