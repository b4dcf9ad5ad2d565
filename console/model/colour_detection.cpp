/*
 * Judges a terminal's colours from environment variables alone. DetectColourMode walks the table
 * of signs from the top, and the first one that counts here and fits its variable decides; without
 * one the answer is 16 colours. DetectColourQuery starts from that answer and picks a query only
 * where true colour is not already established and the terminal is none of those it rules out.
 */
#include "private/colour_detection.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace hairylark {

namespace {

// kSet accepts whatever value is there, as DetectColourMode has already turned away missing and
// empty ones.
enum class Match { kSet, kIs, kAtLeast, kContains, kStartsWith };
// Where a sign counts: anywhere, outside tmux and screen, or where tmux
// alone stands between the program and the terminal.
enum class Where { kAnywhere, kOutsideMultiplexers, kNotInScreen };

struct Sign {
  // The order of the rows matters: true colour stands above 256, so COLORTERM=truecolor wins over
  // TERM=xterm-256color.
  Where where;
  const char* variable;
  Match match;
  std::string_view value;
  ColourMode mode;
};

using enum ColourMode;
using enum Match;
using enum Where;

// clang-format off
constexpr std::array kSigns = {
    //   where                 variable           match        value             mode
    Sign{kNotInScreen,         "COLORTERM",       kIs,         "truecolor",      kTrueColour},
    Sign{kNotInScreen,         "COLORTERM",       kIs,         "24bit",          kTrueColour},
    Sign{kOutsideMultiplexers, "XTERM_VERSION",   kSet,        "",               kTrueColour},
    Sign{kOutsideMultiplexers, "VTE_VERSION",     kAtLeast,    "3600",           kTrueColour},
    Sign{kOutsideMultiplexers, "KONSOLE_VERSION", kSet,        "",               kTrueColour},
    Sign{kOutsideMultiplexers, "KITTY_WINDOW_ID", kSet,        "",               kTrueColour},
    Sign{kOutsideMultiplexers, "WT_SESSION",      kSet,        "",               kTrueColour},
    Sign{kOutsideMultiplexers, "TERM_PROGRAM",    kIs,         "iTerm.app",      kTrueColour},
    Sign{kOutsideMultiplexers, "TERM_PROGRAM",    kIs,         "WezTerm",        kTrueColour},
    Sign{kOutsideMultiplexers, "TERM_PROGRAM",    kIs,         "vscode",         kTrueColour},
    Sign{kAnywhere,            "TERM",            kIs,         "xterm-kitty",    kTrueColour},
    Sign{kAnywhere,            "TERM",            kIs,         "alacritty",      kTrueColour},
    Sign{kAnywhere,            "TERM",            kIs,         "foot",           kTrueColour},
    Sign{kAnywhere,            "TERM",            kIs,         "foot-extra",     kTrueColour},
    Sign{kAnywhere,            "TERM",            kIs,         "wezterm",        kTrueColour},
    Sign{kAnywhere,            "TERM",            kStartsWith, "st-",            kTrueColour},
    Sign{kOutsideMultiplexers, "TERM_PROGRAM",    kIs,         "Apple_Terminal", k256},
    Sign{kAnywhere,            "TERM",            kContains,   "256color",       k256},
};
// clang-format on

constexpr ColourMode kOtherwise = k16;

std::optional<long> Number(std::string_view text) {
  long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be a number that fits a long: "3600x", an empty text and an overflow all
  // give nothing.
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

bool Fits(const Sign& sign, std::string_view value) {
  switch (sign.match) {
    case kSet:
      return true;
    case kIs:
      return value == sign.value;
    case kAtLeast: {
      const std::optional<long> number = Number(value);
      // A VTE_VERSION of 6003 fits 3600, while 3599 or a word does not. The table's own value is
      // read unchecked, so a kAtLeast row must hold a plain number.
      return number && *number >= *Number(sign.value);
    }
    case kContains:
      return value.find(sign.value) != std::string_view::npos;
    case kStartsWith:
      // substr stops at the end of a shorter value, which then simply differs.
      return value.substr(0, sign.value.size()) == sign.value;
  }
  return false;
}

bool IsSet(const Environment& environment, const char* name) {
  const char* value = environment(name);
  // A variable set to nothing counts as not set.
  return value != nullptr && value[0] != '\0';
}

bool StartsWith(const char* value, std::string_view start) {
  return value != nullptr && std::string_view(value).substr(0, start.size()) == start;
}

}  // namespace

ColourMode DetectColourMode(const Environment& environment) {
  const bool in_tmux = IsSet(environment, "TMUX");
  const bool in_screen = IsSet(environment, "STY");
  for (const Sign& sign : kSigns) {
    // Within tmux, TERM_PROGRAM=iTerm.app is passed over and TERM=screen-256color gives k256;
    // COLORTERM would still count there, but not within screen.
    const bool counts = sign.where == kAnywhere ||
                        (sign.where == kOutsideMultiplexers && !in_tmux && !in_screen) ||
                        (sign.where == kNotInScreen && !in_screen);
    const char* value = environment(sign.variable);
    if (counts && value != nullptr && value[0] != '\0' && Fits(sign, value)) {
      return sign.mode;
    }
  }
  return kOtherwise;
}

ColourQuery DetectColourQuery(const Environment& environment) {
  const char* term = environment("TERM");
  // TERM may begin with "screen" under tmux as well, so that name means screen only when TMUX is
  // not set.
  const bool in_screen =
      IsSet(environment, "STY") || (StartsWith(term, "screen") && !IsSet(environment, "TMUX"));
  // The test that TERM is set must come before the comparisons, since a string_view cannot be made
  // from a null pointer.
  if (DetectColourMode(environment) == kTrueColour || in_screen || !IsSet(environment, "TERM") ||
      std::string_view(term) == "linux" || std::string_view(term) == "dumb") {
    return ColourQuery::kNone;
  }
  // The prefix takes in variants such as rxvt-unicode.
  return StartsWith(term, "rxvt") ? ColourQuery::kPenReadBackAndRxvtVersion
                                  : ColourQuery::kPenReadBack;
}

}  // namespace hairylark
