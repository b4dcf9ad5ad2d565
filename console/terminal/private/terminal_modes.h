#pragma once
// The terminal's modes while the console runs, and the modes it had, given
// back exactly.

#include <termios.h>

namespace hairylark {

// The console's modes, made from the terminal's own: every key arrives at
// once and unseen (no echo, no line editing, no flow control, no CR-to-NL,
// Ctrl-V and Ctrl-O plain keys), Ctrl-\ is the key 0x1C rather than a quit,
// and Ctrl-C and Ctrl-Z still send their signals (the break key, suspend)
// without throwing away what is queued for the screen.
termios ConsoleModes(const termios& own);

class TerminalModes {
 public:
  // Takes the terminal on fd into the console's modes; does nothing when fd
  // is not a terminal.
  explicit TerminalModes(int fd);
  // Gives the terminal its own modes back.
  ~TerminalModes();

  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Gives the terminal back for a while (a suspend), and takes it again
  // (also after somebody else may have changed its modes).
  void Release();
  void Take();

  bool IsTerminal() const { return is_terminal_; }
  int Fd() const { return fd_; }
  const termios& Own() const { return own_; }

 private:
  int fd_;
  termios own_{};
  bool is_terminal_ = false;
  bool taken_ = false;
};

}  // namespace hairylark
