#pragma once
// Turns the bytes a terminal sends for key presses into the keys a PC
// keyboard gives, one byte each: Enter 0x0D, Tab 0x09, Backspace 0x08, Esc
// 0x1B, Ctrl-letters 0x01-0x1A and so on, and 0x00 once for every key without
// a character (cursor and function keys, Home, End, PgUp, PgDn, Ins, Del,
// Alt combinations), whatever escape sequence the terminal chose for it.
// Beside that 0x00 goes the PC's scan code of the key (PcKey), from the
// tables of the sequences terminals send (xterm's, the vt220's, rxvt's and
// the Linux console's forms, with their modifiers); 0x00 for a sequence
// the tables do not know.
//
// A pure state machine: bytes and the time they came in, keys out. A lone
// Esc is only told from the start of a sequence by the time that follows it,
// so the caller also hands in the passing time (Expire) and asks when it
// matters next (Deadline).
//
// The terminal's answers to questions the console asked it come in among
// the keys: CSI ? ... final byte, which no key sends, and control strings
// (control_strings.h). They never become keys; the decoder keeps them for
// TakeReports.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control_strings.h"
#include "hairylark/devices.h"

namespace hairylark {

class KeyDecoder {
 public:
  // How long a started sequence may wait for its next byte. A lone Esc
  // becomes the key 0x1B after this; a sequence cut short becomes one 0x00.
  static constexpr std::int64_t kSequenceWaitNs = 50 * kNanosPerMilli;

  enum class State : std::uint8_t {
    kGround,
    kEscape,         // ESC
    kEscapeEscape,   // ESC ESC: Alt with Esc, or Alt in front of a sequence
    kCsiEntry,       // ESC [
    kCsi,            // ESC [ and parameters
    kLinuxFunction,  // ESC [ [ (the Linux console's F1-F5)
    kSs3,            // ESC O
    kUtf8Tail1,      // a UTF-8 character that needs one more byte
    kUtf8Tail2,
    kUtf8Tail3,
    kReport,  // ESC [ ?: the terminal answers
  };

  // One byte that arrived at now_ns; appends the keys it completes. A
  // sequence left waiting longer than kSequenceWaitNs ends first.
  void Feed(std::uint8_t byte, std::int64_t now_ns, std::vector<PcKey>& keys);
  // Ends a sequence that has waited kSequenceWaitNs by now_ns.
  void Expire(std::int64_t now_ns, std::vector<PcKey>& keys);
  // The same, giving each key's byte alone.
  void Feed(std::uint8_t byte, std::int64_t now_ns, std::string& keys);
  void Expire(std::int64_t now_ns, std::string& keys);
  // The moment at which Expire would end the pending sequence; none when
  // nothing is pending.
  std::optional<std::int64_t> Deadline() const;
  State CurrentState() const { return state_; }
  // Whether a control string is being read.
  bool ReadingAnswer() const { return strings_.Reading(); }
  // The terminal's answers read so far, and forgets them: each as what
  // followed ESC [ (for example "?2026;2$y"), or a control string with its
  // introducer and without its terminator ("P1$r0m", "]702;...").
  std::vector<std::string> TakeReports();

 private:
  // A byte to the control string being read, or one that may open one, or
  // else to the key table (Step).
  void Dispatch(std::uint8_t byte, std::vector<PcKey>& keys);
  void FeedString(std::uint8_t byte, std::vector<PcKey>& keys);
  void Step(std::uint8_t byte, std::vector<PcKey>& keys);
  void FinishCharacter(std::vector<PcKey>& keys);
  // The start of a sequence, with nothing of it read yet.
  void EnterEscape();
  // The scan code of the key whose sequence the byte ends, from the state
  // it ends in.
  std::uint8_t ScanCodeOfEnd(State from, std::uint8_t byte) const;

  State state_ = State::kGround;
  std::string sequence_;  // what followed the sequence's first Esc, up to a few bytes
  std::int64_t last_byte_ns_ = 0;
  char32_t character_ = 0;  // the UTF-8 character being put together
  int character_length_ = 0;
  bool alt_ = false;    // an Esc came before the character
  std::string report_;  // the answer being read
  ControlStringReader strings_;
  std::vector<std::string> reports_;
};

}  // namespace hairylark
