#pragma once
// Runs a console program on the real machine.

#include <functional>
#include <string_view>

#include "hairylark/console.h"

namespace hairylark {

// Reads the settings, chooses the back ends from what standard input and
// output are, runs the body and releases everything on every path. Returns
// the exit status: 0 for every end of the program (normal, break, fatal
// error, end of input). A termination signal, once the terminal is
// restored and the tune silent, ends the process by that same signal.
int RunProgram(std::string_view module_name, const std::function<void(Console&)>& body);

}  // namespace hairylark
