/*
 * Picks the tune's output from the audio setting and hands it to the caller to own; whatever
 * cannot be opened ends in silence, so the result is never null.
 */
#include "console/tone_output.h"

#include "console/wav_output.h"

namespace hairylark {

std::unique_ptr<ToneOutput> OpenToneOutput(const Settings& settings, std::string& warnings) {
  switch (settings.audio) {
    case AudioMode::kOff:
      break;
    case AudioMode::kAuto:
      // A null device leads to silence without a warning, unlike a WAV file that fails.
      if (std::unique_ptr<ToneOutput> device = OpenSoundDevice()) {
        return device;
      }
      break;
    case AudioMode::kWav: {
      std::string error;
      if (std::unique_ptr<ToneOutput> wav = WavOutput::Create(settings.wav_path, error)) {
        return wav;
      }
      warnings += "HAIRYLARK_AUDIO: cannot write \"" + settings.wav_path + "\" (" + error +
                  "); the tune plays in silence\n";
      break;
    }
  }
  return std::make_unique<SilentOutput>();
}

}  // namespace hairylark
