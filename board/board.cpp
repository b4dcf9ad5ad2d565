#include "board/board.h"

namespace hairylark::board {

void RunBoard(Console& console) {
  console.SetTextWindow(1, 25);
  console.SetColour(15, 0, 0);
  console.ClearScreen();
  console.Locate(10, 25, 0);
  console.PrintLine("HairyLark Software Presents:  ");
  console.Locate(13, 30, 0);
  console.PrintLine("One-Player Flipsie");
  console.Locate(20, 60, 0);
  console.PrintLine("Press Any Key . . .");
  console.ReadKeys(1);
  console.EndProgram();
}

}  // namespace hairylark::board
