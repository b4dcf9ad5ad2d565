#include "hairylark/output_pace.h"

#include <gtest/gtest.h>

#include "hairylark/blink.h"
#include "hairylark/simulated.h"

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

// The logo slide of the show: 315 frames of five Locate / PrintLine pairs,
// each row as wide as its letter.
std::int64_t LogoSlideNs(PaceMode mode, std::int64_t late_ns = 0,
                         std::int64_t slack_ns = kPaceSlackNs) {
  struct Letter {
    int width;
    int target;
    int top;
  };
  const Letter letters[] = {{11, 2, 3}, {9, 13, 3}, {8, 21, 3}, {9, 30, 3}, {8, 39, 3},
                            {9, 30, 9}, {9, 39, 9}, {9, 48, 9}, {8, 57, 9}};
  LateClock clock(late_ns);
  OutputPace pace(clock, mode, slack_ns);
  Screen screen;
  screen.SetTextWindow(1, 25);
  screen.ClearScreen();
  pace.Pay(screen.TakeChanges());
  const std::int64_t start = clock.MonotonicNs();
  for (const Letter& letter : letters) {
    const std::string row(static_cast<std::size_t>(letter.width), '\xDB');
    for (int column = 65; column >= letter.target; --column) {
      for (int line = 0; line < 5; ++line) {
        screen.Locate(letter.top + line, column, 0);
        pace.Pay(screen.TakeChanges());
        screen.PrintLine(row);
        pace.Pay(screen.TakeChanges());
      }
    }
  }
  return clock.MonotonicNs() - start;
}

TEST(OutputPace, TheLogoSlideTakesAsLongAsOnThePc) {
  const double seconds = static_cast<double>(LogoSlideNs(PaceMode::kPc)) / kNanosPerSecond;
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 4.0);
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
  EXPECT_EQ(PcUpdateCostNs(cursor_only), kPacePerUpdateNs);
  EXPECT_EQ(PcUpdateCostNs(one_row), kPacePerUpdateNs + kColumns * kPacePerCellNs);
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
  EXPECT_EQ(clock.MonotonicNs(), updates * kPacePerUpdateNs);
  EXPECT_GT(updates * kPacePerUpdateNs, kPaceSlackNs);
  // A long wait (a key) pays no debt in advance for later output.
  clock.Advance(kNanosPerSecond);
  const std::int64_t after_wait = clock.MonotonicNs();
  pace.Pay(cursor_only);
  EXPECT_EQ(clock.MonotonicNs(), after_wait);
}

}  // namespace
}  // namespace hairylark
