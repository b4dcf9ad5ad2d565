#pragma once
// The machine's own clock, standard input and output when they are
// redirected to files or pipes, and the program's own file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "hairylark/devices.h"

namespace hairylark {

// CLOCK_MONOTONIC for waiting, the local wall clock for the time of day.
// SleepUntil may return early when a signal arrives, so that the caller can
// look at what the signal asked for.
class SystemClock : public Clock {
 public:
  std::int64_t MonotonicNs() override;
  std::int64_t TimeOfDayNs() override;
  void SleepUntil(std::int64_t monotonic_ns) override;
};

// Bytes written to a file descriptor as they are, all of them, also when
// the descriptor is non-blocking. Once the reader has gone (a closed pipe)
// further output is dropped.
class FdOutput : public OutputStream {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
  bool broken_ = false;
};

// Each byte of a redirected standard input is a key; its end is the end of
// input.
class FdKeys : public KeySource {
 public:
  explicit FdKeys(int fd) : fd_(fd) {}
  KeyPoll WaitForKey(std::int64_t max_wait_ns) override;
  void DiscardTypeAhead() override;

 private:
  // Reads what is there, waiting at most wait_ms; false at end of input.
  bool Fill(int wait_ms);

  int fd_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// Text from outside (a file name, an argument) as a part of one line of a
// message: control characters, a newline or an escape sequence among
// them, shown as '?', as ls shows them.
std::string Printable(std::string_view text);

// The file the running program was started from, symbolic links resolved
// (/proc/self/exe); empty when the system does not say. What an install
// puts beside the program (its data, its modules) is found from here, never
// from the current directory or the environment.
std::filesystem::path OwnProgramFile();

}  // namespace hairylark
