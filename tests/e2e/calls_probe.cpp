// A console program for the end-to-end tests of the console's calls for
// programs brought over from the PC. Its argument says what it does:
//
//   keys          the code of every key ReadKey gives, in hex, until q
//   poll          ReadKeyIfAny every 0.05 s: how many polls found no key,
//                 and the code of every key found, until q
//   text          PrintText across the line end and on row 25, a key wait
//                 between the steps
//   input N       InputLine(N) after a prompt, then what it gave
//   sound         Sound(440, 0.25), a rest, Sound(880, 0.125), in the
//                 background, and a pause while they sound
//   random [SEED] five numbers of Random, after Randomize(SEED) if given

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hairylark/console.h"
#include "hairylark/program.h"
#include "tests/support/hex_bytes.h"

namespace {

using hairylark::Console;
using hairylark::HexBytes;

void Start(Console& console, std::string_view what) {
  console.SetTextWindow(1, 25);
  console.SetColour(7, 0, 0);
  console.ClearScreen();
  console.Locate(1, 1, 0);
  console.PrintLine(std::string(what) + ":");
}

void ShowKeys(Console& console) {
  Start(console, "KEYS");
  std::string shown;
  for (;;) {
    const std::string key = console.ReadKey();
    shown += HexBytes(key);
    console.Locate(3, 1, 0);
    console.PrintLine(shown.substr(shown.size() > 78 ? shown.size() - 78 : 0));
    if (key == "q") {
      console.EndProgram();
    }
  }
}

void Poll(Console& console) {
  Start(console, "POLL");
  int empty = 0;
  std::string shown;
  for (;;) {
    const std::string key = console.ReadKeyIfAny();
    if (key.empty()) {
      ++empty;
    } else {
      shown += HexBytes(key);
    }
    console.Locate(2, 1, 0);
    console.PrintLine("EMPTY POLLS " + std::to_string(empty));
    console.Locate(3, 1, 0);
    console.PrintLine("KEYS " + shown);
    if (key == "q") {
      console.EndProgram();
    }
    console.PauseSeconds(0.05F);
  }
}

void Text(Console& console) {
  Start(console, "TEXT");
  console.Locate(2, 1, 0);
  console.PrintLine("second row");
  console.Locate(4, 1, 0);
  console.PrintText(std::string(78, '.') + "ABCD");  // wraps after the B
  console.PrintText("E");
  console.Locate(25, 1, 0);
  console.PrintText("SCORE 7");
  console.Locate(25, 76, 0);
  console.PrintText("TIME5");
  console.ReadKeys(1);
  console.PrintText("!");  // past column 80 of row 25: the window scrolls
  console.ReadKeys(1);
}

void Input(Console& console, int max_length) {
  Start(console, "INPUT");
  console.Locate(5, 1, 0);
  console.PrintText("NAME? ");
  const std::string line = console.InputLine(max_length);
  console.Locate(7, 1, 0);
  console.PrintLine("GOT [" + line + "]");
  console.ReadKeys(1);
}

// In the background, on one timeline: a tone, a rest of a sixteenth at
// the tempo of 120 (75 ticks), a tone.
void Sound(Console& console) {
  Start(console, "SOUND");
  console.PlayTune("MB");
  console.Sound(440, 0.25F);
  console.PlayTune("P16");
  console.Sound(880, 0.125F);
  console.PauseSeconds(0.6F);
  console.PrintLine("SOUNDED");
}

void Random(Console& console, const char* seed) {
  Start(console, "RANDOM");
  if (seed != nullptr) {
    console.Randomize(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)));
  }
  for (int n = 0; n < 5; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%.7f", static_cast<double>(console.Random()));
    console.PrintLine(number);
  }
  console.ReadKeys(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "keys";
  const char* argument = argc > 2 ? argv[2] : nullptr;
  return hairylark::RunProgram("CALLS", [&](Console& console) {
    if (what == "poll") {
      Poll(console);
    } else if (what == "text") {
      Text(console);
    } else if (what == "input") {
      Input(console, argument != nullptr ? std::atoi(argument) : 10);
    } else if (what == "sound") {
      Sound(console);
    } else if (what == "random") {
      Random(console, argument);
    } else {
      ShowKeys(console);
    }
  });
}
