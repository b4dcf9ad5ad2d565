#include "hairylark/output_pace.h"

#include <gtest/gtest.h>

#include "hairylark/blink.h"
#include "hairylark/simulated.h"
#include "tests/support/logo_slide.h"

namespace hairylark {
namespace {

// A clock whose sleeps wake a little late, as a browser's timers do.
class LateClock : public SimulatedClock {
 public:
  explicit LateClock(std::int64_t late_ns) : late_ns_(late_ns) {}
  void SleepUntil(std::int64_t monotonic_ns) override {
    SimulatedClock::SleepUntil(monotonic_ns + late_ns_);
  }

 private:
  std::int64_t late_ns_;
};

// The show's logo slide, with stand-in glyphs, on a screen paced as a
// display paces it.
std::int64_t LogoSlideNs(PaceMode mode, std::int64_t late_ns = 0,
                         std::int64_t slack_ns = kPaceSlackNs) {
  LateClock clock(late_ns);
  OutputPace pace(clock, mode, slack_ns);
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

// However late each of its sleeps wakes (within the slack), the slide
// keeps its length: the lateness does not add up over its 3,000 updates.
TEST(OutputPace, TheLatenessOfItsSleepsDoesNotAddUp) {
  struct Case {
    std::int64_t late_ns;
    std::int64_t slack_ns;
  };
  const Case cases[] = {{kNanosPerMilli, kPaceSlackNs},
                        {2 * kNanosPerMilli, kPaceSlackNs},
                        {3 * kNanosPerMilli, kPcFrameNs}};
  for (const Case& c : cases) {
    const std::int64_t on_time = LogoSlideNs(PaceMode::kPc, 0, c.slack_ns);
    const std::int64_t late = LogoSlideNs(PaceMode::kPc, c.late_ns, c.slack_ns);
    EXPECT_NEAR(static_cast<double>(late), static_cast<double>(on_time),
                static_cast<double>(c.slack_ns + c.late_ns))
        << c.late_ns << " ns late";
  }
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
