#pragma once
// The SDL2 back ends (the sound device and the window) live in a module of
// their own, libhairylark-sdl.so, which the console library loads with
// dlopen only when a program asks for sound or a window. A program linked
// with SDL2 itself would map SDL's fifty-odd libraries (X11, Wayland, the
// sound servers) at every start, and would not start at all where they are
// missing.
//
// The module hands out one table through one C function. The objects it
// makes are the console's own interfaces (ToneOutput, Display, KeySource),
// built from the same headers; the table's `build` says which build made
// them, and a module of another build is refused.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hairylark/devices.h"
#include "hairylark/settings.h"
#include "hairylark/tone_output.h"
#include "hairylark/window.h"

namespace hairylark {

struct SdlModuleEntries {
  // Identifies the build (version, compiler, sanitizers, the console's
  // headers). It stays the first member in every build, so that the loader
  // can read it from any module before it trusts the rest.
  const char* build;
  // OpenSoundDevice.
  std::unique_ptr<ToneOutput> (*open_sound_device)();
  // OpenWindow; nullptr when the module was built without a window (no
  // zlib for the PC's fonts).
  std::optional<WindowDevices> (*open_window)(std::string_view title, const Settings& settings,
                                              Clock& clock, Interrupts& interrupts,
                                              std::string& problem);
};

// The module's own back ends, which the table points to
// (sound_device_sdl.cpp, window_display.cpp).
std::unique_ptr<ToneOutput> OpenSdlSoundDevice();
std::optional<WindowDevices> OpenSdlWindow(std::string_view title, const Settings& settings,
                                           Clock& clock, Interrupts& interrupts,
                                           std::string& problem);

// The name of the module's one entry point, below.
inline constexpr const char* kSdlModuleEntryPoint = "hairylark_sdl_module_entries";

}  // namespace hairylark

extern "C" const hairylark::SdlModuleEntries* hairylark_sdl_module_entries();
