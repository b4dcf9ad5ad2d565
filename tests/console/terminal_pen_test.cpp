// The pen: how a page cell looks under the colour mode's rules, and the
// SGR that sets a pen in each colour mode.

#include "console/terminal/private/terminal_pen.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

namespace hairylark {
namespace {

PenStyle Style(ColourMode colour, bool no_colour = false) {
  Settings settings;
  settings.colour = colour;
  settings.no_colour = no_colour;
  return PenStyle(settings);
}

Pen Colours(int foreground, int background) {
  return Pen{static_cast<std::int8_t>(foreground), static_cast<std::int8_t>(background)};
}

// Foregrounds 0-15 and backgrounds 0-7 as each mode sends them, from the
// terminal's own colours. In 24 bits black and white are entries 16
// (0, 0, 0) and 231 (255, 255, 255) of the 256 colours' fixed cube, which
// say them in fewer bytes.
TEST(TerminalPenTest, ColoursInEachMode) {
  const char* truecolour[16] = {
      "38;5;16",        "38;2;0;0;170",    "38;2;0;170;0",    "38;2;0;170;170",
      "38;2;170;0;0",   "38;2;170;0;170",  "38;2;170;85;0",   "38;2;170;170;170",
      "38;2;85;85;85",  "38;2;85;85;255",  "38;2;85;255;85",  "38;2;85;255;255",
      "38;2;255;85;85", "38;2;255;85;255", "38;2;255;255;85", "38;5;231"};
  const char* palette256[16] = {
      "38;5;16",  "38;5;19", "38;5;34", "38;5;37", "38;5;124", "38;5;127", "38;5;130", "38;5;248",
      "38;5;240", "38;5;63", "38;5;83", "38;5;87", "38;5;203", "38;5;207", "38;5;227", "38;5;231"};
  const char* ansi16[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                            "90", "94", "92", "96", "91", "95", "93", "97"};
  const char* background16[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

  struct Mode {
    ColourMode mode;
    const char** foregrounds;
  };
  for (const Mode& mode : {Mode{ColourMode::kTrueColour, truecolour},
                           Mode{ColourMode::k256, palette256}, Mode{ColourMode::k16, ansi16}}) {
    const PenStyle style = Style(mode.mode);
    for (int colour = 0; colour < 16; ++colour) {
      EXPECT_EQ(style.SgrTo(Pen{}, Colours(colour, -1)),
                std::string("\x1b[") + mode.foregrounds[colour] + "m")
          << "foreground " << colour << " in mode " << static_cast<int>(mode.mode);
    }
    for (int colour = 0; colour < 8; ++colour) {
      std::string expected = mode.foregrounds[colour];
      if (mode.mode == ColourMode::k16) {
        expected = background16[colour];
      } else {
        expected.replace(0, 2, "48");
      }
      EXPECT_EQ(style.SgrTo(Pen{}, Colours(-1, colour)), "\x1b[" + expected + "m")
          << "background " << colour << " in mode " << static_cast<int>(mode.mode);
    }
  }
}

TEST(TerminalPenTest, EightColoursDrawTheBrightOnesInBold) {
  const char* ansi8[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
  const PenStyle style = Style(ColourMode::k8);
  const std::regex bright("\x1b\\[([0-9;]*;)?(9[0-7]|10[0-7])(;[0-9;]*)?m");
  for (int colour = 0; colour < 16; ++colour) {
    // Blue behind each foreground.
    const Look look = style.LookOf(ScreenCell{'X', static_cast<std::uint8_t>(colour | 0x10)}, true);
    EXPECT_EQ(look.pen.bold, colour >= 8) << "foreground " << colour;
    const std::string sgr = style.SgrTo(Pen{}, look.pen);
    EXPECT_EQ(sgr, std::string("\x1b[") + (colour >= 8 ? "1;" : "") + ansi8[colour % 8] + ";44m")
        << "foreground " << colour;
    EXPECT_FALSE(std::regex_search(sgr, bright)) << "no bright colour codes: " << colour;
  }
}

TEST(TerminalPenTest, WithoutColoursThePictureKeepsItsLightAndDark) {
  struct Case {
    std::uint8_t code;
    std::uint8_t attribute;
    char32_t glyph;
    bool bold;
    bool reverse;
  };
  const Case cases[] = {
      {'A', 0x07, U'A', false, false},   // light grey on black
      {'A', 0x0F, U'A', true, false},    // white: bright as bold
      {'A', 0x08, U'A', true, false},    // dark grey is a bright colour too
      {'o', 0x70, U'o', false, true},    // black on light grey
      {0xDB, 0x92, U'█', false, false},  // green on blue: the lighter in front
      {0xDB, 0xA1, U'█', false, true},   // blue on green
      {'A', 0x00, U' ', false, false},   // black on black shows nothing
      {'A', 0x44, U' ', false, false},   // nor red on red
  };
  const PenStyle style = Style(ColourMode::kTrueColour, /*no_colour=*/true);
  for (const Case& c : cases) {
    const Look look = style.LookOf(ScreenCell{c.code, c.attribute}, true);
    EXPECT_EQ(look.glyph, c.glyph) << int{c.attribute};
    if (c.glyph != U' ') {
      EXPECT_EQ(look.pen.bold, c.bold) << int{c.attribute};
    }
    EXPECT_EQ(look.pen.reverse, c.reverse) << int{c.attribute};
    const std::string sgr = style.SgrTo(std::nullopt, look.pen);
    EXPECT_EQ(sgr.find("38;"), std::string::npos) << sgr;
    EXPECT_EQ(sgr.find("48;"), std::string::npos) << sgr;
  }
  EXPECT_EQ(style.MarginLook(4).pen, Pen{}) << "the margin in the terminal's own colours";
  EXPECT_EQ(Style(ColourMode::k16).MarginLook(4).pen, Colours(-1, 4));
  EXPECT_EQ(Style(ColourMode::k16).MarginLook(std::nullopt).pen, Pen{});
}

// What changes the pen in use: only what differs, from a reset where the
// pen in use is not known; nothing where the pen shows already; and the
// colours swapped in reverse video where that is shorter and allowed.
TEST(TerminalPenTest, APenChangeSendsTheShortestSgrThatMakesItShow) {
  const Pen green_on_blue = Colours(2, 1);
  const Pen blue_on_green = Colours(1, 2);
  Pen green_on_blue_reversed = green_on_blue;
  green_on_blue_reversed.reverse = true;
  Pen bright_on_blue = Colours(10, 1);
  bright_on_blue.bold = true;
  Pen blinking = green_on_blue;
  blinking.blink = true;
  struct Case {
    const char* name = nullptr;
    ColourMode mode = ColourMode::kTrueColour;
    std::optional<Pen> in_use;
    Pen pen;
    bool may_swap = false;
    std::optional<std::string> sgr;  // none: nothing is sent
    Pen left_in_use;
    PenStyle::Background background = PenStyle::Background::kKnown;
  };
  Pen green_on_blue_16 = Colours(2, 1);
  green_on_blue_16.reverse = true;
  const Case cases[] = {
      {"unknown: from a reset", ColourMode::k16, std::nullopt, Colours(7, 0), true, "\x1b[0;37;40m",
       Colours(7, 0)},
      {"the pen in use", ColourMode::k16, Colours(7, 0), Colours(7, 0), true, std::nullopt,
       Colours(7, 0)},
      {"only the foreground differs", ColourMode::kTrueColour, green_on_blue, Colours(14, 1), true,
       "\x1b[38;2;255;255;85m", Colours(14, 1)},
      {"swapped colours by reverse video", ColourMode::kTrueColour, green_on_blue, blue_on_green,
       true, "\x1b[7m", green_on_blue_reversed},
      {"not where swapping is not allowed", ColourMode::kTrueColour, green_on_blue, blue_on_green,
       false, "\x1b[38;2;0;0;170;48;2;0;170;0m", blue_on_green},
      {"a reversed pen that shows as wanted", ColourMode::kTrueColour, green_on_blue_reversed,
       blue_on_green, true, std::nullopt, green_on_blue_reversed},
      {"but not where it must be that pen", ColourMode::kTrueColour, green_on_blue_reversed,
       blue_on_green, false, "\x1b[27;38;2;0;0;170;48;2;0;170;0m", blue_on_green},
      {"reverse video back off", ColourMode::k16, green_on_blue_reversed, green_on_blue, false,
       "\x1b[27m", green_on_blue},
      {"bold is never swapped", ColourMode::k8, Colours(1, 2), bright_on_blue, true,
       "\x1b[1;32;44m", bright_on_blue},
      {"nor the terminal's blink", ColourMode::k16, Colours(1, 2), blinking, true, "\x1b[5;32;44m",
       blinking},
      {"to the terminal's own colours", ColourMode::k16, Colours(7, 0), Pen{}, true, "\x1b[39;49m",
       Pen{}},
      // After DECRC has brought back another background, xterm's next
      // change of reverse video would bring back the one from before.
      {"background in doubt: reverse video says it", ColourMode::k16, Colours(2, 1),
       green_on_blue_16, false, "\x1b[7;44m", green_on_blue_16, PenStyle::Background::kInDoubt},
      {"background in doubt: and when it goes off", ColourMode::k16, green_on_blue_16,
       Colours(2, 1), false, "\x1b[27;44m", Colours(2, 1), PenStyle::Background::kInDoubt},
      {"background in doubt: a foreground alone", ColourMode::k16, Colours(2, 1), Colours(3, 1),
       false, "\x1b[36m", Colours(3, 1), PenStyle::Background::kInDoubt},
  };
  for (const Case& c : cases) {
    const std::optional<PenChange> change =
        Style(c.mode).ChangeTo(c.in_use, c.pen, c.may_swap, c.background);
    ASSERT_EQ(change.has_value(), c.sgr.has_value()) << c.name;
    if (change) {
      EXPECT_EQ(change->sgr, *c.sgr) << c.name;
      EXPECT_EQ(change->pen, c.left_in_use) << c.name;
      EXPECT_TRUE(ShowSame(change->pen, c.pen)) << c.name;
    }
  }
}

}  // namespace
}  // namespace hairylark
