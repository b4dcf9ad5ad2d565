#pragma once
// A small PC-style program: a coloured box with a line of text in it, a
// short tune and a key wait.

#include <hairylark/console.h>

// The program's body, run on the real machine by RunProgram (main.cpp) and
// on the simulated machine by its test (box_test.cpp).
void RunBox(hairylark::Console& console);
