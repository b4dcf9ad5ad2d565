/*
 * Reads a WAV file back into samples and measures the tones in them, so that sound can be compared
 * with a schedule kept in ticks. ReadWav checks the header and yields the samples, FindTones cuts
 * those into stretches of sound with a start, length and frequency, and SampleOfTick turns a tick
 * into the sample position to compare with. WaitForFirstTone polls a file that may still be
 * growing. No state is shared between the calls.
 */
#include "tests/tune/wav_analysis.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace hairylark::test {

namespace {

// Goes from the highest byte down: 80 BB gives 0xBB, then 0xBB80, which is 48000. The caller must
// make sure that the bytes exist.
std::uint32_t Little(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  }
  return value;
}

bool TagAt(const std::vector<unsigned char>& bytes, std::size_t at, const char* tag) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)) == tag;
}

}  // namespace

WavContents ReadWav(const std::string& path) {
  WavContents contents;
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
  if (bytes.size() < kWavHeaderBytes) {
    contents.problem = "shorter than a header: " + std::to_string(bytes.size()) + " bytes";
    return contents;
  }
  const std::uint32_t data_bytes = Little(bytes, 40, 4);
  // The first mismatch decides the message. The RIFF size leaves out its own tag and size field,
  // hence the 8.
  if (!TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE") || !TagAt(bytes, 12, "fmt ") ||
      !TagAt(bytes, 36, "data")) {
    contents.problem = "not a canonical WAV header";
  } else if (Little(bytes, 4, 4) != bytes.size() - 8) {
    contents.problem = "RIFF size " + std::to_string(Little(bytes, 4, 4)) + " for a file of " +
                       std::to_string(bytes.size()) + " bytes";
  } else if (data_bytes != bytes.size() - kWavHeaderBytes) {
    contents.problem = "data size " + std::to_string(data_bytes) + " for a file of " +
                       std::to_string(bytes.size()) + " bytes";
  } else if (Little(bytes, 16, 4) != 16 || Little(bytes, 20, 2) != 1 || Little(bytes, 22, 2) != 1 ||
             Little(bytes, 24, 4) != 48000 || Little(bytes, 28, 4) != 96000 ||
             Little(bytes, 32, 2) != 2 || Little(bytes, 34, 2) != 16) {
    contents.problem = "not 16-bit mono PCM at 48000 Hz";
  }
  // Samples are read even after a problem was noted; an odd last byte is dropped.
  for (std::size_t at = kWavHeaderBytes; at + 1 < bytes.size(); at += 2) {
    contents.samples.push_back(static_cast<std::int16_t>(Little(bytes, at, 2)));
  }
  return contents;
}

bool WaitForFirstTone(const std::string& path, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // An error, such as a file not there yet, only means another try.
    if (!error && size > kWavHeaderBytes) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::vector<MeasuredTone> FindTones(const std::vector<std::int16_t>& samples) {
  std::vector<MeasuredTone> tones;
  std::size_t n = 0;
  while (n < samples.size()) {
    // A single zero sample ends a tone.
    if (samples[n] == 0) {
      ++n;
      continue;
    }
    const std::size_t start = n;
    std::vector<std::size_t> rising_edges;
    for (; n < samples.size() && samples[n] != 0; ++n) {
      if (n > start && samples[n - 1] < 0 && samples[n] > 0) {
        rising_edges.push_back(n);
      }
    }
    MeasuredTone tone;
    tone.start_sample = static_cast<std::int64_t>(start);
    tone.length_samples = static_cast<std::int64_t>(n - start);
    // Edges at 100, 200 and 300 span two periods: 2 * 48000 / 200 = 480 Hz.
    if (rising_edges.size() >= 2) {
      tone.frequency_hz = static_cast<double>(rising_edges.size() - 1) * 48000.0 /
                          static_cast<double>(rising_edges.back() - rising_edges.front());
    }
    tones.push_back(tone);
  }
  return tones;
}

std::int64_t SampleOfTick(std::int64_t tick) {
  // Tick 7 is 576.7 samples in, so 577.
  return std::llround(static_cast<double>(tick) * 2048.0 / 1193182.0 * 48000.0);
}

}  // namespace hairylark::test
