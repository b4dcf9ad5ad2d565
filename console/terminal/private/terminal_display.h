#pragma once
// The console's display on a terminal: the renderer's bytes written out a
// frame at a time, paced like the PC's text screen (hairylark/output_pace.h),
// with the emulated blink, and redrawn after a resize or a resume.
//
// A frame is what the program changed between two of its waits, or until
// it writes over a cell it has already written since the last one (the
// next step of an animation): one step of the logo slide, one piece of the
// caption. It goes out in one write, wrapped in synchronized output where
// the terminal has it, so that the terminal never shows it half drawn. The
// pacing still sleeps update by update: it decides when a frame goes, not
// where it is cut. Only the program's first update goes out at once, so
// that the terminal shows without delay that the program has begun.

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
// kTrueColourAnswered: the terminal answered that it shows 24-bit colour.
enum class TerminalEvent { kNone, kResized, kSuspendRequested, kContinued, kTrueColourAnswered };

// What the display needs of its terminal besides the output: its size,
// its signals and what it has said of itself. Tests hand in their own.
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
  // Whether the terminal has said that it draws synchronized output (DEC
  // private mode 2026): what comes between CSI ? 2026 h and CSI ? 2026 l
  // shows at once.
  virtual bool SynchronizesOutput() { return false; }
};

// How long the note that the terminal is smaller than the page stays on
// its top row at the start.
inline constexpr std::int64_t kSmallTerminalNoteNs = 3 * kNanosPerSecond;

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(OutputStream& out, Clock& clock, TerminalPort& port, const Settings& settings);
  // Sends the last frame and gives the terminal back: the page stays with
  // its blinking cells on, the colours reset, the cursor shown at column 1
  // of the line below the page.
  ~TerminalDisplay() override;

  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Idle(const Screen& screen) override;
  void AwaitKey(const Screen& screen) override;

  // When the display next needs Idle: the next blink phase, or the end of
  // the note on a small terminal. None when nothing on the screen depends
  // on time.
  std::optional<std::int64_t> NextDeadlineNs() const;

 private:
  // Acts on the terminal's events: a suspend, a resume, a new size.
  void ServeEvents();
  // Draws the cells given into the frame, the blinking ones too when the
  // blink phase has changed, and rings the bell.
  void Draw(const Screen& screen, std::bitset<kCellCount> cells, int bells);
  // Sends the frame drawn so far, with the cursor where the console's
  // stands unless the terminal is about to be given back.
  enum class Cursor { kPlace, kLeave };
  void SendFrame(Cursor cursor = Cursor::kPlace);
  // Writes the frame in one piece.
  void Send(const std::string& frame);
  // Sends the frame and gives the terminal back (hairylark::~TerminalDisplay).
  void GiveBack();

  OutputStream& out_;
  Clock& clock_;
  TerminalPort& port_;
  TerminalRenderer renderer_;
  OutputPace pace_;
  std::int64_t blink_epoch_ns_;
  std::int64_t drawn_blink_phase_ = 0;  // phases since the epoch; even ones are on
  bool has_blinking_cells_ = false;
  CursorState cursor_{};
  std::string frame_;
  std::bitset<kCellCount> frame_written_;  // the cells the program wrote in this frame
  bool frame_open_ = false;                // something changed since the last frame went
  bool sent_anything_ = false;
  std::string note_;  // the small terminal's note, until it is drawn
  std::optional<std::int64_t> note_until_ns_;
  std::string sending_;
};

}  // namespace hairylark
