#include "box.h"

#include <string>

namespace {

// The box's rows, drawn in CP437's double lines: 0xC9 0xCD 0xBB on top,
// 0xBA at the sides, 0xC8 0xCD 0xBC at the bottom.
constexpr int kTop = 9;
constexpr int kLeft = 20;
constexpr int kWidth = 40;
constexpr int kHeight = 7;

std::string Row(char left, char fill, char right) {
  return left + std::string(kWidth - 2, fill) + right;
}

}  // namespace

void RunBox(hairylark::Console& console) {
  console.SetTextWindow(1, 25);
  console.SetColour(7, 0, 0);
  console.ClearScreen();

  console.SetColour(14, 1);  // yellow on blue
  console.Locate(kTop, kLeft, 0);
  console.PrintLine(Row('\xC9', '\xCD', '\xBB'));
  for (int row = kTop + 1; row < kTop + kHeight - 1; ++row) {
    console.Locate(row, kLeft, 0);
    console.PrintLine(Row('\xBA', ' ', '\xBA'));
  }
  console.Locate(kTop + kHeight - 1, kLeft, 0);
  console.PrintLine(Row('\xC8', '\xCD', '\xBC'));

  console.SetColour(15);  // white, still on blue
  console.Locate(kTop + 2, kLeft + 6, 0);
  console.PrintLine("Hello from the PC's text screen");
  console.SetColour(27);  // light cyan, blinking
  console.Locate(kTop + 4, kLeft + 13, 0);
  console.PrintLine("Press any key");

  // Four notes in the background: the key wait begins at once.
  console.PlayTune("MB T180 L8 O3 C E G > C");
  console.ReadKeys(1);
  console.EndProgram();
}
