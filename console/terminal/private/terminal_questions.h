#pragma once
// What the console asks the terminal at start, and what its answers say.
//
//   synchronized output  DECRQM for mode 2026 (CSI ? 2026 $ p); the
//                        terminal has it where it answers the mode set (1)
//                        or reset (2).
//   24-bit colour        where the settings ask (ColourQuery): a 24-bit pen
//                        set and read back (DECRQSS, DCS $ q m ST), then
//                        the pen reset. The pen is the PC's brown, which is
//                        not among the 256 colours, so only a terminal that
//                        keeps 24 bits answers it back as it was set
//                        (xterm: DCS 1 $ r 0;38:2::170:85:0 m ST).
//                        rxvt-unicode reads no pen back; it tells its
//                        version (OSC 702), and has drawn 24-bit colour
//                        since 9.25. It gives only the first digit of the
//                        minor version (9.30 answers 9;3), so a 2 there may
//                        be 9.20 to 9.29 and counts as no.
//   done                 primary device attributes (DA1, CSI c), which
//                        every terminal answers, after all the others.
//
// Pure: answers in (KeyDecoder::TakeReports), what they say out. A colour
// answer counts only before the attributes came: what comes later was
// typed or pasted, and says nothing of the terminal.

#include <string>
#include <string_view>

#include "hairylark/settings.h"

namespace hairylark {

class TerminalQuestions {
 public:
  explicit TerminalQuestions(ColourQuery colour);

  // The questions, in one write.
  const std::string& Bytes() const { return bytes_; }
  // One answer, as the key decoder keeps it.
  void Read(std::string_view answer);
  // Whether the last answer (the device attributes) has come.
  bool Answered() const { return answered_; }
  bool SynchronizesOutput() const { return synchronizes_output_; }
  bool ShowsTrueColour() const { return true_colour_; }

 private:
  std::string bytes_;
  bool answered_ = false;
  bool synchronizes_output_ = false;
  bool true_colour_ = false;
};

}  // namespace hairylark
