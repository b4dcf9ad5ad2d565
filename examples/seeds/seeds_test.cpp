// SEEDS on the simulated machine: the lark's moves, the seeds on the clock,
// the round's 45 s, the score lines and the sounds, in simulated time. Each
// test scripts its keys top to bottom, each to come once the screen shows
// what a player would wait for.

#include <hairylark/simulated.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "seeds.h"

namespace {

using namespace hairylark;

constexpr std::int64_t kMs = kNanosPerMilli;

int failures = 0;

void Check(bool holds, const std::string& what) {
  if (!holds) {
    std::fprintf(stderr, "seeds_test: %s\n", what.c_str());
    ++failures;
  }
}

bool Shows(const Screen& screen, int row, const std::string& text) {
  return RowCodes(screen, row).find(text) != std::string::npos;
}

struct Cell {
  int row;
  int column;
};

// The cells of the meadow (rows 3-22, columns 2-79) that hold the code.
std::vector<Cell> Find(const Screen& screen, std::uint8_t code) {
  std::vector<Cell> found;
  for (int row = 3; row <= 22; ++row) {
    for (int column = 2; column <= 79; ++column) {
      if (screen.Cell(row, column).code == code) {
        found.push_back(Cell{row, column});
      }
    }
  }
  return found;
}

constexpr std::uint8_t kLark = 0x02;
constexpr std::uint8_t kSeed = 0xFE;
// The PC's scan codes of the arrow keys.
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;

// A game that ran away, a round that never ended, ends here in simulated
// time, by a termination signal that the checks of its end then see.
void Watchdog(SimulatedMachine& machine) {
  machine.SignalAt(300 * kNanosPerSecond, SIGTERM);
}

// Once the round is over: a name, then, a second later, no other round.
void NameThenEnd(SimulatedMachine& machine, const std::string& name) {
  machine.keys.TypeOnceShown("Your name:", name + "\r");
  machine.keys.TypeOnceShown("Another round?", "n", kNanosPerSecond);
}

// The screen as it was when the status line first asked for the name:
// the meadow as the round left it, before the score lines cover its
// middle.
class AtTheRoundsEnd {
 public:
  explicit AtTheRoundsEnd(SimulatedMachine& machine) {
    machine.display.Observe([this, &machine](const Screen& screen, const ScreenChanges&) {
      if (!seen_ && Shows(screen, 25, "Your name:")) {
        screen_ = screen;
        at_ns_ = machine.clock.MonotonicNs();
        seen_ = true;
      }
    });
  }
  const Screen& screen() const { return screen_; }
  bool seen() const { return seen_; }
  std::int64_t at_ns() const { return at_ns_; }

 private:
  Screen screen_;
  std::int64_t at_ns_ = 0;
  bool seen_ = false;
};

void TheArrowKeysMoveTheLarkAndEscEndsTheRound() {
  SimulatedMachine machine({.module_name = "SEEDS"});
  Watchdog(machine);
  machine.keys.PressOnceShown("SCORE", kUp);
  machine.keys.PressOnceShown("SCORE", kLeft);
  machine.keys.PressOnceShown("SCORE", kLeft, 200 * kMs);
  machine.keys.TypeOnceShown("SCORE", "\x1b", 500 * kMs);
  NameThenEnd(machine, "ANN");
  const AtTheRoundsEnd round_end(machine);
  const ProgramEnd end = machine.Run(RunSeeds);

  Check(end.reason == EndReason::kNormal, "ends at N");
  Check(round_end.seen(), "asks for the name");
  const std::vector<Cell> lark = Find(round_end.screen(), kLark);
  Check(lark.size() == 1 && lark[0].row == 11 && lark[0].column == 38,
        "the lark went up one row and left two columns from the middle, row 12, column 40");
  Check(round_end.screen().Cell(11, 38).attribute == 0x2F, "the lark, white on the green meadow");
  Check(round_end.at_ns() < 1000 * kMs, "Esc ended the round within a second");
  Check(Shows(machine.console.screen(), 11, "1. ANN"), "ANN's score line");
}

// Where the round's first seed falls on this machine: on every run the
// same, as the machine's clock starts at the same time of day.
Cell FirstSeed() {
  SimulatedMachine machine({.module_name = "SEEDS"});
  Watchdog(machine);
  machine.keys.TypeOnceShown("SCORE", "\x1b", 1600 * kMs);
  const AtTheRoundsEnd round_end(machine);
  machine.Run(RunSeeds);  // ends at the name, for want of keys
  const std::vector<Cell> seeds = Find(round_end.screen(), kSeed);
  Check(seeds.size() == 1, "one seed has fallen 1.6 s into the round");
  return seeds.empty() ? Cell{12, 40} : seeds[0];
}

void AGatheredSeedScoresAPointAndChirps() {
  const Cell seed = FirstSeed();
  SimulatedMachine machine({.module_name = "SEEDS"});
  Watchdog(machine);
  // The lark starts at row 12, column 40; once the seed shows, the arrows
  // that take it there.
  for (int row = 12; row != seed.row; row += seed.row > row ? 1 : -1) {
    machine.keys.PressOnceShown("\xFE", seed.row > row ? kDown : kUp);
  }
  for (int column = 40; column != seed.column; column += seed.column > column ? 1 : -1) {
    machine.keys.PressOnceShown("\xFE", seed.column > column ? kRight : kLeft);
  }
  machine.keys.TypeOnceShown("SCORE 001", "\x1b");
  NameThenEnd(machine, "ANN");
  const AtTheRoundsEnd round_end(machine);
  machine.Run(RunSeeds);

  Check(round_end.screen().Cell(seed.row, seed.column).code == kLark,
        "the lark on the seed's cell");
  Check(Find(round_end.screen(), kSeed).empty(), "the seed is gone");
  const std::string score_line = RowCodes(machine.console.screen(), 11);
  Check(score_line.find("1. ANN             1") != std::string::npos,
        "ANN's score line says 1: " + score_line);
  // Ticks of 2048/1193182 s: the chirp 0.03 s at 1200 Hz, then G, E, C.
  const std::vector<ScheduledSound> tones = machine.tones.TonesStarted();
  Check(tones.size() == 4, "the chirp and the three notes of the round's end");
  if (tones.size() == 4) {
    Check(tones[0].sound == TuneSound{TuneSoundKind::kTone, 1200, 17}, "the chirp");
    Check(tones[1].sound == TuneSound{TuneSoundKind::kTone, 784, 70}, "G, 0.12 s");
    Check(tones[2].sound == TuneSound{TuneSoundKind::kTone, 659, 70}, "E, 0.12 s");
    Check(tones[3].sound == TuneSound{TuneSoundKind::kTone, 523, 146}, "C, 0.25 s");
    Check(tones[2].start_tick == tones[1].start_tick + 70, "E right after G");
  }
}

void SeedsFallEvery1Point5SecondsAndBlowAwayAfter6() {
  SimulatedMachine machine({.module_name = "SEEDS"});
  Watchdog(machine);
  machine.keys.TypeOnceShown("SCORE", "\x1b", 8 * kNanosPerSecond);
  std::vector<std::vector<Cell>> seeds;
  for (const std::int64_t at_ms : {1400, 1600, 3100, 7400, 7600}) {
    machine.clock.At(at_ms * kMs, [&] { seeds.push_back(Find(machine.console.screen(), kSeed)); });
  }
  machine.Run(RunSeeds);
  Check(seeds.size() == 5, "looked five times");
  if (seeds.size() == 5) {
    Check(seeds[0].empty(), "none after 1.4 s");
    Check(seeds[1].size() == 1, "one after 1.6 s");
    Check(seeds[2].size() == 2, "two after 3.1 s");
    Check(seeds[3].size() == 4, "four after 7.4 s: at 1.5, 3, 4.5 and 6 s");
    Check(seeds[4].size() == 4, "four after 7.6 s: the first gone, one more at 7.5 s");
    if (!seeds[1].empty()) {
      const Cell first = seeds[1][0];
      bool still_there = false;
      for (const Cell& seed : seeds[4]) {
        still_there = still_there || (seed.row == first.row && seed.column == first.column);
      }
      Check(!still_there, "the first seed blew away after 6 s");
    }
  }
}

void TheRoundLasts45SecondsByTheClockAlsoAcrossMidnight() {
  for (const std::int64_t start :
       {12 * 3600 * kNanosPerSecond, (23 * 3600 + 59 * 60 + 40) * kNanosPerSecond}) {
    const std::string when = start < 20 * 3600 * kNanosPerSecond ? "at noon" : "at 23:59:40";
    SimulatedMachine machine({.module_name = "SEEDS", .time_of_day_ns = start});
    Watchdog(machine);
    NameThenEnd(machine, "BOB");
    const AtTheRoundsEnd round_end(machine);
    std::string status_after_10s;
    machine.clock.At(10'500 * kMs,
                     [&] { status_after_10s = RowCodes(machine.console.screen(), 25); });
    const ProgramEnd end = machine.Run(RunSeeds);
    Check(end.reason == EndReason::kNormal, when + ": ends at N");
    Check(status_after_10s.find("TIME 35") != std::string::npos,
          when + ": 35 s left after 10.5 s: " + status_after_10s);
    const Screen& screen = machine.console.screen();
    Check(Shows(screen, 1, "SEEDS - gather the seeds"), when + ": the title stayed on row 1");
    Check(Shows(screen, 11, "1. BOB"), when + ": BOB's score line");
    Check(round_end.at_ns() >= 45 * kNanosPerSecond && round_end.at_ns() < 45'200 * kMs,
          when + ": the round ended after 45 s");
  }
}

void TheNameIsTypedWithEditingAndAnotherRoundStartsAfresh() {
  SimulatedMachine machine({.module_name = "SEEDS"});
  Watchdog(machine);
  machine.keys.PressOnceShown("SCORE", kRight);
  machine.keys.TypeOnceShown("SCORE", "\x1b");
  machine.keys.TypeOnceShown("Your name:", "ANX\bN\r");
  machine.keys.TypeOnceShown("Another round?", "y");
  machine.keys.TypeOnceShown("SCORE 000", "\x1b", 100 * kMs);
  machine.keys.TypeOnceShown("Your name:", "ALBERTINE THE LARK\r");
  machine.keys.TypeOnceShown("Another round?", "n");
  const ProgramEnd end = machine.Run(RunSeeds);
  const Screen& screen = machine.console.screen();
  Check(end.reason == EndReason::kNormal, "ends at N");
  Check(Shows(screen, 11, "1. ANN "), "the first round's name, Backspace applied");
  Check(Shows(screen, 12, "2. ALBERTINE TH "), "the second's, cut to 12 characters");
  Check(Shows(screen, 25, "Another round? (Y/N)"), "the last question on the status line");
}

void TheBreakKeyEndsTheGame() {
  SimulatedMachine machine({.module_name = "SEEDS"});
  Watchdog(machine);
  machine.BreakAt(2 * kNanosPerSecond);
  machine.keys.Type("k", 3 * kNanosPerSecond);  // for the closing prompt
  const ProgramEnd end = machine.Run(RunSeeds);
  Check(end.reason == EndReason::kBreak, "a break");
  bool prompted = false;
  for (int row = 1; row <= kRows; ++row) {
    prompted = prompted || Shows(machine.console.screen(), row, "Hit any key to return to system");
  }
  Check(prompted, "the closing prompt on the screen");
  Check(machine.clock.MonotonicNs() >= 3 * kNanosPerSecond, "which waited for its key");
}

void RedirectedTheGameWritesItsTextAndReadsItsKeysFromTheInput() {
  SimulatedMachine machine(
      {.module_name = "SEEDS", .output_redirected = true, .input_redirected = true});
  Watchdog(machine);
  machine.keys.Type(std::string("\0\x48\x1b"
                                "ANN\rn",
                                8),
                    0);
  const ProgramEnd end = machine.Run(RunSeeds);
  const std::string& output = machine.output.Text();
  Check(end.reason == EndReason::kNormal, "ends at n");
  Check(output.find(" The round is over! Your name: ") != std::string::npos, "the question");
  Check(output.find("1. ANN             0") != std::string::npos, "ANN's score line");
  Check(output.find(" Another round? (Y/N)") != std::string::npos, "and the last question");
}

}  // namespace

int main() {
  TheArrowKeysMoveTheLarkAndEscEndsTheRound();
  AGatheredSeedScoresAPointAndChirps();
  SeedsFallEvery1Point5SecondsAndBlowAwayAfter6();
  TheRoundLasts45SecondsByTheClockAlsoAcrossMidnight();
  TheNameIsTypedWithEditingAndAnotherRoundStartsAfresh();
  TheBreakKeyEndsTheGame();
  RedirectedTheGameWritesItsTextAndReadsItsKeysFromTheInput();
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
