// A build without SDL2 has no sound device: the tune keeps its timing in
// silence.

#include "hairylark/sound_device.h"

namespace hairylark {

std::unique_ptr<ToneOutput> OpenSoundDevice(std::string& /*problem*/) {
  return nullptr;
}

}  // namespace hairylark
