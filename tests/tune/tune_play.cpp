// A small real program for the tune's tests: plays each argument with
// PlayTune on the real back ends, then waits until the tune has played out.

#include <string>
#include <vector>

#include "hairylark/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> tunes(argv + 1, argv + argc);
  return hairylark::RunProgram("TUNEPLAY", [&tunes](hairylark::Console& console) {
    for (const std::string& tune : tunes) {
      console.PlayTune(tune);
    }
    console.PlayTune("MF");
  });
}
