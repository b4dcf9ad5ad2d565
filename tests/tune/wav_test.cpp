// The tune written to a WAV file, measured back from its samples: in
// simulated time through the WAV output, and by a real program
// (tune_play) on the real timer, to the end and cut off by SIGTERM.

#include "hairylark/wav_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hairylark/simulated.h"
#include "hairylark/tune_player.h"
#include "tests/support/child_process.h"
#include "tests/tune/show_tune.h"
#include "tests/tune/wav_analysis.h"

namespace hairylark {
namespace {

using testing::ChildOptions;
using testing::ChildProcess;

using test::MeasuredTone;
using test::SampleOfTick;

// The process id keeps test programs that run at the same time out of each other's files. Within
// one process the name alone tells files apart, so each test passes its own.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "hairylark-" + std::to_string(::getpid()) + "-" + name;
}

// The show's tune, tone by tone: start, length, pitch; and no clicks.
void ExpectShowTune(const test::WavContents& wav) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller still goes
  // on to remove its file.
  ASSERT_EQ(wav.problem, "");
  const std::vector<MeasuredTone> tones = test::FindTones(wav.samples);
  // The loop indexes tones by note, so the count has to be right before it starts.
  ASSERT_EQ(tones.size(), 32U);
  std::int64_t tick = 0;
  std::size_t note = 0;
  for (const test::ShowTuneGroup& group : test::ShowTuneTable()) {
    for (const int pitch_hz : group.pitches_hz) {
      const MeasuredTone& tone = tones[note];
      // Positions come from the running tick total, not from adding up rounded lengths, so
      // rounding never builds up over the tune. A length is the difference of two rounded
      // positions for the same reason.
      const std::int64_t start = SampleOfTick(tick);
      EXPECT_EQ(tone.start_sample, start) << "note " << note + 1;
      EXPECT_EQ(tone.length_samples, SampleOfTick(tick + group.tone_ticks) - start)
          << "note " << note + 1;
      EXPECT_NEAR(tone.frequency_hz, pitch_hz, 0.5) << "note " << note + 1;
      const auto at = [&wav](std::int64_t n) { return wav.samples[static_cast<std::size_t>(n)]; };
      // The highest sample of the tone sets the scale for the ramp checks. The first and last
      // samples must stay below a tenth of it: with a peak of 3001 the limit is 300, by
      // whole-number division.
      const std::int16_t peak =
          *std::max_element(wav.samples.begin() + tone.start_sample,
                            wav.samples.begin() + tone.start_sample + tone.length_samples);
      EXPECT_GT(peak, 3000) << "note " << note + 1 << " is audible";
      EXPECT_LT(std::abs(at(tone.start_sample)), peak / 10) << "note " << note + 1 << " ramps up";
      EXPECT_LT(std::abs(at(tone.start_sample + tone.length_samples - 1)), peak / 10)
          << "note " << note + 1 << " ramps down";
      tick += group.tone_ticks + group.gap_ticks;
      ++note;
    }
  }
  // FindTones returns only the stretches that sound, so samples missing or added after the last
  // tone show up only in this total.
  EXPECT_EQ(static_cast<std::int64_t>(wav.samples.size()), SampleOfTick(test::kShowTuneTicks));
}

TEST(WavOutputTest, TheShowsTuneToTheSampleInSimulatedTime) {
  const std::string path = TempPath("simulated.wav");
  {
    // The block ends before the file is read, so the player and the output are destroyed by then.
    // The player goes first, being declared last, while the clock and output it was given still
    // exist.
    std::string error;
    std::unique_ptr<WavOutput> wav = WavOutput::Create(path, error);
    ASSERT_NE(wav, nullptr) << error;
    // Playback starts well after the clock's zero: sample 0 is the tune's start.
    SimulatedClock clock;
    // An output that counted from the clock's zero would start the first tone 592,560 samples in
    // (12.345 s at 48000 Hz) instead of at 0.
    clock.Advance(12345 * kNanosPerMilli);
    TunePlayer player(clock, *wav, PlaybackTimer::kPlayerCalls);
    // Waiting moves the simulated clock straight to the time asked for, so the tune plays through
    // without taking real time.
    const auto wait = [&clock](std::int64_t monotonic_ns) { clock.SleepUntil(monotonic_ns); };
    ASSERT_TRUE(player.Play(test::kShowTune, wait));
    // This string holds no note, so it must add no samples: the file is still checked for 32 tones
    // and the length of the tune alone.
    ASSERT_TRUE(player.Play("MF", wait));
  }
  ExpectShowTune(test::ReadWav(path));
  std::remove(path.c_str());
}

TEST(WavOutputTest, AStopCutsTheToneWithARampAndLeavesTheFileComplete) {
  const std::string path = TempPath("stopped.wav");
  const std::int64_t stop_ns = 50 * kNanosPerMilli;  // inside the first tone (103 ticks)
  {
    std::string error;
    std::unique_ptr<WavOutput> wav = WavOutput::Create(path, error);
    ASSERT_NE(wav, nullptr) << error;
    SimulatedClock clock;
    TunePlayer player(clock, *wav, PlaybackTimer::kPlayerCalls);
    // The wait does nothing here, so the test moves the clock itself, first to the stop and then
    // far past it.
    ASSERT_TRUE(player.Play(test::kShowTune.substr(0, 20), [](std::int64_t) {}));
    clock.SleepUntil(stop_ns);
    player.Stop();
    // Ten more seconds pass after Stop, enough for the remaining notes to show if they were still
    // going to be written. The count of 2400 samples proves that none were.
    clock.SleepUntil(10 * kNanosPerSecond);
  }
  const test::WavContents wav = test::ReadWav(path);
  ASSERT_EQ(wav.problem, "");
  EXPECT_EQ(static_cast<std::int64_t>(wav.samples.size()), 2400) << "50 ms at 48000 Hz";
  const std::vector<MeasuredTone> tones = test::FindTones(wav.samples);
  ASSERT_EQ(tones.size(), 1U);
  // The tone is as long as the whole file, so the ramp down lies within the 50 ms and is not added
  // after them.
  EXPECT_EQ(tones[0].length_samples, 2400);
  EXPECT_NEAR(tones[0].frequency_hz, 392, 0.5);
  EXPECT_LT(std::abs(wav.samples.back()), 600) << "ramped down, not cut";
  std::remove(path.c_str());
}

TEST(WavOutputTest, AFolderThatDoesNotExistIsAReason) {
  std::string error;
  EXPECT_EQ(WavOutput::Create("/nonexistent-hairylark-folder/tune.wav", error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
}

// tune_play, started with the given audio setting; its standard error goes
// to a file.
ChildOptions TunePlay(const std::string& audio, const std::vector<std::string>& tunes,
                      const std::string& stderr_path,
                      std::map<std::string, std::string> environment = {}) {
  // Set after the caller's entries are in the map, so the audio argument wins over a
  // HAIRYLARK_AUDIO among them.
  environment["HAIRYLARK_AUDIO"] = audio;
  std::vector<std::string> argv{TUNE_PLAY_PATH};
  argv.insert(argv.end(), tunes.begin(), tunes.end());
  ChildOptions options;
  options.argv = argv;
  options.environment = environment;
  options.capture_output = false;
  options.stderr_path = stderr_path;
  return options;
}

// A file that cannot be opened gives the same empty text as an empty file.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(WavProgramTest, TheRealProgramWritesTheShowsTuneToTheSample) {
  const std::string wav_path = TempPath("program.wav");
  const std::string err_path = TempPath("program.err");
  ChildProcess program(TunePlay("wav:" + wav_path, {std::string(test::kShowTune)}, err_path));
  // The program has ended before either of its files is read, so neither is still being written.
  const int status = program.Wait();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(FileText(err_path), "");
  ExpectShowTune(test::ReadWav(wav_path));
  std::remove(wav_path.c_str());
  std::remove(err_path.c_str());
}

TEST(WavProgramTest, TheFileIsCompleteAfterSigterm) {
  const std::string wav_path = TempPath("sigterm.wav");
  const std::string err_path = TempPath("sigterm.err");
  ChildProcess program(TunePlay("wav:" + wav_path, {std::string(test::kShowTune)}, err_path));
  // Once the first tone is in the file, while PlayTune waits for room.
  static_cast<void>(test::WaitForFirstTone(wav_path, std::chrono::milliseconds(10000)));
  // The result of the wait above is dropped because the signal has to go out either way. If no
  // tone came in time, the checks on the tones below report it.
  program.Signal(SIGTERM);
  const int status = program.Wait();
  // With SIGTERM being 15 this is 143, the number a shell gives for a program that died of that
  // signal.
  EXPECT_EQ(status, 128 + SIGTERM) << "ended by the signal it was sent";
  const test::WavContents wav = test::ReadWav(wav_path);
  ASSERT_EQ(wav.problem, "");
  const std::vector<MeasuredTone> tones = test::FindTones(wav.samples);
  ASSERT_FALSE(tones.empty());
  EXPECT_NEAR(tones[0].frequency_hz, 392, 0.5);
  // How far the tune gets depends on real time, so no exact length is expected, only one shorter
  // than the full tune. That shows the signal cut it off.
  EXPECT_LT(wav.samples.size(), static_cast<std::size_t>(SampleOfTick(test::kShowTuneTicks)));
  std::remove(wav_path.c_str());
  std::remove(err_path.c_str());
}

TEST(WavProgramTest, EachAudioSettingRunsTheTuneAndSaysOnlyWhatItMust) {
  // The expected text is the whole of standard error, compared for equality, so one extra warning
  // line fails a case.
  struct Case {
    std::string audio;
    std::map<std::string, std::string> environment;
    std::string expected_stderr;
  };
  const std::string missing = "/nonexistent-hairylark-folder/tune.wav";
  const Case cases[] = {
      {"off", {}, ""},
      // A device or silence, never a complaint: no sound system at all, a
      // device that takes the sound and plays it nowhere, one that fails to
      // open.
      {"auto", {}, ""},
      {"auto", {{"SDL_AUDIODRIVER", "no-such-driver"}}, ""},
      {"auto", {{"SDL_AUDIODRIVER", "dummy"}}, ""},
      {"auto",
       {{"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", "/nonexistent-hairylark-folder/out.raw"}},
       ""},
      {"wav:" + missing,
       {},
       "HAIRYLARK_AUDIO: cannot write \"" + missing +
           "\" (No such file or directory); the tune plays in silence\n"},
  };
  for (const Case& c : cases) {
    const std::string err_path = TempPath("setting.err");
    // Foreground: 20 sounds of 7 ticks, about 0.24 s.
    ChildProcess program(
        TunePlay(c.audio, {"MFMLT255L64" + std::string(20, 'C')}, err_path, c.environment));
    const auto started = std::chrono::steady_clock::now();
    const int status = program.Wait();
    const auto lasted = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(status, 0) << c.audio;
    EXPECT_EQ(FileText(err_path), c.expected_stderr) << c.audio;
    // Only a lower bound, 20 sounds of 7 ticks: starting the program or a busy machine may add
    // time, but a silent setting that skipped the waits would finish too early.
    EXPECT_GE(lasted, std::chrono::nanoseconds(TicksToNs(140))) << c.audio << " keeps the timing";
    std::remove(err_path.c_str());
  }
}

}  // namespace
}  // namespace hairylark
