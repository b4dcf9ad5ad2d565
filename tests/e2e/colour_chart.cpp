// A console program for the colour tests in real terminals: the sixteen PC
// colours as foregrounds, a row of full blocks each (rows 1-16, columns
// 1-40), and the eight backgrounds, a row of blanks each (rows 1-8,
// columns 41-79). It waits for a key, then ends.

#include <string>

#include "hairylark/console.h"
#include "hairylark/program.h"

int main() {
  return hairylark::RunProgram("CHART", [](hairylark::Console& console) {
    console.SetTextWindow(1, 25);
    console.SetColour(7, 0, 0);
    console.ClearScreen();
    for (int colour = 0; colour < 16; ++colour) {
      console.SetColour(colour, 0, 0);
      console.Locate(colour + 1, 1, 0);
      console.PrintLine(std::string(40, '\xdb'));
    }
    for (int background = 0; background < 8; ++background) {
      console.SetColour(7, background, 0);
      console.Locate(background + 1, 41, 0);
      console.PrintLine(std::string(39, ' '));
    }
    console.ReadKeys(1);
    console.EndProgram();
  });
}
