#pragma once
// What a Terminal (hairylark/terminal.h) is made of: the terminal's modes,
// size and signals, its display (terminal_display.h) and its keys
// (key_decoder.h). Everything is given back when it goes: the
// terminal's own modes, the colours reset, the cursor shown where the
// console's cursor stands, and the page left on the screen.

#include <memory>

#include "hairylark/devices.h"
#include "hairylark/settings.h"
#include "hairylark/system.h"
#include "terminal_display.h"
#include "terminal_modes.h"
#include "terminal_signals.h"

namespace hairylark {

class TerminalSession : public TerminalPort {
 public:
  // input_fd and output_fd: standard input and output where they are the
  // terminal, -1 where they are redirected (at least one is the terminal).
  TerminalSession(int input_fd, int output_fd, Clock& clock, const Settings& settings);
  ~TerminalSession() override;

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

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
