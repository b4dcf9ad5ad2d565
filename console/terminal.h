#pragma once
// The console on a real terminal: the page drawn with UTF-8 and colour
// escape sequences, keys read in raw mode.

#include <memory>

#include "console/devices.h"
#include "console/settings.h"

namespace hairylark {

std::unique_ptr<Display> MakeTerminalDisplay(int fd, const Settings& settings);
std::unique_ptr<KeySource> MakeTerminalKeys(int fd);

}  // namespace hairylark
