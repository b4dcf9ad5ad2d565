#pragma once
// The console's display on a terminal: the renderer's bytes written out,
// paced like the PC's text screen, with the emulated blink, and redrawn
// after a resize or a resume.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "console/devices.h"
#include "console/settings.h"
#include "console/terminal_renderer.h"

namespace hairylark {

// What a signal asked of the terminal, noted by its handler and acted on
// by the program's thread.
enum class TerminalEvent { kNone, kResized, kSuspendRequested, kContinued };

// What the display needs of its terminal besides the output: its size and
// its signals. Tests hand in their own.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  virtual TerminalSize Size() = 0;
  // The next event, each one once; kNone when there is none.
  virtual TerminalEvent TakeEvent() = 0;
  // Gives the terminal back with its modes as they were, stops the program
  // until it is continued, then takes the terminal again.
  virtual void Suspend() = 0;
  // Reads what the keyboard has sent so far, so that every key carries the
  // moment it came even while the program draws.
  virtual void PumpInput() = 0;
};

// Paces screen output like the PC's text screen, which printed about 5,000
// characters a second. Each printed character costs that much virtual
// time; when the virtual time runs ahead of the clock by more than a slice,
// the pacer sleeps until the clock catches up. It never runs behind the
// clock (slow output earns no credit), and whatever it is ahead by when the
// program starts to wait is forgiven, so a timed wait lasts as long as it
// says.
class OutputPacer {
 public:
  static constexpr std::int64_t kCharacterNs = 200'000;
  static constexpr std::int64_t kSliceNs = 4 * kNanosPerMilli;

  OutputPacer(Clock& clock, PaceMode mode) : clock_(clock), on_(mode == PaceMode::kPc) {}

  // Output with this many printed characters has been sent.
  void Printed(int characters);
  // The program waits (for keys, a pause, the tune).
  void Waiting() { ahead_until_ns_ = 0; }

 private:
  Clock& clock_;
  bool on_;
  std::int64_t ahead_until_ns_ = 0;
};

class TerminalDisplay : public Display {
 public:
  // The PC's blink: 16 frames of 70 Hz for each phase.
  static constexpr std::int64_t kBlinkPhaseNs = 16 * kNanosPerSecond / 70;

  TerminalDisplay(OutputStream& out, Clock& clock, TerminalPort& port, const Settings& settings);
  // Gives the terminal back: colours reset, the cursor shown where the
  // console's cursor stands. The page stays.
  ~TerminalDisplay() override;

  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Idle(const Screen& screen) override;

  // When the display next needs Idle: the next blink phase. None when
  // nothing on the screen depends on time.
  std::optional<std::int64_t> NextDeadlineNs() const;

 private:
  // Acts on the terminal's events: a suspend, a resume, a new size.
  void ServeEvents();
  // Draws the cells given, the blinking ones too when the blink phase has
  // changed, and rings the bell.
  void Draw(const Screen& screen, std::bitset<kCellCount> cells, int bells);

  OutputStream& out_;
  Clock& clock_;
  TerminalPort& port_;
  TerminalRenderer renderer_;
  OutputPacer pacer_;
  std::int64_t blink_epoch_ns_;
  std::int64_t drawn_blink_phase_ = 0;  // phases since the epoch; even ones are on
  bool has_blinking_cells_ = false;
  CursorState cursor_{};
  std::string buffer_;
};

}  // namespace hairylark
