#pragma once
// The console on a real terminal: the terminal's modes, size and signals,
// its display (console/terminal_display.h) and its keys
// (console/key_decoder.h). Everything is given back when it goes: the
// terminal's own modes, the colours reset, the cursor shown where the
// console's cursor stands, and the page left on the screen.

#include <memory>

#include "console/devices.h"
#include "console/settings.h"
#include "console/signals.h"
#include "console/system.h"
#include "console/terminal_display.h"
#include "console/terminal_modes.h"

namespace hairylark {

class Terminal : public TerminalPort {
 public:
  // input_fd and output_fd: standard input and output where they are the
  // terminal, -1 where they are redirected (at least one is the terminal).
  Terminal(int input_fd, int output_fd, Clock& clock, const Settings& settings);
  ~Terminal() override;

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The display when standard output is the terminal, else nullptr.
  Display* DisplayOnOutput();
  // The keys when standard input is the terminal, else nullptr.
  KeySource* KeysOnInput();

  TerminalSize Size() override;
  TerminalEvent TakeEvent() override;
  void Suspend() override;
  void PumpInput() override;

 private:
  class Keys;

  // Built in this order and given back in the reverse one: the display's
  // last bytes go out while the console's modes still hold, the terminal's
  // own modes come back last.
  int output_fd_;
  TerminalModes modes_;
  TerminalSignals signals_;
  TerminalSignalRouting routing_;
  FdOutput output_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<TerminalDisplay> display_;
};

}  // namespace hairylark
