#pragma once
// The letter-spaced caption under the upper logo line, "S O F T W A R E "
// over "P R O D U C T I O N S ", each line growing out of column 4 one
// character per step, a tenth of a second apart.

#include <string_view>

#include "hairylark/console.h"

namespace hairylark::show {

inline constexpr std::string_view kCaptionUpper = "S O F T W A R E ";
inline constexpr std::string_view kCaptionLower = "P R O D U C T I O N S ";
inline constexpr float kCaptionStepSeconds = 0.1F;

void RevealCaption(Console& console);

}  // namespace hairylark::show
