#include "hairylark/terminal.h"

#include "private/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string_view>

#include "private/key_decoder.h"

namespace hairylark {

namespace {

// What a crash leaves the screen with: colours reset, the cursor visible,
// the shell's prompt on a line of its own.
constexpr std::string_view kCrashReset = "\x1b[0m\x1b[?25h\r\n";

// Keys beyond this many, typed while the program does not read them, are
// dropped.
constexpr std::size_t kMostTypeAhead = 4096;

// How long after asking the answers may still come.
constexpr std::int64_t kAnswerWaitNs = 500 * kNanosPerMilli;

bool OneTerminal(int input_fd, int output_fd) {
  struct stat input {};
  struct stat output {};
  return input_fd >= 0 && output_fd >= 0 && isatty(input_fd) == 1 && isatty(output_fd) == 1 &&
         fstat(input_fd, &input) == 0 && fstat(output_fd, &output) == 0 &&
         input.st_rdev == output.st_rdev;
}

TerminalRescue PrepareRescue(int output_fd, const TerminalModes& modes) {
  TerminalRescue rescue;
  rescue.output_fd = output_fd;
  static_assert(kCrashReset.size() <= sizeof rescue.reset);
  std::memcpy(rescue.reset.data(), kCrashReset.data(), kCrashReset.size());
  rescue.reset_size = kCrashReset.size();
  if (modes.IsTerminal()) {
    rescue.modes_fd = modes.Fd();
    rescue.modes = modes.Own();
  }
  return rescue;
}

}  // namespace

// Keys from the terminal through the decoder, queued as type-ahead.
class TerminalSession::Keys : public KeySource {
 public:
  Keys(int fd, Clock& clock, TerminalSession& terminal) : fd_(fd), clock_(clock), terminal_(terminal) {}

  KeyPoll WaitForKey(std::int64_t max_wait_ns) override {
    if (terminal_.display_ == nullptr) {
      ServeEventsWithoutDisplay();
    }
    Pump();
    if (queue_.empty() && !ended_ && max_wait_ns > 0) {
      Wait(max_wait_ns);
    }
    if (!queue_.empty()) {
      const PcKey key = queue_.front();
      queue_.pop_front();
      return KeyPoll{KeyPoll::Kind::kKey, key.code, key.scan_code};
    }
    return ended_ ? KeyPoll{KeyPoll::Kind::kEndOfInput, 0} : KeyPoll{KeyPoll::Kind::kNone, 0};
  }

  void DiscardTypeAhead() override {
    Pump();
    queue_.clear();
  }

  // Reads whatever has come, without waiting.
  void Pump() {
    while (!ended_ && Ready(0)) {
      Read();
    }
    Expire();
  }

  // Reads what comes until the deadline, or less; false once the keys
  // have ended.
  bool ReadUntil(std::int64_t deadline_ns) {
    const std::int64_t now = clock_.MonotonicNs();
    if (!ended_ && Ready(std::max<std::int64_t>(deadline_ns - now, 0))) {
      Read();
    }
    Expire();
    return !ended_;
  }

 private:
  // With no display to act on the terminal's events, the keys do.
  void ServeEventsWithoutDisplay() {
    for (TerminalEvent event = terminal_.TakeEvent(); event != TerminalEvent::kNone;
         event = terminal_.TakeEvent()) {
      if (event == TerminalEvent::kSuspendRequested) {
        terminal_.Suspend();
      }
    }
  }

  // Waits for a byte, at most max_wait_ns, and less when a pending escape
  // sequence or the display has something to do sooner.
  void Wait(std::int64_t max_wait_ns) {
    const std::int64_t now = clock_.MonotonicNs();
    std::int64_t wake = now + max_wait_ns;
    if (const std::optional<std::int64_t> deadline = decoder_.Deadline()) {
      wake = std::min(wake, *deadline);
    }
    if (terminal_.display_ != nullptr) {
      if (const std::optional<std::int64_t> deadline = terminal_.display_->NextDeadlineNs()) {
        wake = std::min(wake, *deadline);
      }
    }
    if (Ready(std::max<std::int64_t>(wake - now, 0))) {
      Read();
    }
    Expire();
  }

  // Whether a byte can be read within the wait; false also when a signal
  // came, so that the console looks at it.
  bool Ready(std::int64_t wait_ns) {
    pollfd ready{fd_, POLLIN, 0};
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(wait_ns / kNanosPerSecond);
    timeout.tv_nsec = static_cast<long>(wait_ns % kNanosPerSecond);
    return ::ppoll(&ready, 1, &timeout, nullptr) > 0;
  }

  void Read() {
    std::uint8_t bytes[256];
    const ssize_t count = ::read(fd_, bytes, sizeof bytes);
    if (count <= 0) {
      // End of file or an error other than a signal: the terminal has gone.
      ended_ = count == 0 || (errno != EINTR && errno != EAGAIN);
      return;
    }
    const std::int64_t now = clock_.MonotonicNs();
    for (ssize_t index = 0; index < count; ++index) {
      decoder_.Feed(bytes[index], now, decoded_);
    }
    Queue();
    terminal_.TakeAnswers(decoder_.TakeReports());
  }

  void Expire() {
    decoder_.Expire(clock_.MonotonicNs(), decoded_);
    Queue();
  }

  void Queue() {
    for (const PcKey& key : decoded_) {
      if (queue_.size() < kMostTypeAhead) {
        queue_.push_back(key);
      }
    }
    decoded_.clear();
  }

  int fd_;
  Clock& clock_;
  TerminalSession& terminal_;
  KeyDecoder decoder_;
  std::vector<PcKey> decoded_;
  std::deque<PcKey> queue_;
  bool ended_ = false;
};

TerminalSession::TerminalSession(int input_fd, int output_fd, Clock& clock,
                                 const Settings& settings)
    : output_fd_(output_fd),
      clock_(clock),
      questions_(settings.colour_query),
      colour_(settings.colour),
      modes_(input_fd >= 0 ? input_fd : output_fd),
      routing_(signals_, PrepareRescue(output_fd, modes_)),
      output_(output_fd) {
  if (input_fd >= 0) {
    keys_ = std::make_unique<Keys>(input_fd, clock, *this);
  }
  if (OneTerminal(input_fd, output_fd)) {
    output_.Write(questions_.Bytes());
    awaiting_answers_ = true;
    asked_ns_ = clock.MonotonicNs();
  }
  if (output_fd >= 0) {
    display_ = std::make_unique<TerminalDisplay>(output_, clock, *this, settings);
  }
}

TerminalSession::~TerminalSession() {
  display_.reset();
  AwaitAnswers();
}

void TerminalSession::TakeAnswers(const std::vector<std::string>& answers) {
  for (const std::string& answer : answers) {
    questions_.Read(answer);
  }
  if (questions_.Answered()) {
    awaiting_answers_ = false;
  }
  if (questions_.ShowsTrueColour() && colour_ != ColourMode::kTrueColour) {
    colour_ = ColourMode::kTrueColour;
    true_colour_answered_ = true;
  }
}

void TerminalSession::AwaitAnswers() {
  const std::int64_t deadline = asked_ns_ + kAnswerWaitNs;
  while (awaiting_answers_ && keys_ != nullptr && clock_.MonotonicNs() < deadline &&
         keys_->ReadUntil(deadline)) {
  }
  awaiting_answers_ = false;
}

Display* TerminalSession::DisplayOnOutput() {
  return display_.get();
}

KeySource* TerminalSession::KeysOnInput() {
  return keys_.get();
}

TerminalSize TerminalSession::Size() {
  winsize size{};
  const int fd = output_fd_ >= 0 ? output_fd_ : modes_.Fd();
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{};
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

TerminalEvent TerminalSession::TakeEvent() {
  if (true_colour_answered_) {
    true_colour_answered_ = false;
    return TerminalEvent::kTrueColourAnswered;
  }
  if (signals_.TakeSuspend()) {
    return TerminalEvent::kSuspendRequested;
  }
  if (signals_.TakeContinue()) {
    // Whoever had the terminal while the program was stopped may have
    // changed its modes.
    modes_.Take();
    return TerminalEvent::kContinued;
  }
  if (signals_.TakeResize()) {
    return TerminalEvent::kResized;
  }
  return TerminalEvent::kNone;
}

void TerminalSession::Suspend() {
  AwaitAnswers();
  modes_.Release();
  StopForSuspend();
  signals_.TakeContinue();
  modes_.Take();
}

void TerminalSession::PumpInput() {
  if (keys_ != nullptr) {
    keys_->Pump();
  }
}

Terminal::Terminal(int input_fd, int output_fd, Clock& clock, const Settings& settings)
    : session_(std::make_unique<TerminalSession>(input_fd, output_fd, clock, settings)) {}

Terminal::~Terminal() = default;

Display* Terminal::DisplayOnOutput() {
  return session_->DisplayOnOutput();
}

KeySource* Terminal::KeysOnInput() {
  return session_->KeysOnInput();
}

}  // namespace hairylark
