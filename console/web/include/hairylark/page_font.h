#pragma once
// The PC's font for the page, taken from Debian's console-data when the
// page was built and carried in the program itself: a page fetches nothing.

#include "hairylark/font.h"

namespace hairylark {

// The built-in VGA font; throws when the build's font cannot be parsed.
Font PageFont();

}  // namespace hairylark
