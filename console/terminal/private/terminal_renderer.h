#pragma once
// Draws the console's page on a terminal as UTF-8 text and SGR colours.
//
// The renderer keeps a copy of what the terminal shows (each cell's
// character and pen, the pen last sent, where the terminal's cursor stands)
// and sends only what differs: a cell that already looks right is skipped,
// a pen equal to the last one is not sent again, and the cheapest cursor
// move is chosen. Invalidate forgets the copy, so that the next Render
// repaints everything (at start, after a resize, after a resume).
//
// Pure: cells in, bytes out. It neither writes nor reads the time; the blink
// phase is handed in.
//
// Terminal positions are 1-based, row first, like the page's. The page sits
// in the middle of a larger terminal, with a margin in the border colour;
// in a smaller one its top left part shows, as much as fits.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hairylark/screen.h"
#include "hairylark/settings.h"

namespace hairylark {

struct TerminalSize {
  int rows = kRows;
  int columns = kColumns;
};

// The most rows and columns the renderer draws on. A terminal can claim
// any size up to 65535 × 65535 (stty sets it); painting the margin of that
// would take gigabytes. Beyond this the page sits in the top left part.
inline constexpr int kMostTerminalRows = 1000;
inline constexpr int kMostTerminalColumns = 1000;

class TerminalRenderer {
 public:
  explicit TerminalRenderer(const Settings& settings, TerminalSize size = {});

  // The terminal has this size now; everything is drawn anew.
  void Resize(TerminalSize size);
  // The terminal's contents are unknown; everything is drawn anew.
  void Invalidate();

  // Appends to `out` what brings the terminal to the screen: the cells
  // marked in `cells` (every cell after an invalidation), the margin and
  // the cursor. blink_on is the blink phase: a blinking cell shows its
  // character while it is on and only its background while it is off.
  void Render(const Screen& screen, const std::bitset<kCellCount>& cells, bool blink_on,
              std::string& out);
  // Appends what gives the terminal back: colours reset and the cursor
  // visible where the console's cursor stands. Then forgets the copy.
  void Release(const CursorState& cursor, std::string& out);

  // The cells whose look changes with the blink phase.
  std::bitset<kCellCount> BlinkingCells(const Screen& screen) const;
  // Whether the blink is drawn by the renderer (and needs a phase).
  bool EmulatesBlink() const { return blink_ == BlinkMode::kEmulate; }

  // The colours and attributes of SGR. A colour of -1 is the terminal's own.
  struct Pen {
    std::int8_t foreground = -1;  // 0-15, a PC colour
    std::int8_t background = -1;  // 0-15, a PC colour
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // What a cell looks like on the terminal.
  struct Look {
    char32_t glyph = U' ';
    Pen pen;
  };

 private:
  struct Shown {
    Look look;
    bool known = false;
  };
  struct Position {
    int row = 1;
    int column = 1;
    friend bool operator==(const Position&, const Position&) = default;
  };

  Look LookOf(const ScreenCell& cell, bool blink_on) const;
  bool Visible(int row, int column) const;
  Position OnTerminal(int row, int column) const;
  Position CursorTarget(const CursorState& cursor) const;
  void PaintMargin(int border, std::string& out);
  void MoveTo(Position target, std::string& out);
  // The bytes that rewrite the cells between the cursor and the target on
  // its row without changing how they look; none when that is not possible.
  std::optional<std::string> RewriteGap(Position target) const;
  struct Pending {
    int index = 0;  // the cell's number on the page
    Look look;
  };
  // Draws the pending cells: in page order, or a pen at a time.
  void DrawPending(bool by_pen, std::string& out);
  // The pen that draws the look: its own, or for a plain blank the pen in
  // use with the blank's background.
  Pen PenFor(const Look& look) const;
  // Writes `count` cells of the glyph in the pen, from the cursor on.
  void Write(const Look& look, int count, std::string& out);
  void SetPen(const Pen& pen, std::string& out);
  void AppendColour(bool foreground, int colour, std::string& params) const;

  ColourMode colour_;
  BlinkMode blink_;
  bool no_colour_;
  bool ascii_;  // the locale cannot show UTF-8: ASCII stand-ins
  TerminalSize size_;
  int top_ = 0;   // terminal rows above the page
  int left_ = 0;  // terminal columns left of the page

  std::array<Shown, kCellCount> shown_{};
  std::optional<Pen> pen_;
  std::optional<Position> cursor_;
  std::optional<bool> cursor_visible_;
  std::optional<int> margin_border_;  // the border colour the margin shows
  bool all_unknown_ = true;
  std::vector<Pending> pending_;
  std::vector<bool> drawn_;
};

}  // namespace hairylark
