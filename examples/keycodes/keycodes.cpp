// Shows the code of every key pressed, as the PC gave it, until Esc: how a
// terminal's or a window's keys come to a ported program.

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
    const std::string key = console.ReadKeys(1);
    const auto code = static_cast<unsigned char>(key[0]);
    char line[16];
    std::snprintf(line, sizeof line, "%02X", code);
    console.PrintLine(line);
    if (code == 0x1B) {
      console.EndProgram();
    }
  }
}

}  // namespace

int main() {
  return hairylark::RunProgram("KEYCODES", ShowKeyCodes);
}
