// HAIRYLARK_COLOUR=auto: the environment of each kind of terminal, and the
// colours it gets.

#include "console/model/private/colour_detection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace hairylark {
namespace {

// One terminal as its environment shows it, and the mode that must be found from those variables
// alone. A variable left out of the map is unset, which is a different input from one set to the
// empty string.
struct Case {
  // Names the row when it fails; the detection does not see it.
  const char* terminal;
  std::map<std::string, std::string> environment;
  ColourMode colour;
};

// The rows also fix which sign wins. COLORTERM counts for its value: "truecolor" lifts a plain
// xterm to 24 bits, while "yes" leaves xterm-256color at 256. VTE_VERSION is weighed as a number,
// with 3600 enough and 3405 not, and "new" is no sign at all. Under TMUX the outer terminal's
// variables are passed over but COLORTERM still counts; under STY even COLORTERM=truecolor leaves
// TERM=screen at 16.
const Case kCases[] = {
    // Said outright.
    {"COLORTERM=truecolor",
     {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}},
     ColourMode::kTrueColour},
    {"COLORTERM=24bit",
     {{"TERM", "xterm-256color"}, {"COLORTERM", "24bit"}},
     ColourMode::kTrueColour},
    {"COLORTERM of no colours",
     {{"TERM", "xterm-256color"}, {"COLORTERM", "yes"}},
     ColourMode::k256},
    // Known by their own variables.
    {"xterm as it starts",
     {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}},
     ColourMode::kTrueColour},
    {"VTE 0.70 (GNOME Terminal, sakura)",
     {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7003"}},
     ColourMode::kTrueColour},
    {"VTE 0.36", {{"TERM", "xterm"}, {"VTE_VERSION", "3600"}}, ColourMode::kTrueColour},
    {"VTE 0.34", {{"TERM", "xterm"}, {"VTE_VERSION", "3405"}}, ColourMode::k16},
    {"VTE_VERSION not a number", {{"TERM", "xterm"}, {"VTE_VERSION", "new"}}, ColourMode::k16},
    {"Konsole",
     {{"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "221201"}},
     ColourMode::kTrueColour},
    {"kitty", {{"TERM", "xterm-kitty"}}, ColourMode::kTrueColour},
    {"kitty with TERM changed",
     {{"TERM", "xterm"}, {"KITTY_WINDOW_ID", "1"}},
     ColourMode::kTrueColour},
    {"alacritty", {{"TERM", "alacritty"}}, ColourMode::kTrueColour},
    {"foot", {{"TERM", "foot"}}, ColourMode::kTrueColour},
    {"foot-extra", {{"TERM", "foot-extra"}}, ColourMode::kTrueColour},
    {"WezTerm", {{"TERM", "wezterm"}}, ColourMode::kTrueColour},
    {"WezTerm as xterm",
     {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}},
     ColourMode::kTrueColour},
    {"Windows Terminal",
     {{"TERM", "xterm-256color"}, {"WT_SESSION", "6c9e..."}},
     ColourMode::kTrueColour},
    {"iTerm2",
     {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}},
     ColourMode::kTrueColour},
    {"VS Code", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "vscode"}}, ColourMode::kTrueColour},
    {"Apple Terminal", {{"TERM", "xterm"}, {"TERM_PROGRAM", "Apple_Terminal"}}, ColourMode::k256},
    {"st", {{"TERM", "st-256color"}}, ColourMode::kTrueColour},
    {"st with another TERM of its own", {{"TERM", "st-meta"}}, ColourMode::kTrueColour},
    {"st with COLORTERM",
     {{"TERM", "st-256color"}, {"COLORTERM", "truecolor"}},
     ColourMode::kTrueColour},
    {"urxvt", {{"TERM", "rxvt-unicode-256color"}, {"COLORTERM", "rxvt-xpm"}}, ColourMode::k256},
    {"an xterm-like terminal that says 256", {{"TERM", "xterm-256color"}}, ColourMode::k256},
    {"the Linux console", {{"TERM", "linux"}}, ColourMode::k16},
    {"an empty value is no value", {{"TERM", "xterm"}, {"XTERM_VERSION", ""}}, ColourMode::k16},
    {"nothing at all", {}, ColourMode::k16},
    // Inside tmux and screen the outer terminal's variables are left over
    // from where the multiplexer started.
    {"tmux in xterm",
     {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"XTERM_VERSION", "XTerm(379)"}},
     ColourMode::k16},
    {"tmux with 256 colours, in kitty",
     {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"KITTY_WINDOW_ID", "1"}},
     ColourMode::k256},
    {"tmux passing COLORTERM on",
     {{"TERM", "tmux-256color"}, {"TMUX", "/t,1,0"}, {"COLORTERM", "truecolor"}},
     ColourMode::kTrueColour},
    {"tmux in iTerm2",
     {{"TERM", "screen-256color"}, {"TMUX", "/t,1,0"}, {"TERM_PROGRAM", "iTerm.app"}},
     ColourMode::k256},
    {"screen in a 24-bit terminal",
     {{"TERM", "screen"}, {"STY", "1234.pts-0"}, {"COLORTERM", "truecolor"}},
     ColourMode::k16},
    {"screen with 256 colours",
     {{"TERM", "screen-256color"}, {"STY", "1234.pts-0"}},
     ColourMode::k256},
    {"screen in VTE",
     {{"TERM", "screen"}, {"STY", "1234.pts-0"}, {"VTE_VERSION", "7003"}},
     ColourMode::k16},
};

// The lookup keeps a reference to the map and hands out pointers into its strings, so the map must
// outlive each use of it. Both tests meet this, since the map belongs to a table row that lasts
// through the loop; a temporary map kept beyond its statement would leave the lookup dangling.
Environment From(const std::map<std::string, std::string>& variables) {
  return [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    // As with getenv, an unset variable is nullptr and an empty one a pointer to "". The row with
    // an empty XTERM_VERSION therefore reaches the detection as a set variable, and it is the
    // detection that must treat it as none.
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(ColourDetectionTest, TheColoursOfEachKindOfTerminal) {
  for (const Case& c : kCases) {
    EXPECT_EQ(DetectColourMode(From(c.environment)), c.colour) << c.terminal;
  }
}

// Where the environment has no sure sign of 24-bit colour, the terminal is
// asked; not where asking could do harm or has no use.
TEST(ColourDetectionTest, TheTerminalIsAskedWhereNoSignSays24Bits) {
  using enum ColourQuery;
  // Like Case, but with the question to put to the terminal in place of the colours.
  struct QueryCase {
    const char* terminal;
    std::map<std::string, std::string> environment;
    ColourQuery query;
  };
  // kNone stands for two different outcomes: a sure sign of 24 bits is already there, as with
  // COLORTERM=truecolor or st, or the terminal is not to be asked, as with dumb or the Linux
  // console. TERM alone does not settle it: screen-256color is asked when TMUX is set, while
  // TERM=screen with STY is not. The XTERM_VERSION in the first tmux row is left over from
  // outside, so it must not pass for a sure sign and suppress the question.
  const QueryCase cases[] = {
      {"xterm over ssh", {{"TERM", "xterm"}}, kPenReadBack},
      {"xterm-256color over ssh", {{"TERM", "xterm-256color"}}, kPenReadBack},
      {"xterm as it starts", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}, kNone},
      {"COLORTERM=truecolor", {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}, kNone},
      {"st", {{"TERM", "st-256color"}}, kNone},
      {"urxvt",
       {{"TERM", "rxvt-unicode-256color"}, {"COLORTERM", "rxvt-xpm"}},
       kPenReadBackAndRxvtVersion},
      {"urxvt with 88 colours", {{"TERM", "rxvt-unicode"}}, kPenReadBackAndRxvtVersion},
      {"tmux answers for itself",
       {{"TERM", "tmux-256color"}, {"TMUX", "/t,1,0"}, {"XTERM_VERSION", "XTerm(379)"}},
       kPenReadBack},
      {"tmux as screen", {{"TERM", "screen-256color"}, {"TMUX", "/t,1,0"}}, kPenReadBack},
      {"tmux passing COLORTERM on",
       {{"TERM", "tmux-256color"}, {"TMUX", "/t,1,0"}, {"COLORTERM", "truecolor"}},
       kNone},
      {"screen hands the question on", {{"TERM", "screen"}, {"STY", "1234.pts-0"}}, kNone},
      {"screen in an xterm-256color", {{"TERM", "xterm-256color"}, {"STY", "1234.pts-0"}}, kNone},
      {"screen over ssh", {{"TERM", "screen.xterm-256color"}}, kNone},
      {"the Linux console", {{"TERM", "linux"}}, kNone},
      {"no TERM", {}, kNone},
      {"an empty TERM", {{"TERM", ""}}, kNone},
      {"dumb", {{"TERM", "dumb"}}, kNone},
  };
  for (const QueryCase& c : cases) {
    // The question is independent of the mode found from the environment: TERM=xterm-256color
    // alone gives k256 in the first table and is still asked here.
    EXPECT_EQ(DetectColourQuery(From(c.environment)), c.query) << c.terminal;
  }
}

}  // namespace
}  // namespace hairylark
