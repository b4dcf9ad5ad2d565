/*
 * Collects a terminal's string answer byte by byte: Open starts it, Feed tells after each byte
 * whether it goes on, has ended or is broken, and Take hands over the text without its terminator.
 */
#include "private/control_strings.h"

#include <utility>

namespace hairylark {

namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kEscape = 0x1B;

bool Printable(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

void ControlStringReader::Open(std::uint8_t introducer) {
  Reset();
  introducer_ = introducer;
  text_.push_back(static_cast<char>(introducer));
  state_ = State::kIntroduced;
}

ControlStringReader::Step ControlStringReader::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kNone:
      return Step::kBroken;
    case State::kIntroduced:
      if ((byte >= '0' && byte <= '9') || byte == '>') {
        text_.push_back(static_cast<char>(byte));
        state_ = State::kBody;
        return Step::kTaken;
      }
      state_ = State::kNone;
      return Step::kNotAnAnswer;
    case State::kBody:
      if (byte == kBell) {
        state_ = State::kNone;
        return Step::kEnded;
      }
      if (byte == kEscape) {
        state_ = State::kBodyEscape;
        return Step::kTaken;
      }
      if (!Printable(byte)) {
        Reset();
        return Step::kBroken;
      }
      if (text_.size() < kLongest) {
        text_.push_back(static_cast<char>(byte));
      } else {
        // Bytes past the limit are still swallowed up to the terminator, so the tail does not turn
        // into keys; Take then gives an empty string.
        too_long_ = true;
      }
      return Step::kTaken;
    case State::kBodyEscape:
      if (byte == '\\') {
        state_ = State::kNone;
        return Step::kEnded;
      }
      Reset();
      // The Esc was already taken as kTaken, so this separate result tells the caller to replay it
      // before the byte.
      return Step::kBrokenByEscape;
  }
  return Step::kBroken;
}

std::string ControlStringReader::Take() {
  std::string taken = too_long_ ? std::string() : std::move(text_);
  // A moved-from string has no certain content, so it is cleared here.
  Reset();
  return taken;
}

void ControlStringReader::Reset() {
  state_ = State::kNone;
  too_long_ = false;
  text_.clear();
}

}  // namespace hairylark
