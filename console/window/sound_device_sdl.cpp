// The system's sound device through SDL2, in the SDL2 module
// (private/sdl_module.h). SDL's types stay in this file.
//
// Playback's thread sets the frequency as each sound starts; SDL's audio
// thread renders it as a square wave, ramping the level up and down over a
// couple of milliseconds so that notes neither start nor end with a click.

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>

#include "hairylark/signals.h"
#include "hairylark/tone_output.h"
#include "private/sdl_module.h"

namespace hairylark {

namespace {

constexpr int kDeviceBufferSamples = 256;  // about 5 ms

// Sends the standard error to /dev/null while it lives: the sound libraries
// beneath SDL write their complaints there when no device opens, and the
// terminal is no place for them.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) {
      ::dup2(null_fd, STDERR_FILENO);
    }
    if (null_fd >= 0) {
      ::close(null_fd);
    }
  }
  ~QuietStandardError() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

class SdlSoundDevice : public ToneOutput {
 public:
  SdlSoundDevice() = default;
  ~SdlSoundDevice() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
    }
    if (initialised_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  SdlSoundDevice(const SdlSoundDevice&) = delete;
  SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;

  bool Open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietStandardError quiet;
    const BlockedSignals blocked;  // SDL's audio thread leaves signals to the program
    initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised_) {
      return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kToneSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    wanted.callback = &SdlSoundDevice::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Start(const ScheduledSound& sound) override {
    frequency_hz_.store(sound.sound.kind == TuneSoundKind::kTone ? sound.sound.frequency_hz : 0);
  }
  void Silence(std::int64_t /*from_ns*/) override { frequency_hz_.store(0); }

 private:
  static void Fill(void* userdata, Uint8* stream, int bytes) {
    static_cast<SdlSoundDevice*>(userdata)->Render(reinterpret_cast<std::int16_t*>(stream),
                                                   bytes / static_cast<int>(sizeof(std::int16_t)));
  }

  // Runs on SDL's audio thread, the only one that touches the wave's state.
  void Render(std::int16_t* samples, int count) {
    const int wanted_hz = frequency_hz_.load();
    for (int i = 0; i < count; ++i) {
      if (wanted_hz > 0) {
        if (playing_hz_ == 0) {
          phase_ = 0.0;
        }
        playing_hz_ = wanted_hz;  // a tone that follows a tone goes on in phase
        gain_ = std::min(gain_ + 1, kToneRampSamples);
      } else if (gain_ > 0) {
        --gain_;
      } else {
        playing_hz_ = 0;
      }
      const int sign = phase_ < 0.5 ? 1 : -1;
      samples[i] = static_cast<std::int16_t>(sign * kToneAmplitude * gain_ / kToneRampSamples);
      phase_ += static_cast<double>(playing_hz_) / kToneSampleRate;
      phase_ -= std::floor(phase_);
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  std::atomic<int> frequency_hz_{0};
  int playing_hz_ = 0;
  double phase_ = 0.0;
  int gain_ = 0;
};

}  // namespace

std::unique_ptr<ToneOutput> OpenSdlSoundDevice() {
  auto device = std::make_unique<SdlSoundDevice>();
  const bool opened = device->Open();
  // SDL keeps an error buffer for each thread that calls it, and the thread
  // that opens the device may end right after (hairylark/sound_device_opening.h).
  SDL_TLSCleanup();
  if (!opened) {
    return nullptr;
  }
  return device;
}

}  // namespace hairylark
