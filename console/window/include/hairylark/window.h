#pragma once
// The window console of HAIRYLARK_DISPLAY=window: a window that shows the
// page as the PC's display did and takes the keys typed into it. While it is
// open the window is the console; standard input and output are not used.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hairylark/devices.h"
#include "hairylark/settings.h"

namespace hairylark {

struct WindowDevices {
  std::unique_ptr<Display> display;
  std::unique_ptr<KeySource> keys;
};

// Opens the window with the PC's font. Gives nothing, and the reason in
// `problem`, when this build has no window display, no font is installed
// or no window can be opened.
std::optional<WindowDevices> OpenWindow(std::string_view title, const Settings& settings,
                                        Clock& clock, Interrupts& interrupts, std::string& problem);

}  // namespace hairylark
