#pragma once
// The system's sound device as a tone output.

#include <memory>
#include <string>

#include "hairylark/tone_output.h"

namespace hairylark {

// The sound device, or nullptr when the build has none, its SDL2 module
// does not load or no device opens (sdl_module.cpp, sound_device_none.cpp).
// Where the module is missing or does not load, `problem` says why; a build
// without SDL2 or a machine without a sound device leaves it empty, as no
// fault to speak of.
std::unique_ptr<ToneOutput> OpenSoundDevice(std::string& problem);

}  // namespace hairylark
