// Music Macro Language strings of arbitrary bytes (several strings, one
// after the other, split at the byte 0x00): every sound the interpreter
// gives is one a TuneSound can hold, the settings stay in their ranges, a
// malformed string stops at its bad command and gives what the commands
// before it gave, and the tune player in simulated time plays exactly those
// sounds, one after the other on the timeline, never early, with at most
// 38 waiting.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "hairylark/simulated.h"
#include "hairylark/tune_language.h"
#include "hairylark/tune_player.h"

namespace {

using hairylark::ScheduledSound;
using hairylark::TuneScore;
using hairylark::TuneSettings;
using hairylark::TuneSound;
using hairylark::TuneSoundKind;

constexpr int kMaxDurationTicks = 65535;

void CheckSettings(const TuneSettings& settings) {
  FUZZ_CHECK(settings.tempo >= 32 && settings.tempo <= 255);
  FUZZ_CHECK(settings.length >= 1 && settings.length <= 64);
  FUZZ_CHECK(settings.octave >= 0 && settings.octave <= 6);
}

void CheckSound(const TuneSound& sound) {
  FUZZ_CHECK(sound.duration_ticks >= 1 && sound.duration_ticks <= kMaxDurationTicks);
  if (sound.kind == TuneSoundKind::kTone) {
    FUZZ_CHECK(sound.frequency_hz >= hairylark::NoteFrequencyHz(1) &&
               sound.frequency_hz <= hairylark::NoteFrequencyHz(84));
  } else {
    FUZZ_CHECK(sound.frequency_hz == 0);
  }
}

// Interprets one string and checks what it gave; settings go on from it.
TuneScore Interpret(std::string_view mml, TuneSettings& settings) {
  const TuneSettings before = settings;
  TuneScore score = hairylark::InterpretTune(mml, settings);
  CheckSettings(settings);
  for (const TuneSound& sound : score.sounds) {
    CheckSound(sound);
  }
  if (!score.well_formed) {
    FUZZ_CHECK(score.error_offset < mml.size());
    FUZZ_CHECK(mml[score.error_offset] != ' ' && mml[score.error_offset] != '\t');
    // A bad command gives nothing and changes nothing: the string up to it
    // is well formed and gives the same sounds and settings.
    TuneSettings prefix_settings = before;
    const TuneScore prefix =
        hairylark::InterpretTune(mml.substr(0, score.error_offset), prefix_settings);
    FUZZ_CHECK(prefix.well_formed);
    FUZZ_CHECK(prefix.sounds == score.sounds);
    FUZZ_CHECK(prefix_settings == settings);
  }
  return score;
}

// Playback's side, checked as each moment comes.
class CheckedOutput : public hairylark::ToneOutput {
 public:
  explicit CheckedOutput(hairylark::SimulatedClock& clock) : clock_(clock) {}

  void Start(const ScheduledSound& sound) override {
    FUZZ_CHECK(sound.StartNs() <= clock_.MonotonicNs());
    if (last_) {
      if (sound.run_start_ns == last_->run_start_ns) {
        FUZZ_CHECK(sound.start_tick == last_->EndTick());
      } else {
        FUZZ_CHECK(sound.start_tick == 0);
        FUZZ_CHECK(sound.run_start_ns > last_->EndNs());
      }
    }
    last_ = sound;
    started.push_back(sound.sound);
  }
  void Silence(std::int64_t from_ns) override {
    FUZZ_CHECK(from_ns <= clock_.MonotonicNs());
    if (last_) {
      FUZZ_CHECK(from_ns >= last_->StartNs());
    }
  }

  std::vector<TuneSound> started;

 private:
  hairylark::SimulatedClock& clock_;
  std::optional<ScheduledSound> last_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  hairylark::SimulatedClock clock;
  CheckedOutput output(clock);
  std::vector<TuneSound> expected;
  bool played_out = false;  // the last string was in the foreground
  {
    hairylark::TunePlayer player(clock, output, hairylark::PlaybackTimer::kPlayerCalls);
    const auto wait = [&clock](std::int64_t monotonic_ns) { clock.SleepUntil(monotonic_ns); };
    TuneSettings settings;
    std::size_t begin = 0;
    while (begin <= input.size()) {
      const std::size_t end = std::min(input.find('\0', begin), input.size());
      const std::string_view mml = input.substr(begin, end - begin);
      begin = end + 1;

      const TuneScore score = Interpret(mml, settings);
      expected.insert(expected.end(), score.sounds.begin(), score.sounds.end());
      const bool well_formed = player.Play(mml, wait);
      FUZZ_CHECK(well_formed == score.well_formed);
      FUZZ_CHECK(player.Waiting() <= hairylark::kTuneQueueCapacity);
      if (!well_formed) {
        played_out = false;
        break;  // a fatal error: the program ends here
      }
      played_out = settings.mode == hairylark::TuneMode::kForeground;
      if (played_out) {
        FUZZ_CHECK(player.Waiting() == 0);
      }
      // Between strings the program goes on for a while.
      clock.Advance(static_cast<std::int64_t>(mml.size()) * hairylark::kNanosPerMilli);
    }
    player.Stop();
    FUZZ_CHECK(player.Waiting() == 0);
  }
  // Everything that was due by the stop was started, in order, and nothing else.
  FUZZ_CHECK(output.started.size() <= expected.size());
  FUZZ_CHECK(!played_out || output.started.size() == expected.size());
  FUZZ_CHECK(std::equal(output.started.begin(), output.started.end(), expected.begin()));
  return 0;
}
