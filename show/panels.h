#pragma once
// The three credit pictures of the title page: the computer that credits
// the programmers (top right), the blinking checkered frame of the
// executive producer (bottom right) and the sign with the motto (bottom
// left). Each is drawn in one go, without a pause.

#include "hairylark/console.h"

namespace hairylark::show {

void DrawProgrammerPanel(Console& console);
void DrawProducerPanel(Console& console);
void DrawMottoPanel(Console& console);

}  // namespace hairylark::show
