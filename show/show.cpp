#include "show/show.h"

namespace hairylark::show {

void RunShow(Console& console) {
  console.SetColour(14, 0, 0);
  console.ClearScreen();
  console.SetTextWindow(1, 25);
  console.Locate(1, 27, 0);
  console.PrintLine("HAIRYLARK SOFTWARE CONCEPT");
  console.ReadKeys(1);
  console.EndProgram();
}

}  // namespace hairylark::show
