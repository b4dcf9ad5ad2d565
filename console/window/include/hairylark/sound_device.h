#pragma once
// The system's sound device as a tone output.

#include <memory>

#include "hairylark/tone_output.h"

namespace hairylark {

// The sound device, or nullptr when the build has none, its SDL2 module
// does not load or no device opens (sdl_module.cpp, sound_device_none.cpp).
std::unique_ptr<ToneOutput> OpenSoundDevice();

}  // namespace hairylark
