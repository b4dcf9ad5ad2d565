/*
 * Handles the command line first, and runs the game with the options read from it only if that
 * step gives no exit status.
 */
#include <hairylark/command_line.h>
#include <hairylark/program.h>

#include "seeds.h"

namespace {

constexpr std::string_view kAbout =
    "SEEDS: a lark gathers the seeds that fall on a meadow before the wind\n"
    "blows them away.\n"
    "\n"
    "Keys: the arrow keys move the lark, Esc ends a round, Ctrl-C is the break\n"
    "key. A round lasts 45 seconds; then type your name for the score lines.\n";

}  // namespace

int main(int argc, char* argv[]) {
  // SEEDS has no manual page: its help names none.
  const auto start = hairylark::HandleCommandLine(argc, argv, {"seeds", "1.0", kAbout});
  // Tests that a status is present, not its value: 0 also returns here, before the game starts.
  if (start.exit_status) {
    return *start.exit_status;
  }
  return hairylark::RunProgram("SEEDS", start.options, RunSeeds);
}
