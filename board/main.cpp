/*
 * Works out where the board picture may lie, hands the command line to the shared console code,
 * and then either exits at once or runs the board. One BoardPictureSearch serves from start to
 * end: its data directory goes into the help text, and after the run it tells whether a line on
 * standard error is needed.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "board/board.h"
#include "hairylark/command_line.h"
#include "hairylark/program.h"
#include "hairylark/system.h"

namespace {

std::string About(const std::filesystem::path& data_directory) {
  const std::string installed = data_directory.empty()
                                    ? std::string("(the program's own data directory is unknown)")
                                    : hairylark::Printable(data_directory.string());
  return "FLIPSIE, One-Player Flipsie: a board on which one player places pieces.\n"
         "\n"
         "Keys: any key leaves the title page; a column letter A-L, a capital\n"
         "(Caps Lock or Shift), then a row digit 1-9, places a piece; Q or q ends\n"
         "the program. Ctrl-C is the break key, Ctrl-Z suspends.\n"
         "\n"
         "The board picture, GAMEGRID.FIG, comes from the current directory, else\n"
         "from " +
         installed + "\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  hairylark::board::BoardPictureSearch search(hairylark::board::InstalledDataDirectory());
  const std::string about = About(search.data_directory());
  const auto start =
      hairylark::HandleCommandLine(argc, argv, {"flipsie", HAIRYLARK_VERSION, about, "flipsie(6)"});
  // The test is whether there is a status, not what it is: printed help ends with status 0 and
  // must still stop here.
  if (start.exit_status) {
    return *start.exit_status;
  }
  // The search is captured by reference, so that FoundNowhere below sees the Load made during the
  // run.
  const int status = hairylark::RunProgram(
      "FLIPSIE", start.options,
      [&search](hairylark::Console& console) { RunBoardFrom(console, search); });
  // The fatal error report of a missing board says nothing of where it was
  // looked for: this line does, once the terminal has been given back.
  if (search.FoundNowhere()) {
    std::fputs(search.NowhereMessage("flipsie").c_str(), stderr);
  }
  return status;
}
