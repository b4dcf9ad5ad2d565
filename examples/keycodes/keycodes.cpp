// Shows the code of every key pressed, as the PC gave it, until Esc: how a
// terminal's, a window's or a page's keys come to a ported program.

#include <hairylark/console.h>
#include <hairylark/program.h>

#include <cstdio>
#include <string>

namespace {

void ShowKeyCodes(hairylark::Console& console) {
  console.SetTextWindow(1, 25);
  console.SetColour(7, 0, 0);
  console.ClearScreen();
  console.Locate(1, 1, 0);
  console.PrintLine("Press keys; Esc ends. Ctrl-C is the break key.");
  for (;;) {
    // One byte for a key with a character; 0x00 and the PC's scan code for
    // one without (Up is 00 48, F1 00 3B).
    const std::string key = console.ReadKey();
    std::string line;
    for (const char byte : key) {
      char code[4];
      std::snprintf(code, sizeof code, line.empty() ? "%02X" : " %02X",
                    static_cast<unsigned char>(byte));
      line += code;
    }
    console.PrintLine(line);
    if (key == "\x1B") {
      console.EndProgram();
    }
  }
}

}  // namespace

int main() {
  return hairylark::RunProgram("KEYCODES", ShowKeyCodes);
}
