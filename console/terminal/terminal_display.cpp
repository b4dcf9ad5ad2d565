#include "private/terminal_display.h"

#include <algorithm>

#include "hairylark/blink.h"

namespace hairylark {

TerminalDisplay::TerminalDisplay(OutputStream& out, Clock& clock, TerminalPort& port,
                                 const Settings& settings)
    : out_(out),
      clock_(clock),
      port_(port),
      renderer_(settings, port.Size()),
      pace_(clock, settings.pace),
      blink_epoch_ns_(clock.MonotonicNs()) {}

TerminalDisplay::~TerminalDisplay() {
  buffer_.clear();
  renderer_.Release(cursor_, buffer_);
  out_.Write(buffer_);
}

void TerminalDisplay::Show(const Screen& screen, const ScreenChanges& changes) {
  cursor_ = screen.Cursor();
  ServeEvents();
  Draw(screen, changes.cells, changes.bells);
  // After the bytes have gone out: each update shows at once, and then
  // takes the PC's time.
  pace_.Pay(changes);
}

void TerminalDisplay::Idle(const Screen& screen) {
  cursor_ = screen.Cursor();
  ServeEvents();
  Draw(screen, {}, 0);
  has_blinking_cells_ = renderer_.BlinkingCells(screen).any();
}

std::optional<std::int64_t> TerminalDisplay::NextDeadlineNs() const {
  if (!has_blinking_cells_) {
    return std::nullopt;
  }
  return blink_epoch_ns_ + (drawn_blink_phase_ + 1) * kBlinkPhaseNs;
}

void TerminalDisplay::ServeEvents() {
  port_.PumpInput();
  for (TerminalEvent event = port_.TakeEvent(); event != TerminalEvent::kNone;
       event = port_.TakeEvent()) {
    if (event == TerminalEvent::kSuspendRequested) {
      buffer_.clear();
      renderer_.Release(cursor_, buffer_);
      out_.Write(buffer_);
      port_.Suspend();
    }
    // The terminal may have a new size after any of them, and its contents
    // are unknown after a suspend: draw everything anew.
    renderer_.Resize(port_.Size());
  }
}

void TerminalDisplay::Draw(const Screen& screen, std::bitset<kCellCount> cells, int bells) {
  const std::int64_t phase = (clock_.MonotonicNs() - blink_epoch_ns_) / kBlinkPhaseNs;
  if (phase != drawn_blink_phase_) {
    if (phase % 2 != drawn_blink_phase_ % 2) {
      cells |= renderer_.BlinkingCells(screen);
    }
    drawn_blink_phase_ = phase;
  }
  buffer_.clear();
  renderer_.Render(screen, cells, phase % 2 == 0, buffer_);
  buffer_.append(static_cast<std::size_t>(std::max(bells, 0)), '\a');
  if (!buffer_.empty()) {
    out_.Write(buffer_);
  }
}

}  // namespace hairylark
