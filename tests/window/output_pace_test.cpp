#include "hairylark/output_pace.h"

#include <gtest/gtest.h>

#include "hairylark/simulated.h"
#include "tests/support/logo_slide.h"

namespace hairylark {
namespace {

// The show's logo slide, with stand-in glyphs, on a screen paced as a
// display paces it.
std::int64_t LogoSlideNs(PaceMode mode) {
  SimulatedClock clock;
  OutputPace pace(clock, mode);
  Screen screen;
  screen.SetTextWindow(1, 25);
  screen.ClearScreen();
  pace.Pay(screen.TakeChanges());
  const std::int64_t start = clock.MonotonicNs();
  testing::DrawLogoSlide([&](int row, int column, std::string_view bytes) {
    screen.Locate(row, column, 0);
    pace.Pay(screen.TakeChanges());
    screen.PrintLine(bytes);
    pace.Pay(screen.TakeChanges());
  });
  return clock.MonotonicNs() - start;
}

TEST(OutputPace, TheLogoSlideTakesAsLongAsOnThePc) {
  // 315 frames of five rows, each a Locate (0.12 ms) and a PrintLine
  // (0.12 ms and 0.16 ms a cell): 3150 updates and 14410 cells, 2.6836 s,
  // less what is still owed at the end (below the slack of 4 ms).
  const std::int64_t paced_ns = LogoSlideNs(PaceMode::kPc);
  EXPECT_LE(paced_ns, 2'683'600'000);
  EXPECT_GE(paced_ns, 2'679'600'000);
  EXPECT_EQ(LogoSlideNs(PaceMode::kOff), 0);
}

TEST(OutputPace, ChargesPerUpdateAndPerCellUpToOneRow) {
  ScreenChanges cursor_only;
  cursor_only.cursor = true;
  ScreenChanges one_row;
  for (std::size_t cell = 0; cell < kColumns; ++cell) {
    one_row.cells.set(cell);
  }
  ScreenChanges whole_page;
  whole_page.cells.set();
  EXPECT_EQ(PcUpdateCostNs(cursor_only), 120'000) << "0.12 ms an update";
  EXPECT_EQ(PcUpdateCostNs(one_row), 12'920'000) << "and 0.16 ms for each of the 80 cells";
  EXPECT_EQ(PcUpdateCostNs(whole_page), PcUpdateCostNs(one_row)) << "a clear costs one row";

  // Text written over the same text changes no cell, but took its time.
  Screen screen;
  screen.Locate(4, 10, 0);
  screen.TakeChanges();
  screen.PrintLine("same text");
  const std::int64_t first = PcUpdateCostNs(screen.TakeChanges());
  screen.Locate(4, 10, 0);
  screen.TakeChanges();
  screen.PrintLine("same text");
  const ScreenChanges again = screen.TakeChanges();
  EXPECT_TRUE(again.cells.none());
  EXPECT_EQ(again.cells_written, 9);
  EXPECT_EQ(PcUpdateCostNs(again), first);
}

TEST(OutputPace, CarriesSmallDebtsAndNeverLetsIdleTimeCount) {
  SimulatedClock clock;
  OutputPace pace(clock, PaceMode::kPc);
  ScreenChanges cursor_only;
  cursor_only.cursor = true;
  pace.Pay(cursor_only);
  EXPECT_EQ(clock.Sleeps(), 0) << "a debt below the slack is carried";
  int updates = 1;
  while (clock.Sleeps() == 0) {
    pace.Pay(cursor_only);
    ++updates;
  }
  // 33 updates of 0.12 ms owe 3.96 ms, within the slack of 4 ms; the 34th
  // is slept off with them.
  EXPECT_EQ(updates, 34);
  EXPECT_EQ(clock.MonotonicNs(), 4'080'000);
  // A long wait (a key) pays no debt in advance for later output.
  clock.Advance(kNanosPerSecond);
  const std::int64_t after_wait = clock.MonotonicNs();
  pace.Pay(cursor_only);
  EXPECT_EQ(clock.MonotonicNs(), after_wait);
}

}  // namespace
}  // namespace hairylark
