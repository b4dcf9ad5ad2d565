// The tune player on its own playback thread, on the system's monotonic
// clock (the queue and timeline in simulated time: tune_player_test.cpp).

#include <gtest/gtest.h>

#include "hairylark/simulated.h"
#include "hairylark/system.h"
#include "hairylark/tune_player.h"
#include "tests/tune/show_tune.h"
#include "tests/tune/tune_test_support.h"

namespace hairylark {
namespace {

using Event = RecordedTones::Event;
using test::ShortSounds;
using test::Started;

// The real thing: a playback thread on the system's monotonic clock. Only
// the order and the schedule are checked here; the benchmark measures how
// close to its schedule each sound starts.
class StampedTones : public RecordedTones {
 public:
  void Start(const ScheduledSound& sound) override {
    RecordedTones::Start(sound);
    started_at_ns.push_back(clock.MonotonicNs());
  }
  SystemClock clock;
  std::vector<std::int64_t> started_at_ns;
};

TEST(TunePlayerThreadTest, PlaysOnItsOwnTimerAndWaitsForRoom) {
  SystemClock clock;
  StampedTones tones;
  {
    TunePlayer player(clock, tones, PlaybackTimer::kOwnThread);
    const auto wait = [&clock](std::int64_t monotonic_ns) { clock.SleepUntil(monotonic_ns); };
    // 45 sounds: the call waits for the first 6 to start.
    ASSERT_TRUE(player.Play(ShortSounds(45), wait));
    EXPECT_LE(player.Waiting(), 38);
    ASSERT_TRUE(player.Play("MF", wait));
    EXPECT_EQ(player.Waiting(), 0);
  }
  const std::vector<ScheduledSound> started = Started(tones);
  ASSERT_EQ(started.size(), 45U);
  for (std::size_t k = 0; k < started.size(); ++k) {
    EXPECT_EQ(started[k].start_tick, static_cast<std::int64_t>(7 * k));
    EXPECT_EQ(started[k].run_start_ns, started[0].run_start_ns);
    EXPECT_GE(tones.started_at_ns[k], started[k].StartNs()) << "never before its time";
  }
  EXPECT_EQ(tones.Events().back().kind, Event::Kind::kSilence);
  EXPECT_EQ(tones.Events().back().at_ns, started.back().EndNs());
}

TEST(TunePlayerThreadTest, APlayerEndedWhileSoundsWaitFallsSilentAndItsThreadEnds) {
  SystemClock clock;
  RecordedTones tones;
  {
    TunePlayer player(clock, tones, PlaybackTimer::kOwnThread);
    ASSERT_TRUE(player.Play(test::kShowTune.substr(0, 20), [](std::int64_t) {}));
    EXPECT_GT(player.Waiting(), 0);
  }  // joins the playback thread, or the test hangs
  ASSERT_FALSE(tones.Events().empty());
  EXPECT_EQ(tones.Events().back().kind, Event::Kind::kSilence);
  EXPECT_LE(Started(tones).size(), 2U);
}

}  // namespace
}  // namespace hairylark
