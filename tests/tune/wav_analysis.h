#pragma once
// Reads a WAV file back and measures the tones in it: where each starts,
// how long it lasts and its frequency, from the samples alone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hairylark::test {

// RIFF, fmt and data chunk headers of a canonical PCM file.
inline constexpr std::size_t kWavHeaderBytes = 44;

struct WavContents {
  std::string problem;  // empty when the file is a complete 16-bit mono PCM WAV at 48000 Hz
  std::vector<std::int16_t> samples;
};

WavContents ReadWav(const std::string& path);

// Waits until a program writing the file has put samples after its header.
// The output writes a tone once it has ended, so the first tone is then
// there whole. False if that has not happened within the time given.
bool WaitForFirstTone(const std::string& path, std::chrono::milliseconds within);

struct MeasuredTone {
  std::int64_t start_sample = 0;
  std::int64_t length_samples = 0;
  double frequency_hz = 0.0;  // from the rising edges of the wave
};

// Each stretch of samples that are not silent is a tone.
std::vector<MeasuredTone> FindTones(const std::vector<std::int16_t>& samples);

// The sample a tick falls on at 48000 Hz, to the nearest.
std::int64_t SampleOfTick(std::int64_t tick);

}  // namespace hairylark::test
