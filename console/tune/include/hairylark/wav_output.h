#pragma once
// The tune written to a WAV file (16-bit mono PCM, 48000 Hz) instead of a
// sound device. Sample positions come from the timeline's ticks, not from
// when playback got round to a sound, so the file is exact to the sample
// however busy the machine was. The header is kept right after every sound,
// so the file is complete and valid whenever and however the program ends.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hairylark/tone_output.h"

namespace hairylark {

class WavOutput : public ToneOutput {
 public:
  // Creates (or empties) the file; nullptr, with the reason in `error`, when
  // it cannot.
  static std::unique_ptr<WavOutput> Create(const std::string& path, std::string& error);
  ~WavOutput() override;

  WavOutput(const WavOutput&) = delete;
  WavOutput& operator=(const WavOutput&) = delete;

  void Start(const ScheduledSound& sound) override;
  void Silence(std::int64_t from_ns) override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  // The sound now sounding, in samples of the file.
  struct Sounding {
    int frequency_hz = 0;  // 0 for a gap
    std::int64_t run_start_ns = 0;
    std::int64_t run_start_sample = 0;
    std::int64_t start_sample = 0;
    std::int64_t end_sample = 0;
    std::int64_t end_ns = 0;
  };

  explicit WavOutput(std::FILE* file);
  // Renders the sounding sound, then silence, up to the sample (exclusive).
  void WriteUntil(std::int64_t sample);
  void WriteHeader();

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::optional<std::int64_t> first_run_start_ns_;  // sample 0 of the file
  std::optional<Sounding> sounding_;
  std::int64_t written_samples_ = 0;
  bool failed_ = false;
  std::vector<unsigned char> buffer_;
};

}  // namespace hairylark
