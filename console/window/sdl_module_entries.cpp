// The SDL2 module's table (private/sdl_module.h): the only symbol the
// module exports.

#include "private/sdl_module.h"

namespace {

constexpr hairylark::SdlModuleEntries kEntries{
    HAIRYLARK_SDL_MODULE_BUILD,
    &hairylark::OpenSdlSoundDevice,
#ifdef HAIRYLARK_SDL_MODULE_WINDOW
    &hairylark::OpenSdlWindow,
#else
    nullptr,
#endif
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const hairylark::SdlModuleEntries*
hairylark_sdl_module_entries() {
  return &kEntries;
}
