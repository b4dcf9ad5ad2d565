// Writes to standard output what draws a program's final screen on a fresh
// 80 x 25 terminal in one pass, as the renderer repaints a whole page (24-bit
// colour, UTF-8), and gives the terminal back as a program's end does. The
// program runs in simulated time with the keys given; the board needs its
// picture in the current directory.
//
//   one_pass show KEYS
//   one_pass board KEYS

#include <cstdio>
#include <string>
#include <string_view>

#include "board/board.h"
#include "console/terminal/private/terminal_renderer.h"
#include "hairylark/simulated.h"
#include "show/show.h"

int main(int argc, char** argv) {
  using namespace hairylark;
  if (argc != 3) {
    std::fputs("usage: one_pass show|board KEYS\n", stderr);
    return 2;
  }
  SimulatedMachine machine;
  machine.keys.Type(argv[2], 0);
  if (std::string_view(argv[1]) == "show") {
    machine.Run(show::RunShow);
  } else {
    machine.Run(board::RunBoard);
  }
  Settings settings;
  settings.colour = ColourMode::kTrueColour;
  TerminalRenderer renderer(settings);
  std::string out;
  renderer.Render(machine.console.screen(), std::bitset<kCellCount>().set(), /*blink_on=*/true,
                  out);
  renderer.Release(out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
