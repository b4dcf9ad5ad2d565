#pragma once
// Draws the console's page on a terminal as UTF-8 text and SGR colours.
//
// The renderer puts the parts together: the terminal's copy
// (terminal_copy.h), which sends only what differs, the row plan
// (row_plan.h), which draws the cells that differ in the fewest bytes, and
// the pen (terminal_pen.h), which says how a cell looks in the colour mode.
// Itself it keeps the view of the page on the terminal, the margin, the
// notice over the top row, the cursor's visibility and the end.
// Invalidate forgets the copy, so that the next Render repaints everything
// (at start, after a resize, after a resume).
//
// Pure: cells in, bytes out. It neither writes nor reads the time; the blink
// phase is handed in.
//
// Terminal positions are 1-based, row first, like the page's. The page sits
// in the middle of a larger terminal, with a margin in the border colour;
// in a smaller one its left part shows, as much as fits, and the rows
// around the console's output: rows 1 to R of the page, or the last R rows
// while something below row R changes.

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hairylark/screen.h"
#include "hairylark/settings.h"
#include "row_plan.h"
#include "terminal_copy.h"
#include "terminal_pen.h"

namespace hairylark {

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
  // The terminal shows these colours: where they are new, everything is
  // drawn anew in them.
  void UseColours(ColourMode colour);
  // The bytes so far have gone out in one write. A terminal that is sent
  // a cell twice in one write may draw that row again in runs of its own,
  // so within a write a cell is written at most once where it can be.
  void NewWrite() { copy_.NewWrite(); }

  // In a terminal of fewer rows than the page, moves the view to where the
  // console's output goes: the bottom rows while cells below the top rows
  // change or the shown cursor stands there, the top rows again once cells
  // above the bottom rows change. Everything is drawn anew when it moves.
  // The cells marked in `changed` are those the screen changed since the
  // last Render.
  void FollowOutput(const Screen& screen, const std::bitset<kCellCount>& changed);

  // Appends to `out` what brings the terminal to the screen: the cells
  // marked in `cells` (every cell after an invalidation) and the margin.
  // blink_on is the blink phase: a blinking cell shows its character while
  // it is on and only its background while it is off. The cursor is hidden
  // first where the console's is hidden.
  void Render(const Screen& screen, const std::bitset<kCellCount>& cells, bool blink_on,
              std::string& out);
  // Appends what puts the terminal's cursor where the console's stands and
  // shows it, where the console's is visible.
  void PlaceCursor(const CursorState& cursor, std::string& out);
  // Appends a line of text on the terminal's top row, over the page, in
  // the terminal's own colours reversed. It covers the page's cells there
  // until RemoveNotice (or an invalidation).
  void DrawNotice(std::string_view text, std::string& out);
  // Uncovers the cells under the notice and says which they are, for the
  // next Render to draw.
  std::bitset<kCellCount> RemoveNotice();

  // Appends what gives the terminal back: the last page rendered with its
  // blinking cells drawn steady in their on phase, colours reset, and the
  // cursor shown at column 1 of the line below the page; where the page
  // reaches the terminal's last row, that scrolls the terminal one line.
  // Then forgets the copy.
  void Release(std::string& out);

  // The cells whose look changes with the blink phase.
  std::bitset<kCellCount> BlinkingCells(const Screen& screen) const;
  // Whether the blink is drawn by the renderer (and needs a phase).
  bool EmulatesBlink() const { return copy_.style().EmulatesBlink(); }

 private:
  Position CursorTarget(const CursorState& cursor) const;
  void PaintMargin(int border, std::string& out);

  TerminalCopy copy_;
  RowPlan plan_{copy_};
  std::optional<bool> cursor_visible_;
  std::array<ScreenCell, kCellCount> page_{};  // the cells last rendered
  std::bitset<kCellCount> under_notice_;
  std::optional<bool> blink_phase_;  // the phase last rendered
  bool all_unknown_ = true;
  bool rendered_ = false;  // a page has been rendered: Release has one to leave
  std::vector<Pending> pending_;
};

}  // namespace hairylark
