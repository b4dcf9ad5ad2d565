// The tune player's queue and timeline in simulated time, through the
// console as programs meet it, and once on its own playback thread.

#include "hairylark/tune_player.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "hairylark/simulated.h"
#include "hairylark/system.h"
#include "tests/tune/show_tune.h"

namespace hairylark {
namespace {

using Event = RecordedTones::Event;

constexpr std::int64_t kMs = kNanosPerMilli;

// A legato string of n sounds of 7 ticks each (5 units at tempo 255).
std::string ShortSounds(int n, std::string_view mode = "MB") {
  return std::string(mode) + "MLT255L64" + std::string(static_cast<std::size_t>(n), 'C');
}

// Simulated time on to the moment, and playback with it.
void PlayOutTo(SimulatedMachine& machine, std::int64_t monotonic_ns) {
  machine.clock.SleepUntil(monotonic_ns);
  static_cast<void>(machine.tune.Waiting());
}

std::vector<ScheduledSound> Started(const RecordedTones& tones) {
  std::vector<ScheduledSound> started;
  for (const Event& event : tones.Events()) {
    if (event.kind == Event::Kind::kStart) {
      started.push_back(event.sound);
    }
  }
  return started;
}

TEST(TunePlayerTest, TheShowsTuneReturnsAsTheGapAfterNoteThirteenBegins) {
  SimulatedMachine machine;
  std::int64_t returned_ns = -1;
  int waiting_at_return = -1;
  machine.Run([&](Console& console) {
    console.PlayTune(test::kShowTune);
    returned_ns = machine.clock.MonotonicNs();
    waiting_at_return = machine.tune.Waiting();
    PlayOutTo(machine, TicksToNs(test::kShowTuneTicks));
  });
  EXPECT_EQ(returned_ns, TicksToNs(test::kShowTuneReturnTick));
  EXPECT_EQ(waiting_at_return, 38);

  // Every sound starts where the ticks before it end, from the call on.
  const std::vector<TuneSound> expected = test::ShowTuneSounds();
  const std::vector<ScheduledSound> started = Started(machine.tones);
  ASSERT_EQ(started.size(), expected.size());
  std::int64_t tick = 0;
  for (std::size_t k = 0; k < started.size(); ++k) {
    EXPECT_EQ(started[k].sound, expected[k]) << "sound " << k + 1;
    EXPECT_EQ(started[k].run_start_ns, 0) << "sound " << k + 1;
    EXPECT_EQ(started[k].start_tick, tick) << "sound " << k + 1;
    tick += expected[k].duration_ticks;
  }
  // The tune played out, then the program's end found it silent already.
  ASSERT_FALSE(machine.tones.Events().empty());
  EXPECT_EQ(machine.tones.Events().back().kind, Event::Kind::kSilence);
  EXPECT_EQ(machine.tones.Events().back().at_ns, TicksToNs(test::kShowTuneTicks));
}

TEST(TunePlayerTest, BackgroundStringsReturnWhenTheSoundThirtyEightBeforeTheirLastStarts) {
  struct Case {
    int sounds;
    int return_tick;
  };
  // The first sound starts at once and leaves the queue, so 39 fit.
  const Case cases[] = {{1, 0}, {38, 0}, {39, 0}, {40, 7}, {64, 7 * 25}, {200, 7 * 161}};
  for (const Case& c : cases) {
    SimulatedMachine machine;
    machine.console.PlayTune(ShortSounds(c.sounds));
    EXPECT_EQ(machine.clock.MonotonicNs(), TicksToNs(c.return_tick)) << c.sounds << " sounds";
    EXPECT_EQ(machine.tune.Waiting(), std::min(c.sounds - 1, 38)) << c.sounds << " sounds";
    // Playback started during the call.
    ASSERT_FALSE(Started(machine.tones).empty());
    EXPECT_EQ(Started(machine.tones).front().start_tick, 0);
  }
}

TEST(TunePlayerTest, ForegroundReturnsOnceTheQueueHasPlayedOut) {
  for (const int sounds : {1, 38, 100}) {
    SimulatedMachine machine;
    machine.console.PlayTune(ShortSounds(sounds, "MF"));
    EXPECT_EQ(machine.clock.MonotonicNs(), TicksToNs(7 * sounds)) << sounds << " sounds";
    EXPECT_EQ(machine.tune.Waiting(), 0);
    EXPECT_EQ(Started(machine.tones).size(), static_cast<std::size_t>(sounds));
    EXPECT_EQ(machine.tones.Events().back().kind, Event::Kind::kSilence);
  }
  // The mode stays for the next string; an empty one waits for what plays.
  SimulatedMachine machine;
  machine.console.PlayTune(ShortSounds(10, "MB"));
  EXPECT_EQ(machine.clock.MonotonicNs(), 0);
  machine.console.PlayTune("MF");
  EXPECT_EQ(machine.clock.MonotonicNs(), TicksToNs(70));
}

TEST(TunePlayerTest, ANoteWhoseToneWentInBeforeAWaitAppendsOnlyItsGapAfterwards) {
  // Staccato notes of tone 4 / gap 1 ticks (u = 5): after 19 notes 37 sounds
  // wait; the 20th note's tone fills the queue, its gap waits for room.
  SimulatedMachine machine;
  machine.console.PlayTune("MBMST255L64" + std::string(20, 'C'));
  EXPECT_EQ(machine.clock.MonotonicNs(), TicksToNs(4)) << "the first tone's 4 ticks";
  EXPECT_EQ(machine.tune.Waiting(), 38);
  PlayOutTo(machine, TicksToNs(1000));
  const std::vector<ScheduledSound> started = Started(machine.tones);
  ASSERT_EQ(started.size(), 40U);
  for (std::size_t k = 0; k < started.size(); ++k) {
    EXPECT_EQ(started[k].sound.kind, k % 2 == 0 ? TuneSoundKind::kTone : TuneSoundKind::kGap);
  }
}

TEST(TunePlayerTest, ATuneAfterSilenceStartsANewRunWhereItIsAppended) {
  SimulatedMachine machine;
  machine.console.PlayTune(ShortSounds(2));
  machine.clock.SleepUntil(100 * kMs);
  machine.console.PlayTune("C");
  const std::vector<ScheduledSound> started = Started(machine.tones);
  ASSERT_EQ(started.size(), 3U);
  EXPECT_EQ(started[2].run_start_ns, 100 * kMs);
  EXPECT_EQ(started[2].start_tick, 0);
  // Between the runs the output fell silent where the first one ended.
  EXPECT_EQ(machine.tones.Events()[2].kind, Event::Kind::kSilence);
  EXPECT_EQ(machine.tones.Events()[2].at_ns, TicksToNs(14));
}

TEST(TunePlayerTest, AMalformedStringKeepsWhatCameBeforeAndIsAnIllegalFunctionCall) {
  SimulatedClock clock;
  RecordedTones tones;
  TunePlayer player(clock, tones, PlaybackTimer::kPlayerCalls);
  EXPECT_FALSE(player.Play("MBCDX", [](std::int64_t) {}));
  EXPECT_EQ(player.Waiting(), 3) << "C's gap and D's tone and gap; C sounds";

  SimulatedMachine machine({.output_redirected = true});
  const ProgramEnd end = machine.Run([](Console& console) { console.PlayTune("MBCDXE"); });
  EXPECT_EQ(end.reason, EndReason::kFatalError);
  EXPECT_EQ(machine.output.Text(),
            "\r\nIllegal function call in line No line number in module TEST     at address "
            "0C00:0008\r\n");
  EXPECT_EQ(machine.tune.Waiting(), 0);
  ASSERT_EQ(machine.tones.Events().size(), 2U);
  EXPECT_EQ(machine.tones.Events()[0].kind, Event::Kind::kStart);
  EXPECT_EQ(machine.tones.Events()[1].kind, Event::Kind::kSilence);
  EXPECT_EQ(machine.tones.Events()[1].at_ns, 0) << "silenced by the report, at once";
}

TEST(TunePlayerTest, AnEndWhilePlayTuneWaitsSilencesTheTuneAtOnce) {
  const std::int64_t end_ns = TicksToNs(1000);
  for (const bool by_signal : {false, true}) {
    SimulatedMachine machine({.output_redirected = true});
    if (by_signal) {
      machine.SignalAt(end_ns, SIGTERM);
    } else {
      machine.BreakAt(end_ns);
    }
    const ProgramEnd end = machine.Run([](Console& console) {
      console.PlayTune(test::kShowTune);
      ADD_FAILURE() << "PlayTune returned";
    });
    EXPECT_EQ(end.reason, by_signal ? EndReason::kSignal : EndReason::kBreak);
    EXPECT_EQ(machine.output.Text(), by_signal ? "" : "*Break*");
    EXPECT_EQ(machine.tune.Waiting(), 0);
    const Event& last = machine.tones.Events().back();
    EXPECT_EQ(last.kind, Event::Kind::kSilence);
    EXPECT_GE(last.at_ns, end_ns);
    EXPECT_LE(last.at_ns, end_ns + 10 * kMs) << "within one pass of the wait";
    PlayOutTo(machine, TicksToNs(test::kShowTuneTicks));
    EXPECT_EQ(machine.tones.Events().back().at_ns, last.at_ns) << "nothing sounds after the end";
  }
}

TEST(TunePlayerTest, StopTuneSilencesAtOnceAndEmptiesTheQueue) {
  SimulatedMachine machine;
  machine.console.PlayTune(ShortSounds(30));
  machine.clock.SleepUntil(TicksToNs(10));
  machine.console.StopTune();
  EXPECT_EQ(machine.tune.Waiting(), 0);
  EXPECT_EQ(machine.tones.Events().back().kind, Event::Kind::kSilence);
  EXPECT_EQ(machine.tones.Events().back().at_ns, TicksToNs(10));
  EXPECT_EQ(Started(machine.tones).size(), 2U);
  // Silent already: a second stop has nothing to silence.
  const std::size_t events = machine.tones.Events().size();
  machine.console.StopTune();
  EXPECT_EQ(machine.tones.Events().size(), events);
}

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
