#include <string>

#include "board/board.h"
#include "hairylark/command_line.h"
#include "hairylark/program.h"

namespace {

constexpr std::string_view kAbout =
    "FLIPSIE, One-Player Flipsie: a board on which one player places pieces.\n"
    "\n"
    "Keys: any key leaves the title page; a column letter A-L, then a row\n"
    "digit 1-9, places a piece; Q or q ends the program. Ctrl-C is the break\n"
    "key, Ctrl-Z suspends.\n"
    "\n"
    "The board picture, GAMEGRID.FIG, comes from the current directory.\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (const auto status =
          hairylark::HandleCommandLine(argc, argv, {"flipsie", HAIRYLARK_VERSION, kAbout})) {
    return *status;
  }
  return hairylark::RunProgram("FLIPSIE", hairylark::board::RunBoard);
}
