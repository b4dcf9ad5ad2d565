/*
 * Lets HandleCommandLine deal with the arguments first, then runs the show through RunProgram,
 * whose result becomes the exit status.
 */
#include "hairylark/command_line.h"
#include "hairylark/program.h"
#include "show/show.h"

namespace {

constexpr std::string_view kAbout =
    "HAIRYLAR, the HairyLark Software label's presentation show: four\n"
    "information pages, then an animated title page with a tune.\n"
    "\n"
    "Keys: any key turns a page; the key after the title page ends the show.\n"
    "Ctrl-C is the break key, Ctrl-Z suspends.\n";

}  // namespace

int main(int argc, char* argv[]) {
  const auto start = hairylark::HandleCommandLine(
      argc, argv, {"hairylar", HAIRYLARK_VERSION, kAbout, "hairylar(6)"});
  // Tests that a status is present, not its value: even 0 ends here, before the show starts.
  if (start.exit_status) {
    return *start.exit_status;
  }
  return hairylark::RunProgram("HAIRYLAR", start.options, hairylark::show::RunShow);
}
