// OpenWindow for builds without SDL2.
#include "hairylark/window.h"

namespace hairylark {

std::optional<WindowDevices> OpenWindow(std::string_view /*title*/, const Settings& /*settings*/,
                                        Clock& /*clock*/, Interrupts& /*interrupts*/,
                                        std::string& problem) {
  problem = "this build has no window display (it was built without SDL2)";
  return std::nullopt;
}

}  // namespace hairylark
