#include "private/terminal_display.h"

#include <algorithm>

#include "hairylark/blink.h"

namespace hairylark {

namespace {

// Between these two the terminal holds back repainting, so no half-drawn frame shows.
constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";
constexpr std::string_view kEndSynchronized = "\x1b[?2026l";

std::string SmallTerminalNote(TerminalSize size) {
  if (size.rows >= kRows && size.columns >= kColumns) {
    return "";
  }
  return "This terminal is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
         "; the whole page needs 80 x 25.";
}

}  // namespace

TerminalDisplay::TerminalDisplay(OutputStream& out, Clock& clock, TerminalPort& port,
                                 const Settings& settings)
    : out_(out),
      clock_(clock),
      port_(port),
      renderer_(settings, port.Size()),
      pace_(clock, settings.pace),
      blink_epoch_ns_(clock.MonotonicNs()),
      note_(SmallTerminalNote(port.Size())) {}

TerminalDisplay::~TerminalDisplay() {
  GiveBack();
}

void TerminalDisplay::Show(const Screen& screen, const ScreenChanges& changes) {
  cursor_ = screen.Cursor();
  ServeEvents();
  if ((frame_written_ & changes.written).any()) {
    SendFrame();  // the program draws over its own cells: a new frame
  }
  // Before Draw: this compares the screen with the page last rendered, which Render then replaces.
  renderer_.FollowOutput(screen, changes.cells);
  Draw(screen, changes.cells, changes.bells);
  frame_written_ |= changes.written;
  // Open even if Draw added no bytes: the cursor may have moved, and SendFrame skips a closed
  // frame.
  frame_open_ = true;
  if (!sent_anything_) {
    SendFrame();  // the program's first update shows at once: it has begun
  }
  // Each update takes the PC's time; the frame goes once it is whole.
  pace_.Pay(changes);
}

void TerminalDisplay::Idle(const Screen& screen) {
  cursor_ = screen.Cursor();
  ServeEvents();
  SendFrame();
  std::bitset<kCellCount> cells;
  if (note_until_ns_ && clock_.MonotonicNs() >= *note_until_ns_) {
    cells = renderer_.RemoveNotice();
    note_until_ns_.reset();
  }
  // With no cells given this still redraws the whole view after a Resize, and otherwise adds a due
  // blink change.
  Draw(screen, cells, 0);
  SendFrame();
  has_blinking_cells_ = renderer_.BlinkingCells(screen).any();
}

void TerminalDisplay::AwaitKey(const Screen& screen) {
  cursor_ = screen.Cursor();
  SendFrame();
}

std::optional<std::int64_t> TerminalDisplay::NextDeadlineNs() const {
  std::optional<std::int64_t> deadline = note_until_ns_;
  if (has_blinking_cells_) {
    // The start of the next phase: with phase 4 drawn, five phase lengths after the epoch.
    const std::int64_t phase_ns = blink_epoch_ns_ + (drawn_blink_phase_ + 1) * kBlinkPhaseNs;
    deadline = std::min(deadline.value_or(phase_ns), phase_ns);
  }
  return deadline;
}

void TerminalDisplay::ServeEvents() {
  port_.PumpInput();
  for (TerminalEvent event = port_.TakeEvent(); event != TerminalEvent::kNone;
       event = port_.TakeEvent()) {
    if (event == TerminalEvent::kTrueColourAnswered) {
      // What was drawn so far goes out as it was; then every cell anew, in
      // the colours the terminal has.
      SendFrame(Cursor::kLeave);
      renderer_.UseColours(ColourMode::kTrueColour);
      continue;
    }
    if (event == TerminalEvent::kSuspendRequested) {
      GiveBack();
      port_.Suspend();
    } else {
      SendFrame(Cursor::kLeave);
    }
    // The terminal may have a new size after any of them, and its contents
    // are unknown after a suspend: draw everything anew.
    renderer_.Resize(port_.Size());
  }
}

void TerminalDisplay::Draw(const Screen& screen, std::bitset<kCellCount> cells, int bells) {
  const std::int64_t phase = (clock_.MonotonicNs() - blink_epoch_ns_) / kBlinkPhaseNs;
  if (phase != drawn_blink_phase_) {
    // Even phases show the glyphs, odd ones hide them: from 4 to 7 the cells change, from 4 to 6
    // they do not.
    if (phase % 2 != drawn_blink_phase_ % 2) {
      cells |= renderer_.BlinkingCells(screen);
    }
    drawn_blink_phase_ = phase;
  }
  const std::size_t before = frame_.size();
  renderer_.Render(screen, cells, phase % 2 == 0, frame_);
  frame_.append(static_cast<std::size_t>(std::max(bells, 0)), '\a');
  frame_open_ = frame_open_ || frame_.size() != before;
}

void TerminalDisplay::SendFrame(Cursor cursor) {
  if (!frame_open_) {
    return;
  }
  if (cursor == Cursor::kPlace) {
    renderer_.PlaceCursor(cursor_, frame_);
  }
  if (!note_.empty()) {
    // Once, over the first frame, for a moment.
    renderer_.DrawNotice(note_, frame_);
    note_.clear();
    note_until_ns_ = clock_.MonotonicNs() + kSmallTerminalNoteNs;
  }
  Send(frame_);
  sent_anything_ = sent_anything_ || !frame_.empty();
  frame_.clear();
  frame_written_.reset();
  frame_open_ = false;
  // Within one write the renderer does not resend a cell to cross a gap; from here each may be
  // resent.
  renderer_.NewWrite();
}

void TerminalDisplay::Send(const std::string& frame) {
  if (frame.empty()) {
    return;
  }
  if (!port_.SynchronizesOutput()) {
    out_.Write(frame);
    return;
  }
  sending_.clear();
  sending_.append(kBeginSynchronized).append(frame).append(kEndSynchronized);
  out_.Write(sending_);
}

// Needs no open frame: Release appends at least a pen reset, so there is something to send.
void TerminalDisplay::GiveBack() {
  // The frame and the terminal given back, in one write.
  renderer_.Release(frame_);
  Send(frame_);
  frame_.clear();
  frame_written_.reset();
  frame_open_ = false;
  renderer_.NewWrite();
}

}  // namespace hairylark
