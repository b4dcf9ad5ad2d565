#pragma once
// What a Terminal (hairylark/terminal.h) is made of: the terminal's modes,
// size and signals, its display (terminal_display.h) and its keys
// (key_decoder.h). Everything is given back when it goes: the
// terminal's own modes, the colours reset, the page left on the screen and
// the cursor on the line below it.
//
// Where standard input and output are one terminal, the session asks it at
// start whether it has synchronized output and, where the settings leave
// it open, 24-bit colour (terminal_questions.h), then for its primary
// device attributes, which every terminal answers, to know when it is
// done. Nothing waits for the answers: the first page goes out at once,
// frames are wrapped from the answer on, and a terminal that answers that
// it has 24-bit colour gets the page drawn anew in it (kTrueColourAnswered).
// Answers are read with the keys and never become keys; before the
// terminal is given back (at the end, or for a suspend) the session waits
// for the last of them, half a second after asking at most, so that none
// reaches the shell.

#include <memory>
#include <string>
#include <vector>

#include "hairylark/devices.h"
#include "hairylark/settings.h"
#include "hairylark/system.h"
#include "terminal_display.h"
#include "terminal_modes.h"
#include "terminal_questions.h"
#include "terminal_signals.h"

namespace hairylark {

class TerminalSession : public TerminalPort {
 public:
  // input_fd and output_fd: standard input and output where they are the
  // terminal, -1 where they are redirected (at least one is the terminal).
  TerminalSession(int input_fd, int output_fd, Clock& clock, const Settings& settings);
  ~TerminalSession() override;

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The display when standard output is the terminal, else nullptr.
  Display* DisplayOnOutput();
  // The keys when standard input is the terminal, else nullptr.
  KeySource* KeysOnInput();

  TerminalSize Size() override;
  TerminalEvent TakeEvent() override;
  void Suspend() override;
  void PumpInput() override;
  bool SynchronizesOutput() override { return questions_.SynchronizesOutput(); }

 private:
  class Keys;

  // What the terminal answered (KeyDecoder::TakeReports).
  void TakeAnswers(const std::vector<std::string>& answers);
  // Reads the keys until the terminal has answered, or the wait is over.
  void AwaitAnswers();

  // Built in this order and given back in the reverse one: the display's
  // last bytes go out while the console's modes still hold, the terminal's
  // own modes come back last.
  int output_fd_;
  Clock& clock_;
  TerminalQuestions questions_;
  bool awaiting_answers_ = false;
  std::int64_t asked_ns_ = 0;
  ColourMode colour_;                  // as the settings say, until the terminal answers
  bool true_colour_answered_ = false;  // and not yet told
  TerminalModes modes_;
  TerminalSignals signals_;
  TerminalSignalRouting routing_;
  FdOutput output_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<TerminalDisplay> display_;
};

}  // namespace hairylark
