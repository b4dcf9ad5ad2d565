#pragma once
// The PSF font the build took from console-data, inflated (generated at
// build time into the build folder; see CMakeLists.txt).

#include <cstddef>
#include <cstdint>

namespace hairylark {

extern const std::uint8_t kPageFontPsf[];
extern const std::size_t kPageFontPsfSize;

}  // namespace hairylark
