// The tune player's queue and timeline in simulated time, and through the
// console as programs meet it (its own playback thread:
// tune_player_thread_test.cpp).

#include "hairylark/tune_player.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "hairylark/simulated.h"
#include "tests/tune/show_tune.h"
#include "tests/tune/tune_test_support.h"

namespace hairylark {
namespace {

using Event = RecordedTones::Event;
using test::ShortSounds;
using test::Started;

constexpr std::int64_t kMs = kNanosPerMilli;

// Simulated time on to the moment, and playback with it.
void PlayOutTo(SimulatedMachine& machine, std::int64_t monotonic_ns) {
  machine.clock.SleepUntil(monotonic_ns);
  static_cast<void>(machine.tune.Waiting());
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

// An output that renders ahead of time (the browser's audio clock) hears of
// every sound as it is queued, on the schedule it later starts on, and
// before it starts.
TEST(TunePlayerTest, AnOutputHearsOfEachSoundAsItIsQueuedAheadOfItsStart) {
  class QueueWatcher : public RecordedTones {
   public:
    explicit QueueWatcher(Clock& clock) : clock_(clock) {}
    void Queued(const ScheduledSound& sound) override {
      queued.push_back(sound);
      queued_at_ns.push_back(clock_.MonotonicNs());
    }
    std::vector<ScheduledSound> queued;
    std::vector<std::int64_t> queued_at_ns;

   private:
    Clock& clock_;
  };
  SimulatedClock clock;
  QueueWatcher tones(clock);
  TunePlayer player(clock, tones, PlaybackTimer::kPlayerCalls);
  ASSERT_TRUE(player.Play(test::kShowTune, [&clock](std::int64_t ns) { clock.SleepUntil(ns); }));
  clock.SleepUntil(TicksToNs(test::kShowTuneTicks));
  static_cast<void>(player.Waiting());

  const std::vector<ScheduledSound> started = Started(tones);
  ASSERT_EQ(started.size(), test::ShowTuneSounds().size());
  ASSERT_EQ(tones.queued.size(), started.size());
  for (std::size_t k = 0; k < started.size(); ++k) {
    EXPECT_EQ(tones.queued[k].sound, started[k].sound) << "sound " << k + 1;
    EXPECT_EQ(tones.queued[k].run_start_ns, started[k].run_start_ns) << "sound " << k + 1;
    EXPECT_EQ(tones.queued[k].start_tick, started[k].start_tick) << "sound " << k + 1;
    if (k > 0) {
      EXPECT_LT(tones.queued_at_ns[k], started[k].StartNs()) << "sound " << k + 1;
    }
  }
}

// An output heard later than it is handed a sound (the browser's audio)
// asks for a lead: each new run starts that much after it is asked for, and
// so does everything the program times by the tune; sounds appended to a
// run that goes on keep their place.
TEST(TunePlayerTest, ANewRunStartsTheOutputsLeadAfterItIsAskedFor) {
  class LateOutput : public RecordedTones {
   public:
    std::int64_t StartLeadNs() override { return 30 * kMs; }
  };
  SimulatedClock clock;
  LateOutput tones;
  TunePlayer player(clock, tones, PlaybackTimer::kPlayerCalls);
  const auto wait = [&clock](std::int64_t ns) { clock.SleepUntil(ns); };
  clock.SleepUntil(100 * kMs);
  ASSERT_TRUE(player.Play("MFMLT255L64CC", wait));
  // Foreground: it returns once the run, 30 ms late, has played out.
  EXPECT_EQ(clock.MonotonicNs(), 130 * kMs + TicksToNs(14));
  ASSERT_TRUE(player.Play("MBMLT255L64C", wait));
  ASSERT_TRUE(player.Play("MBMLT255L64C", wait));
  clock.SleepUntil(400 * kMs);
  static_cast<void>(player.Waiting());
  const std::vector<ScheduledSound> started = Started(tones);
  ASSERT_EQ(started.size(), 4U);
  EXPECT_EQ(started[0].StartNs(), 130 * kMs);
  EXPECT_EQ(started[1].StartNs(), 130 * kMs + TicksToNs(7));
  const std::int64_t second_run_ns = 130 * kMs + TicksToNs(14) + 30 * kMs;
  EXPECT_EQ(started[2].StartNs(), second_run_ns);
  EXPECT_EQ(started[3].StartNs(), second_run_ns + TicksToNs(7)) << "appended, no lead";
}

}  // namespace
}  // namespace hairylark
