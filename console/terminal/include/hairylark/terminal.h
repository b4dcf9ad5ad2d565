#pragma once
// The console on a real terminal: its display and its keys. Everything is
// given back when it goes: the terminal's own modes, the colours reset, the
// page left on the screen with its blinking cells on, and the cursor shown
// at column 1 of the line below it.

#include <memory>

#include "hairylark/devices.h"
#include "hairylark/settings.h"

namespace hairylark {

class TerminalSession;

class Terminal {
 public:
  // input_fd and output_fd: standard input and output where they are the
  // terminal, -1 where they are redirected (at least one is the terminal).
  Terminal(int input_fd, int output_fd, Clock& clock, const Settings& settings);
  ~Terminal();

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The display when standard output is the terminal, else nullptr.
  Display* DisplayOnOutput();
  // The keys when standard input is the terminal, else nullptr.
  KeySource* KeysOnInput();

 private:
  std::unique_ptr<TerminalSession> session_;
};

}  // namespace hairylark
