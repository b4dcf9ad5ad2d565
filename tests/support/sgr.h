#pragma once
// The SGR sequences ("ESC [ ... m") that set a terminal's colours and
// attributes, read as a terminal reads them. The small terminal of the
// renderer's tests keeps its pen with them, and so do the tests that read
// tmux's captures of a real terminal's screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hairylark::testing {

// What the SGR sequences so far leave a terminal drawing in.
struct SgrPen {
  // The parameters that set each colour, "" for the terminal's own: "32",
  // "94", "38;5;130", "38;2;170;85;0" (and "4x", "10x", "48;..." for the
  // background).
  std::string foreground;
  std::string background;
  // The attributes that are on: 1 bold, 2 faint, 3 italic, 4 underline,
  // 5 blink, 7 reverse, 8 hidden, 9 crossed out.
  std::set<int> attributes;

  bool Bold() const { return attributes.contains(1); }
  bool Blink() const { return attributes.contains(5); }
  bool Reverse() const { return attributes.contains(7); }
  // The pen as it shows: reverse video of two set colours is the pen with
  // the colours swapped.
  SgrPen Shown() const;

  friend bool operator==(const SgrPen&, const SgrPen&) = default;
};

// The parameters of a control sequence (what stands between "ESC [" and
// its final byte) as numbers: an empty one is 0, so no parameters at all
// are one 0; -1 stands for one that is no number.
std::vector<int> ControlParameters(std::string_view parameters);

// Applies the parameters of one SGR sequence (what stands between "ESC ["
// and "m") to the pen, in order; no parameters at all reset it. Returns how
// many of them it does not know.
int ApplySgr(std::string_view parameters, SgrPen& pen);

// The pen that the SGR sequences in text before the offset leave, from the
// terminal's own.
SgrPen PenBefore(std::string_view text, std::size_t offset);

// The pen the character at (row, column), 1-based, of a screen written as
// text is drawn in: rows end in '\n', every character (of any UTF-8 length)
// takes one column, escape sequences none. Nothing when the screen has no
// character there.
std::optional<SgrPen> PenAt(std::string_view screen, int row, int column);

// The colour a pen's colour parameters ("38;2;170;85;0", "48;5;130") stand
// for, as 0xRRGGBB: 24-bit colours as they are, the 256 colours' cube and
// greys as xterm defines them (levels 0, 95, 135, ..., 255; greys 8 + 10 n).
// Nothing for the terminal's own colours and the sixteen of its palette,
// which only the terminal knows.
std::optional<std::uint32_t> SgrColourRgb(std::string_view colour);

}  // namespace hairylark::testing
