#include "hairylark/system.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace hairylark {

namespace {

std::int64_t ToNs(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNanosPerSecond + time.tv_nsec;
}

}  // namespace

std::int64_t SystemClock::MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ToNs(now);
}

std::int64_t SystemClock::TimeOfDayNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Nanoseconds since local midnight by the clock's face: 13:45:30 gives (13 * 60 + 45) * 60 + 30
  // = 49530 seconds.
  const std::int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  // A leap second (tm_sec 60) stays on the last second of the day.
  return std::min(seconds * kNanosPerSecond + now.tv_nsec, kNanosPerDay - 1);
}

void SystemClock::SleepUntil(std::int64_t monotonic_ns) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(monotonic_ns / kNanosPerSecond);
  deadline.tv_nsec = static_cast<long>(monotonic_ns % kNanosPerSecond);
  // The deadline is absolute, so time lost before the call does not lengthen the sleep, and one
  // already past returns at once.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

void FdOutput::Write(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Non-blocking (a program before this one may have left the
        // terminal so): wait until it takes more, as a blocking write does.
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      // With SIGPIPE ignored, a closed pipe arrives here as an error; the flag makes this and
      // later calls drop their bytes.
      broken_ = true;
      return;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

KeyPoll FdKeys::WaitForKey(std::int64_t max_wait_ns) {
  if (next_ == buffer_.size() && !ended_) {
    // Rounds down to whole milliseconds, so a wait shorter than one only looks and does not sleep.
    ended_ = !Fill(static_cast<int>(max_wait_ns / kNanosPerMilli));
  }
  if (next_ < buffer_.size()) {
    return KeyPoll{KeyPoll::Kind::kKey, static_cast<std::uint8_t>(buffer_[next_++])};
  }
  return ended_ ? KeyPoll{KeyPoll::Kind::kEndOfInput, 0} : KeyPoll{KeyPoll::Kind::kNone, 0};
}

void FdKeys::DiscardTypeAhead() {
  buffer_.clear();
  next_ = 0;
  while (!ended_) {
    pollfd ready{fd_, POLLIN, 0};
    // Fill returns true even when nothing came, so this poll is what ends the loop once the input
    // is drained.
    if (::poll(&ready, 1, 0) <= 0) {
      return;
    }
    ended_ = !Fill(0);
    buffer_.clear();
    next_ = 0;
  }
}

bool FdKeys::Fill(int wait_ms) {
  pollfd ready{fd_, POLLIN, 0};
  const int result = ::poll(&ready, 1, wait_ms);
  if (result <= 0) {
    return true;  // nothing yet, or a signal woke us
  }
  char bytes[256];
  const ssize_t count = ::read(fd_, bytes, sizeof bytes);
  if (count < 0) {
    // An interrupted or empty read is not the end of input; any other error counts as the end.
    return errno == EINTR || errno == EAGAIN;
  }
  if (count == 0) {
    return false;
  }
  if (next_ == buffer_.size()) {
    buffer_.clear();
    next_ = 0;
  }
  buffer_.append(bytes, static_cast<std::size_t>(count));
  return true;
}

std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown) {
    const auto byte = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole.
    if (byte < 0x20 || byte == 0x7F) {
      ch = '?';
    }
  }
  return shown;
}

std::filesystem::path OwnProgramFile() {
#ifdef __EMSCRIPTEN__
  // A page's program has no file of its own; what it reads the page has
  // put in its file system.
  return {};
#else
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
#endif
}

}  // namespace hairylark
