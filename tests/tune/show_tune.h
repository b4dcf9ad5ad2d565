#pragma once
// The show's tune and the sounds it must give, as its table has them: the
// pitches of each group of notes and their tone and gap ticks.

#include <string_view>
#include <vector>

#include "hairylark/tune_language.h"

namespace hairylark::test {

inline constexpr std::string_view kShowTune =
    "O2MB MST130L8GFL4EGGG>A<GGFEG>CDL4EEE<L8GGL4G>FFFFEEDC<G>EDL1C";

// E2 330, F2 349, G2 392, C3 523, D3 587, E3 659, F3 699, A3 880 Hz.
struct ShowTuneGroup {
  std::vector<int> pitches_hz;
  int tone_ticks;
  int gap_ticks;
};

inline const std::vector<ShowTuneGroup>& ShowTuneTable() {
  static const std::vector<ShowTuneGroup> table = {
      {{392, 349}, 103, 34},  // 1-2
      {{330, 392, 392, 392, 880, 392, 392, 349, 330, 392, 523, 587, 659, 659, 659},
       207,
       69},                                                                     // 3-17
      {{392, 392}, 103, 34},                                                    // 18-19
      {{392, 699, 699, 699, 699, 659, 659, 587, 523, 392, 659, 587}, 207, 69},  // 20-31
      {{523}, 829, 276},                                                        // 32
  };
  return table;
}

// The 64 sounds: each note's tone, then its gap.
inline std::vector<TuneSound> ShowTuneSounds() {
  std::vector<TuneSound> sounds;
  for (const ShowTuneGroup& group : ShowTuneTable()) {
    for (const int pitch_hz : group.pitches_hz) {
      sounds.push_back({TuneSoundKind::kTone, pitch_hz, group.tone_ticks});
      sounds.push_back({TuneSoundKind::kGap, 0, group.gap_ticks});
    }
  }
  return sounds;
}

// PlayTune returns as the gap after note 13 begins.
inline constexpr int kShowTuneReturnTick = 3241;
inline constexpr int kShowTuneTicks = 9105;

}  // namespace hairylark::test
