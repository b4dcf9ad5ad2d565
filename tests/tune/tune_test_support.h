#pragma once
// Strings and records the tune player's tests share.

#include <string>
#include <string_view>
#include <vector>

#include "hairylark/simulated.h"

namespace hairylark::test {

// A legato string of n sounds of 7 ticks each (5 units at tempo 255).
inline std::string ShortSounds(int n, std::string_view mode = "MB") {
  return std::string(mode) + "MLT255L64" + std::string(static_cast<std::size_t>(n), 'C');
}

// The sounds the output was told to start, in order.
inline std::vector<ScheduledSound> Started(const RecordedTones& tones) {
  std::vector<ScheduledSound> started;
  for (const RecordedTones::Event& event : tones.Events()) {
    if (event.kind == RecordedTones::Event::Kind::kStart) {
      started.push_back(event.sound);
    }
  }
  return started;
}

}  // namespace hairylark::test
