#pragma once
// What the renderer's tests and the row plan's share: the renderer's
// settings in a few words, a screen's changes rendered as one frame, and a
// cell put on the screen as the console's raw bytes.

#include <bitset>
#include <cstdint>
#include <string>

#include "console/terminal/private/terminal_renderer.h"
#include "hairylark/screen.h"
#include "hairylark/settings.h"

namespace hairylark::testing {

inline Settings Style(ColourMode colour, BlinkMode blink = BlinkMode::kEmulate,
                      bool no_colour = false) {
  Settings settings;
  settings.colour = colour;
  settings.blink = blink;
  settings.no_colour = no_colour;
  return settings;
}

inline std::bitset<kCellCount> Everything() {
  return std::bitset<kCellCount>().set();
}

// Renders what changed on the screen since the last call, as a frame:
// the cells, then the cursor.
inline std::string RenderChanges(TerminalRenderer& renderer, Screen& screen, bool blink_on = true) {
  std::string out;
  renderer.Render(screen, screen.TakeChanges().cells, blink_on, out);
  renderer.PlaceCursor(screen.Cursor(), out);
  renderer.NewWrite();
  return out;
}

inline void Put(Screen& screen, int row, int column, std::uint8_t code, std::uint8_t attribute) {
  const int address = 2 * CellIndex(row, column);
  screen.SetByte(address, code);
  screen.SetByte(address + 1, attribute);
}

}  // namespace hairylark::testing
