#include "private/terminal_modes.h"

#include <unistd.h>

#include <cerrno>

namespace hairylark {

namespace {

void SetModes(int fd, int when, const termios& modes) {
  while (tcsetattr(fd, when, &modes) != 0 && errno == EINTR) {
  }
}

}  // namespace

termios ConsoleModes(const termios& own) {
  termios modes = own;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY);
#ifdef IUCLC
  modes.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= static_cast<tcflag_t>(ISIG | NOFLSH);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  return modes;
}

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  is_terminal_ = fd_ >= 0 && tcgetattr(fd_, &own_) == 0;
  Take();
}

TerminalModes::~TerminalModes() {
  Release();
}

void TerminalModes::Release() {
  if (taken_) {
    // At once: the console never changes how output is processed, and a
    // terminal that no longer reads must not hold up the end.
    SetModes(fd_, TCSANOW, own_);
    taken_ = false;
  }
}

void TerminalModes::Take() {
  if (is_terminal_) {
    SetModes(fd_, TCSANOW, ConsoleModes(own_));
    taken_ = true;
  }
}

}  // namespace hairylark
