// The box on the simulated machine: its screen, its tune and its end, in
// simulated time.

#include <hairylark/simulated.h>

#include <cstdio>
#include <cstdlib>

#include "box.h"

namespace {

int failures = 0;

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "box_test: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  using namespace hairylark;
  SimulatedMachine machine;
  machine.keys.Type("x", 2 * kNanosPerSecond);
  const ProgramEnd end = machine.Run(RunBox);

  const Screen& screen = machine.console.screen();
  Check(end.reason == EndReason::kNormal, "ends normally at the key");
  Check(screen.Cell(9, 20).code == 0xC9 && screen.Cell(9, 20).attribute == 0x1E,
        "the box's top left corner, yellow on blue");
  Check(screen.Cell(15, 59).code == 0xBC, "the box's bottom right corner");
  Check(screen.Cell(11, 26).code == 'H' && screen.Cell(11, 26).attribute == 0x1F,
        "the greeting, white on blue");
  Check(screen.Cell(13, 33).attribute == 0x9B, "the prompt, blinking light cyan on blue");
  Check(machine.clock.MonotonicNs() == 2 * kNanosPerSecond, "waits for the key, not longer");

  int notes = 0;
  for (const RecordedTones::Event& event : machine.tones.Events()) {
    if (event.kind == RecordedTones::Event::Kind::kStart &&
        event.sound.sound.kind == TuneSoundKind::kTone) {
      ++notes;
    }
  }
  // C, E and G of octave 3 and C of octave 4 sound before the key comes.
  Check(notes == 4, "four notes");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
