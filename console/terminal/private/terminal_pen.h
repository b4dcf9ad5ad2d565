#pragma once
// The pen: the colours and attributes of SGR a terminal draws a cell in,
// how a page cell comes to look under the colour mode's rules, and the SGR
// that sets a pen in each colour mode.
//
// A pen's colours are PC colours (-1: the terminal's own). The colour mode
// says how they go out: in 24 bits, as the nearest entries of the 256
// colours' fixed cube and greys, as the sixteen ANSI colours, or as eight
// with the bright foregrounds in bold. Without colours (NO_COLOR) a cell is
// drawn in two tones and bold, as on a monochrome screen.

#include <cstdint>
#include <optional>
#include <string>

#include "hairylark/screen.h"
#include "hairylark/settings.h"

namespace hairylark {

inline constexpr std::uint8_t kBlinkBit = 0x80;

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

// A pen of two PC colours in reverse video shows the same as the pen with
// its colours swapped, and is sometimes the shorter one to send. Not in
// bold, which brightens only the foreground in eight colours, nor with the
// terminal's own blink, which blinks the glyph.
constexpr bool Swappable(const Pen& pen) {
  return pen.foreground >= 0 && pen.background >= 0 && !pen.bold && !pen.blink;
}
constexpr Pen Swapped(const Pen& pen) {
  return Pen{pen.background, pen.foreground, false, !pen.reverse, false};
}
// The pen as it shows: reverse video undone where it can be.
constexpr Pen AsShown(const Pen& pen) {
  return pen.reverse && Swappable(pen) ? Swapped(pen) : pen;
}
constexpr bool ShowSame(const Pen& a, const Pen& b) {
  return AsShown(a) == AsShown(b);
}

// A blank shows only its background, unless it is reversed: then the
// foreground fills it, and bold and blink may show too.
constexpr bool ShowsOnlyBackground(const Look& look) {
  return look.glyph == U' ' && !AsShown(look.pen).reverse;
}

constexpr bool LookAlike(const Look& a, const Look& b) {
  if (ShowsOnlyBackground(a) && ShowsOnlyBackground(b)) {
    return AsShown(a.pen).background == AsShown(b.pen).background;
  }
  return a.glyph == b.glyph && ShowSame(a.pen, b.pen);
}

// The blocks whose ink spans the width of the cell: what one paints into a
// neighbour just like it lands on the neighbour's own ink.
constexpr bool SpansTheWidth(char32_t glyph) {
  return glyph == U'\u2588' || glyph == U'\u2580' || glyph == U'\u2584';  // █ ▀ ▄
}

// Reverse video only for what shows a colour and no shape: blanks and
// blocks; text keeps its colours as they are.
constexpr bool MaySwap(const Look& look) {
  return ShowsOnlyBackground(look) || SpansTheWidth(look.glyph);
}

// The pen that draws the look over the pen in use: its own, or for a
// plain blank the pen in use with the blank's background, or the pen in
// use reversed where its foreground is that colour.
Pen PenOver(const Look& look, const std::optional<Pen>& in_use);

// What changes the terminal's pen: the SGR, and the pen it leaves in use.
struct PenChange {
  std::string sgr;
  Pen pen;
};

// The colour mode's rules and the character set: page cells to looks,
// pens to SGR.
class PenStyle {
 public:
  explicit PenStyle(const Settings& settings);

  enum class Glyphs { kAsTheyStand, kFinal };
  // How the cell looks in the blink phase; kFinal: its glyph steady, as the
  // page stays at the end.
  Look LookOf(const ScreenCell& cell, bool blink_on, Glyphs glyphs = Glyphs::kAsTheyStand) const;
  // A blank of the margin around the page in the border colour; the
  // terminal's own where none is known.
  Look MarginLook(std::optional<int> border) const;
  // Whether the blink is drawn by the renderer (and needs a phase).
  bool EmulatesBlink() const { return blink_ == BlinkMode::kEmulate; }
  ColourMode Colours() const { return colour_; }
  // The terminal shows these colours from now on.
  void UseColours(ColourMode colour) { colour_ = colour; }

  // The SGR that takes the terminal from the pen in use (unknown: from a
  // reset) to `pen`.
  std::string SgrTo(const std::optional<Pen>& in_use, const Pen& pen) const;
  // What makes `pen` show over the pen in use: nothing where that is the
  // pen (or, may_swap, shows the same); else the pen itself or, where that
  // is shorter and may_swap, its colours swapped in reverse video.
  std::optional<PenChange> ChangeTo(const std::optional<Pen>& in_use, const Pen& pen,
                                    bool may_swap) const;

 private:
  void AppendColour(bool foreground, int colour, std::string& params) const;

  ColourMode colour_;
  BlinkMode blink_;
  bool no_colour_;
  bool ascii_;  // the locale cannot show UTF-8: ASCII stand-ins
};

}  // namespace hairylark
