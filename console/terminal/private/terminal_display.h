#pragma once
// The console's display on a terminal: the renderer's bytes written out,
// paced like the PC's text screen (hairylark/output_pace.h), with the
// emulated blink, and redrawn after a resize or a resume.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "hairylark/devices.h"
#include "hairylark/output_pace.h"
#include "hairylark/settings.h"
#include "terminal_renderer.h"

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

class TerminalDisplay : public Display {
 public:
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
  OutputPace pace_;
  std::int64_t blink_epoch_ns_;
  std::int64_t drawn_blink_phase_ = 0;  // phases since the epoch; even ones are on
  bool has_blinking_cells_ = false;
  CursorState cursor_{};
  std::string buffer_;
};

}  // namespace hairylark
