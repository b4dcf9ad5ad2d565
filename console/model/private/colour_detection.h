#pragma once
// The colours a terminal shows, told from what it puts in the environment,
// for HAIRYLARK_COLOUR=auto. The first sign that fits decides:
//
//   24 bits  COLORTERM truecolor or 24bit
//            XTERM_VERSION (xterm), VTE_VERSION 3600 or later, KONSOLE_VERSION,
//            KITTY_WINDOW_ID, WT_SESSION (Windows Terminal),
//            TERM_PROGRAM iTerm.app, WezTerm or vscode
//            TERM xterm-kitty, alacritty, foot, foot-extra or wezterm
//            TERM st-... (st, which sets no other sign)
//   256      TERM_PROGRAM Apple_Terminal
//            TERM with 256color in it
//   16       anything else
//
// Inside tmux (TMUX) or GNU screen (STY) the terminal's own variables come
// from the terminal the multiplexer runs in, not from the multiplexer, and
// do not count: only TERM counts, and COLORTERM inside tmux alone, which
// turns 24-bit colour into what its terminal shows.
//
// Where no sign says 24 bits, the terminal itself may be asked
// (ColourQuery): every terminal but those where asking does harm. GNU
// screen hands the question on to the terminal it runs in, whose answer
// is not screen's; the Linux console, and a terminal that does not say
// what it is, may show the question as text.

#include "hairylark/settings.h"

namespace hairylark {

ColourMode DetectColourMode(const Environment& environment);
ColourQuery DetectColourQuery(const Environment& environment);

}  // namespace hairylark
