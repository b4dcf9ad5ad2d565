/*
 * Renders sounds into samples, one sound behind playback. Start only notes a sound; its samples
 * are written when the next one starts, when silence comes or on destruction, because a stop can
 * still shorten it. WriteUntil does the rendering and fills pauses with zeros; written_samples_
 * only grows, so samples once written stay as they are. A failed write sets failed_, after which
 * no more samples are added.
 */
#include "hairylark/wav_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hairylark/devices.h"

namespace hairylark {

namespace {

constexpr std::int64_t kHeaderBytes = 44;
constexpr std::int64_t kBytesPerSample = 2;
constexpr std::int64_t kSamplesPerChunk = 4096;

// Lowest byte first: 48000 in four bytes becomes 80 BB 00 00.
void PutLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
  }
}

void PutTag(std::vector<unsigned char>& bytes, const char* tag) {
  bytes.insert(bytes.end(), tag, tag + 4);
}

// Monotonic nanoseconds after a run's start, as a sample count, to the nearest.
std::int64_t NsToSamples(std::int64_t ns) {
  return (ns * kToneSampleRate + kNanosPerSecond / 2) / kNanosPerSecond;
}

// Sample `index` of a tone `length` samples long, ramped at both ends.
std::int16_t ToneSample(std::int64_t index, std::int64_t length, int frequency_hz) {
  // The factor counts up from 1 at the first sample and down to 1 at the last. A tone too short
  // for two full ramps peaks lower: with length 5 it is at most 1, 2, 3, 2, 1.
  const std::int64_t ramp = std::min<std::int64_t>({kToneRampSamples, index + 1, length - index});
  return static_cast<std::int16_t>(SquareWaveSign(index, frequency_hz) * kToneAmplitude * ramp /
                                   kToneRampSamples);
}

}  // namespace

std::unique_ptr<WavOutput> WavOutput::Create(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<WavOutput> output(new WavOutput(file));
  // This header for zero samples takes up the first 44 bytes, so that the samples appended later
  // follow it.
  output->WriteHeader();
  if (output->failed_) {
    error = std::strerror(errno);
    return nullptr;
  }
  return output;
}

WavOutput::WavOutput(std::FILE* file) : file_(file) {}

WavOutput::~WavOutput() {
  // The last sound is still unwritten here; it is rendered to its planned end.
  if (sounding_) {
    WriteUntil(sounding_->end_sample);
  }
  WriteHeader();
}

void WavOutput::Start(const ScheduledSound& sound) {
  if (!first_run_start_ns_) {
    first_run_start_ns_ = sound.run_start_ns;
  }
  // Runs are placed relative to the first one, so the pauses between them keep their length in the
  // file.
  const std::int64_t run_start_sample = NsToSamples(sound.run_start_ns - *first_run_start_ns_);
  Sounding next;
  next.frequency_hz = sound.sound.kind == TuneSoundKind::kTone ? sound.sound.frequency_hz : 0;
  next.run_start_ns = sound.run_start_ns;
  next.run_start_sample = run_start_sample;
  next.start_sample = run_start_sample + TicksToSamples(sound.start_tick, kToneSampleRate);
  next.end_sample = run_start_sample + TicksToSamples(sound.EndTick(), kToneSampleRate);
  next.end_ns = sound.EndNs();
  // Renders the previous sound, still held in sounding_, and any pause after it, so it must come
  // before sounding_ is replaced.
  WriteUntil(next.start_sample);
  // A run that began just after a stop may round to before the stop's sample.
  next.start_sample = std::max(next.start_sample, written_samples_);
  // Keeps the length from going negative when the start was moved past the end.
  next.end_sample = std::max(next.end_sample, next.start_sample);
  sounding_ = next;
  WriteHeader();
}

void WavOutput::Silence(std::int64_t from_ns) {
  if (!sounding_) {
    return;
  }
  if (from_ns < sounding_->end_ns) {
    // Stopped while it sounds: the tone ends (with its ramp) here.
    const std::int64_t stop_sample =
        sounding_->run_start_sample + NsToSamples(from_ns - sounding_->run_start_ns);
    // The new end stays between what is already written and the planned end. A sound from sample
    // 1000 to 5000 stopped at 3000 is rendered as a tone 2000 samples long.
    sounding_->end_sample = std::clamp(
        stop_sample, std::max(sounding_->start_sample, written_samples_), sounding_->end_sample);
  }
  WriteUntil(sounding_->end_sample);
  sounding_.reset();
  WriteHeader();
}

void WavOutput::WriteUntil(std::int64_t sample) {
  while (written_samples_ < sample && !failed_) {
    buffer_.clear();
    // Chunks bound the buffer. Each sample is computed from its distance to the tone's start, so a
    // chunk's border leaves no mark in the sound.
    const std::int64_t chunk_end = std::min(sample, written_samples_ + kSamplesPerChunk);
    for (std::int64_t n = written_samples_; n < chunk_end; ++n) {
      std::int16_t value = 0;
      if (sounding_ && sounding_->frequency_hz > 0 && n >= sounding_->start_sample &&
          n < sounding_->end_sample) {
        value =
            ToneSample(n - sounding_->start_sample, sounding_->end_sample - sounding_->start_sample,
                       sounding_->frequency_hz);
      }
      // The cast keeps the bit pattern: -1 is written as FF FF.
      PutLittleEndian(buffer_, static_cast<std::uint16_t>(value), 2);
    }
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
      failed_ = true;
      return;
    }
    written_samples_ = chunk_end;
  }
}

void WavOutput::WriteHeader() {
  const auto data_bytes = static_cast<std::uint32_t>(written_samples_ * kBytesPerSample);
  std::vector<unsigned char> header;
  PutTag(header, "RIFF");
  // The RIFF size leaves out its own tag and size field: 100 samples give 36 + 200 = 236.
  PutLittleEndian(header, static_cast<std::uint32_t>(kHeaderBytes - 8) + data_bytes, 4);
  PutTag(header, "WAVE");
  PutTag(header, "fmt ");
  PutLittleEndian(header, 16, 4);  // size of the format chunk
  PutLittleEndian(header, 1, 2);   // PCM
  PutLittleEndian(header, 1, 2);   // mono
  PutLittleEndian(header, kToneSampleRate, 4);
  PutLittleEndian(header, kToneSampleRate * kBytesPerSample, 4);  // bytes per second
  PutLittleEndian(header, kBytesPerSample, 2);                    // bytes per frame
  PutLittleEndian(header, 16, 2);                                 // bits per sample
  PutTag(header, "data");
  PutLittleEndian(header, data_bytes, 4);
  std::FILE* file = file_.get();
  // Overwrites the header in place, then returns to the end, where WriteUntil appends. The flush
  // hands everything to the system, so the file survives the program's sudden end.
  if (std::fseek(file, 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), file) != header.size() ||
      std::fseek(file, 0, SEEK_END) != 0 || std::fflush(file) != 0) {
    failed_ = true;
  }
}

}  // namespace hairylark
