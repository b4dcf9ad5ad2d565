#pragma once
// The terminal's answers that come as control strings: DCS (ESC P ... ESC \)
// and OSC (ESC ] ... BEL or ESC \), such as the pen it reads back
// (ESC P 1 $ r ... m ESC \) or rxvt-unicode's version (ESC ] 702 ; ... BEL).
//
// Keys send ESC P (Alt-Shift-P) and ESC ] (Alt-]) too, but no key sends
// a digit or '>' right after them, and every answer asked for begins so.
// Until that byte has come the introducer may still be a key, and the
// caller (KeyDecoder) decides on its own what it was. A string is read up
// to its terminator; a byte no string holds breaks it off.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hairylark {

class ControlStringReader {
 public:
  // What a byte did to the string.
  enum class Step {
    kTaken,           // part of the string
    kEnded,           // the terminator: the string is whole (Take)
    kNotAnAnswer,     // the introducer was a key's: this byte comes after it
    kBroken,          // not in a string: dropped, and this byte starts anew
    kBrokenByEscape,  // an ESC in the string began something else: dropped,
                      // and this byte comes after that ESC
  };

  // Whether the byte after an ESC introduces a control string.
  static bool Introduces(std::uint8_t byte) { return byte == 'P' || byte == ']'; }

  // Starts a string with its introducer, 'P' or ']'.
  void Open(std::uint8_t introducer);
  Step Feed(std::uint8_t byte);
  bool Reading() const { return state_ != State::kNone; }
  // Only the introducer has come: it may still be a key.
  bool Undecided() const { return state_ == State::kIntroduced; }
  std::uint8_t Introducer() const { return introducer_; }
  // The whole string, its introducer first (for example "P1$r0m"), once.
  std::string Take();
  void Reset();

 private:
  enum class State : std::uint8_t { kNone, kIntroduced, kBody, kBodyEscape };

  // Longer answers are read to their end and dropped.
  static constexpr std::size_t kLongest = 256;

  State state_ = State::kNone;
  std::uint8_t introducer_ = 0;
  bool too_long_ = false;
  std::string text_;
};

}  // namespace hairylark
