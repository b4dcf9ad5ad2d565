#pragma once
// HAIRYLAR, the presentation show.

#include "console/console.h"

namespace hairylark::show {

void RunShow(Console& console);

}  // namespace hairylark::show
