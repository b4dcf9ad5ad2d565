#include <cstdio>
#include <string>

#include "hairylark/command_line.h"

namespace hairylark {

// A page starts its program without arguments (web/page/run.js): its settings
// come from the page's address, and there is no help or version to print
// in a tab. So the modules the page loads carry neither the help text nor
// the settings' descriptions.
ProgramStart HandleCommandLine(int argc, const char* const /*argv*/[],
                               const ProgramIdentity& program) {
  if (argc <= 1) {
    return {};
  }
  const std::string line =
      std::string(program.name) + ": a page takes no arguments; settings go in its address\n";
  std::fputs(line.c_str(), stderr);
  return {kUsageErrorStatus, {}};
}

}  // namespace hairylark
