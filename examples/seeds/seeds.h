#pragma once
// SEEDS, a small game in the manner of the PC's text-mode games: a lark
// gathers the seeds that fall on a meadow before the wind blows them away.
//
// The arrow keys move the lark a cell at a time; a seed falls every 1.5 s
// at a random place and lasts 6 s; each one gathered scores a point and
// chirps. A round lasts 45 s by the clock (Esc ends it sooner); then the
// player's name goes on the score lines, the best five of the session, and
// Y plays another round.

#include <hairylark/console.h>

// The program's body, run on the real machine by RunProgram (main.cpp) and
// on the simulated machine by its test (seeds_test.cpp).
void RunSeeds(hairylark::Console& console);
