/*
 * Runs CMake's install step through the shell when constructed, then puts together paths below the
 * prefix from the build's directory macros.
 */
#include "tests/support/installed_programs.h"

#include <cstdlib>

#include "tests/e2e/tmux_session.h"

namespace hairylark::testing {

InstalledPrograms::InstalledPrograms(const std::string& name) : prefix_(name) {
  const std::string command = ShellQuote(HAIRYLARK_CMAKE_COMMAND) + " --install " +
                              ShellQuote(HAIRYLARK_BUILD_DIR) + " --component programs --prefix " +
                              ShellQuote(prefix_.path().string()) + " >/dev/null";
  // A failed install does not throw; it leaves installed() false, and the path methods still
  // return paths, so a test has to ask first.
  installed_ = std::system(command.c_str()) == 0;
}

std::string InstalledPrograms::Hairylar() const {
  return (prefix() / HAIRYLARK_INSTALL_BINDIR / "hairylar").string();
}
std::string InstalledPrograms::Flipsie() const {
  return (prefix() / HAIRYLARK_INSTALL_BINDIR / "flipsie").string();
}
std::string InstalledPrograms::DataDirectory() const {
  return (prefix() / HAIRYLARK_DATA_DIR).string();
}

}  // namespace hairylark::testing
