#pragma once
// Draws the console's page on a terminal as UTF-8 text and SGR colours.
//
// The renderer keeps a copy of what the terminal shows (each cell's
// character and pen, the pen last sent, where the terminal's cursor stands)
// and sends only what differs: a cell that already looks right is skipped,
// a pen equal to the last one is not sent again, the cheapest cursor move
// is chosen, and a row whose cells moved sideways is shifted with ICH or
// DCH where that takes fewer bytes than writing the cells again.
// Invalidate forgets the copy, so that the next Render repaints everything
// (at start, after a resize, after a resume).
//
// Glyphs that reach the sides of their cell (lines, blocks, shades) may
// paint a pixel or two into their neighbours where a terminal draws them
// in one run of text with the neighbour, and only there: xterm clips
// each run. So that a cell's pixels depend on nothing but the cell, such a
// glyph never shares a run with a neighbour, nor a blank with a glyph; a
// NUL, which terminals ignore, ends the run between them.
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
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The most columns a row is shifted by in one go.
inline constexpr int kMostShiftColumns = 16;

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
  void NewWrite();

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
  struct Pending {
    int index = 0;  // the cell's number on the page
    Look look;
  };
  // A row's cells moved sideways by ICH (right) or DCH (left): the cells
  // of page columns first to last move `columns` to the right (negative:
  // to the left); what comes in at the span's other end is blank.
  struct Shift {
    int columns = 0;
    int first = 1;
    int last = 1;
    bool to_edge = false;  // the span reaches the terminal's right edge: one sequence
  };
  // The place and the pen the terminal keeps (DECSC).
  struct Saved {
    Position position;
    Pen pen;
  };
  // What drawing changes, to try one way of drawing and go back: the
  // copy of the cells from `first` on (the page, or a row), the pen, the
  // cursor and the rest.
  struct DrawState {
    int first = 0;
    std::vector<Shown> shown;
    std::vector<bool> written;
    std::optional<Pen> pen;
    std::optional<Position> cursor;
    std::optional<Look> run_last;
    std::optional<Saved> saved;
    bool save_at_first_cell = false;
  };
  struct Move {
    std::string bytes;
    bool rewrites = false;  // writes the cells between again
  };

  enum class Glyphs { kAsTheyStand, kFinal };
  Look LookOf(const ScreenCell& cell, bool blink_on, Glyphs glyphs = Glyphs::kAsTheyStand) const;
  bool Visible(int row, int column) const;
  Position OnTerminal(int row, int column) const;
  Position CursorTarget(const CursorState& cursor) const;
  // The last terminal row the page shows on.
  int LastPageRowOnTerminal() const;
  void PaintMargin(int border, std::string& out);
  // may_rewrite: the cells between may be written again instead of moving
  // over them (not while the copy of the row is being changed).
  void MoveTo(Position target, std::string& out, bool may_rewrite = true);
  Move CheapestMove(Position target, bool may_rewrite) const;
  // Goes back to the kept place and pen (DECRC) where that draws the look
  // there in fewer bytes than moving and setting the pen.
  bool ComeBack(Position target, const Look& look, std::string& out);
  // The bytes that rewrite the cells between the cursor and the target on
  // its row without changing how they look; none when that is not possible.
  std::optional<std::string> RewriteGap(Position target) const;
  // Draws the pending cells: in one pen in page order; in several the
  // shorter of page order and a pen at a time.
  void DrawPendingTheShorterWay(bool one_pen, std::string& out);
  // Draws the pending cells: in page order, shifting rows where that is
  // shorter, or a pen at a time.
  void DrawPending(bool by_pen, std::string& out);
  // Draws one row's pending cells, pending_[first] to pending_[last - 1],
  // the cheapest way.
  void DrawRow(std::size_t first, std::size_t last, std::string& out);
  void DrawCells(const std::vector<Pending>& cells, std::string& out);
  std::vector<Shift> ShiftsFor(int row, std::size_t first, std::size_t last) const;
  // The first column from which the row's end may be erased (EL) rather
  // than written: all blank in one background once drawn, the last cell
  // among the pending ones.
  std::optional<int> ErasableEnd(int row, std::size_t first, std::size_t last) const;
  void EraseToEnd(int row, int from, const Look& blank, std::string& out);
  // The first page row from which the page is blank in one background once
  // drawn, down to its last row shown, the rows below and the margin
  // included (ED): none for fewer than two rows.
  std::optional<int> ErasableRowsFrom() const;
  void EraseBelow(int from_row, const Look& blank, std::string& out);
  Look MarginLook() const;
  // Shifts the row and appends the cells that still differ to `left_over`.
  void ApplyShift(int row, const Shift& shift, std::size_t first, std::size_t last,
                  std::vector<Pending>& left_over, std::string& out);
  DrawState SaveState(int first = 0, int count = kCellCount) const;
  DrawState SaveRow(int row) const { return SaveState(CellIndex(row, 1), kColumns); }
  void RestoreState(const DrawState& state);
  // The pen that draws the look: its own, or for a plain blank the pen in
  // use with the blank's background.
  Pen PenFor(const Look& look) const;
  // Writes `count` cells of the glyph in the pen, from the cursor on.
  void Write(const Look& look, int count, std::string& out);
  // Sends what makes the pen show: the pen itself, or where that is
  // shorter and may_swap, its colours swapped in reverse video.
  void SetPen(const Pen& pen, std::string& out, bool may_swap = true);
  std::string SgrTo(const Pen& pen) const;
  void AppendColour(bool foreground, int colour, std::string& params) const;

  ColourMode colour_;
  BlinkMode blink_;
  bool no_colour_;
  bool ascii_;  // the locale cannot show UTF-8: ASCII stand-ins
  TerminalSize size_;
  int top_ = 0;        // terminal rows above the page
  int left_ = 0;       // terminal columns left of the page
  int first_row_ = 1;  // the page row on the terminal's first page row

  std::array<Shown, kCellCount> shown_{};
  std::array<ScreenCell, kCellCount> page_{};  // the cells last rendered
  std::optional<Pen> pen_;
  std::optional<Position> cursor_;
  std::optional<bool> cursor_visible_;
  std::optional<int> margin_border_;  // the border colour the margin shows
  // The cell just written, while the cursor stands right after it and no
  // escape sequence has come since: the text run goes on.
  std::optional<Look> run_last_;
  std::bitset<kCellCount> written_;  // cells written since NewWrite
  std::bitset<kCellCount> under_notice_;
  std::optional<Saved> saved_;
  bool save_at_first_cell_ = false;  // a blink phase: keep its first place and pen
  std::optional<bool> blink_phase_;  // the phase last rendered
  bool all_unknown_ = true;
  bool rendered_ = false;  // a page has been rendered: Release has one to leave
  std::vector<Pending> pending_;
  std::bitset<kCellCount> pending_cells_;
  std::vector<bool> drawn_;
};

}  // namespace hairylark
