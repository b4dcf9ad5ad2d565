/*
 * Drives a terminal with escape sequences and reads its keys unbuffered. The display turns each
 * changed cell into a cursor move, a colour setting and a character, and sends the whole batch in
 * one write. The key source changes the terminal's modes for its lifetime and leaves the reading
 * to FdKeys. Both undo their changes on destruction, so they must be destroyed for the terminal to
 * be usable again.
 */
#include "console/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/system.h"

namespace hairylark {

namespace {

// Red;green;blue in decimal, ready to paste into a colour sequence and indexed by the colour
// number in a cell's attribute.
constexpr const char* kPalette[16] = {"0;0;0",       "0;0;170",     "0;170;0",     "0;170;170",
                                      "170;0;0",     "170;0;170",   "170;85;0",    "170;170;170",
                                      "85;85;85",    "85;85;255",   "85;255;85",   "85;255;255",
                                      "255;85;85",   "255;85;255",  "255;255;85",  "255;255;255"};

// Draws changed cells in 24-bit colour; a first, plain renderer.
class PlainTerminalDisplay : public Display {
 public:
  explicit PlainTerminalDisplay(int fd) : out_(fd) { out_.Write("\x1b[?25l\x1b[0m\x1b[2J"); }
  ~PlainTerminalDisplay() override {
    // The column is capped at the last one, in case the cursor stands beyond the page's edge.
    out_.Write("\x1b[0m\x1b[" + std::to_string(cursor_.row) + ";" +
               std::to_string(std::min(cursor_.column, kColumns)) + "H\x1b[?25h");
  }

  void Show(const Screen& screen, const ScreenChanges& changes) override {
    std::string text;
    for (int index = 0; index < kCellCount; ++index) {
      if (!changes.cells.test(static_cast<std::size_t>(index))) {
        continue;
      }
      const ScreenCell& cell = screen.Cells()[static_cast<std::size_t>(index)];
      // Cells are numbered row by row from 0, the terminal from 1: with 80 columns, index 85 is
      // row 2, column 6.
      text += "\x1b[" + std::to_string(index / kColumns + 1) + ";" +
              std::to_string(index % kColumns + 1) + "H";
      // The low four bits choose the foreground, the next three the background: 0x1E is entry 14
      // on entry 1. The top bit has no effect here.
      text += std::string("\x1b[38;2;") + kPalette[cell.attribute & 0x0F] + ";48;2;" +
              kPalette[(cell.attribute >> 4) & 0x07] + "m";
      text += Cp437Utf8(cell.code);
    }
    for (int bell = 0; bell < changes.bells; ++bell) {
      text += "\a";
    }
    // Kept for the destructor; the terminal's own cursor stays hidden until then.
    cursor_ = screen.Cursor();
    out_.Write(text);
  }

 private:
  FdOutput out_;
  CursorState cursor_{};
};

class RawKeys : public KeySource {
 public:
  explicit RawKeys(int fd) : fd_(fd), keys_(fd) {
    if (tcgetattr(fd_, &saved_) == 0) {
      termios raw = saved_;
      // With ICRNL off, Enter arrives as 0x0D and not as a newline. ISIG is left as it was, so
      // Ctrl-C can still raise SIGINT.
      raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      // Only a successful change is undone later; when the descriptor is no terminal, saved_ holds
      // nothing worth restoring. TCSAFLUSH also throws away input not yet read.
      restore_ = tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
    }
  }
  ~RawKeys() override {
    if (restore_) {
      tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
  }
  KeyPoll WaitForKey(std::int64_t max_wait_ns) override { return keys_.WaitForKey(max_wait_ns); }
  void DiscardTypeAhead() override { keys_.DiscardTypeAhead(); }

 private:
  int fd_;
  FdKeys keys_;
  termios saved_{};
  bool restore_ = false;
};

}  // namespace

std::unique_ptr<Display> MakeTerminalDisplay(int fd, const Settings& /*settings*/) {
  return std::make_unique<PlainTerminalDisplay>(fd);
}

std::unique_ptr<KeySource> MakeTerminalKeys(int fd) { return std::make_unique<RawKeys>(fd); }

}  // namespace hairylark
