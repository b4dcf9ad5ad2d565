#pragma once
// The colours a terminal shows, told from what it puts in the environment,
// for HAIRYLARK_COLOUR=auto. The first sign that fits decides:
//
//   24 bits  COLORTERM truecolor or 24bit
//            XTERM_VERSION (xterm), VTE_VERSION 3600 or later, KONSOLE_VERSION,
//            KITTY_WINDOW_ID, WT_SESSION (Windows Terminal),
//            TERM_PROGRAM iTerm.app, WezTerm or vscode
//            TERM xterm-kitty, alacritty, foot, foot-extra or wezterm
//   256      TERM_PROGRAM Apple_Terminal
//            TERM with 256color in it, or st-...
//   16       anything else
//
// Inside tmux (TMUX) or GNU screen (STY) the terminal's own variables come
// from the terminal the multiplexer runs in, not from the multiplexer, and
// do not count: only TERM counts, and COLORTERM inside tmux alone, which
// turns 24-bit colour into what its terminal shows.

#include "hairylark/settings.h"

namespace hairylark {

ColourMode DetectColourMode(const Environment& environment);

}  // namespace hairylark
