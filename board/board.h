#pragma once
// FLIPSIE, the one-player board.

#include "console/console.h"

namespace hairylark::board {

void RunBoard(Console& console);

}  // namespace hairylark::board
