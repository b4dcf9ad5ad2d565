#pragma once
// Runs a console program on the real machine.

#include <functional>
#include <string_view>

#include "hairylark/console.h"

namespace hairylark {

// What a program's command line asks of its run.
struct RunOptions {
  // --window: the window, as HAIRYLARK_DISPLAY=window asks, whatever that
  // variable says.
  bool window = false;

  friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

// Reads the settings, chooses the back ends from what standard input and
// output are, runs the body and releases everything on every path. Returns
// the exit status: 0 for every end of the program (normal, break, fatal
// error, end of input). A termination signal, once the terminal is
// restored and the tune silent, ends the process by that same signal.
int RunProgram(std::string_view module_name, const RunOptions& options,
               const std::function<void(Console&)>& body);
inline int RunProgram(std::string_view module_name, const std::function<void(Console&)>& body) {
  return RunProgram(module_name, RunOptions{}, body);
}

}  // namespace hairylark
