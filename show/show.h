#pragma once
// HAIRYLAR, the presentation show: four information pages, each ended by a
// key, then the title page built piece by piece, a last key and the end.

#include "hairylark/console.h"

namespace hairylark::show {

// The show's tune, played in the background from the finished title page on.
inline constexpr std::string_view kShowTune =
    "O2MB MST130L8GFL4EGGG>A<GGFEG>CDL4EEE<L8GGL4G>FFFFEEDC<G>EDL1C";

void RunShow(Console& console);

}  // namespace hairylark::show
