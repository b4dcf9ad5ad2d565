// Settings from the environment: each variable's values, the colour
// detection and the one-line warning for a bad value.

#include "hairylark/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace hairylark {
namespace {

// Feeds ReadSettings a map in place of the process environment, so a test's outcome depends on the
// variables it lists and not on the TERM or LANG of the machine running it. The tests go through
// this one helper, then compare fields of the returned Settings and the text left in the caller's
// warnings string. Those that walk a table give each row a new warnings string, so one row's
// message cannot reach the next.
Settings Read(const std::map<std::string, std::string>& variables, std::string& warnings) {
  return ReadSettings(
      [&](const char* name) -> const char* {
        // The lookup keeps unset and empty apart: a missing name gives nullptr, while {"NO_COLOR",
        // ""} gives a pointer to an empty string. The pointer is into the caller's map, which
        // lives at least until ReadSettings returns, even when the map is a braced temporary.
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
      },
      warnings);
}

TEST(SettingsTest, DefaultsWithAnEmptyEnvironment) {
  std::string warnings;
  const Settings settings = Read({}, warnings);
  EXPECT_EQ(settings.colour, ColourMode::k16);
  EXPECT_EQ(settings.blink, BlinkMode::kEmulate);
  EXPECT_EQ(settings.pace, PaceMode::kPc);
  EXPECT_EQ(settings.audio, AudioMode::kAuto);
  EXPECT_EQ(settings.display, DisplayMode::kTerminal);
  EXPECT_FALSE(settings.no_colour);
  EXPECT_EQ(settings.charset, Charset::kAscii) << "the C locale";
  // A missing TERM does not count as a dumb terminal, and it leaves the colour above at 16.
  EXPECT_FALSE(settings.dumb_terminal);
  EXPECT_EQ(warnings, "");
}

TEST(SettingsTest, ColourComesFromTheSettingOrFromTheTerminal) {
  struct Case {
    std::map<std::string, std::string> variables;
    ColourMode colour;
  };
  // The rows fix an order of precedence. HAIRYLARK_COLOUR comes first, then the spelling
  // HAIRYLARK_COLOR: with 8 and 256 set in that order, the result is 8. Under auto, or with
  // neither set, COLORTERM decides if it holds truecolor or 24bit. Any other COLORTERM, such as
  // "yes", is passed over and TERM decides, so tmux-256color still gives 256 while plain screen
  // gives 16.
  const Case cases[] = {
      {{{"COLORTERM", "truecolor"}}, ColourMode::kTrueColour},
      {{{"COLORTERM", "24bit"}, {"TERM", "xterm"}}, ColourMode::kTrueColour},
      {{{"TERM", "xterm-256color"}}, ColourMode::k256},
      {{{"TERM", "tmux-256color"}, {"COLORTERM", "yes"}}, ColourMode::k256},
      {{{"TERM", "linux"}}, ColourMode::k16},
      {{{"HAIRYLARK_COLOUR", "16"}, {"COLORTERM", "truecolor"}}, ColourMode::k16},
      {{{"HAIRYLARK_COLOUR", "256"}}, ColourMode::k256},
      {{{"HAIRYLARK_COLOUR", "truecolor"}, {"TERM", "dumb"}}, ColourMode::kTrueColour},
      {{{"HAIRYLARK_COLOUR", "auto"}, {"TERM", "screen-256color"}}, ColourMode::k256},
      {{{"HAIRYLARK_COLOUR", "8"}, {"TERM", "xterm-256color"}}, ColourMode::k8},
      {{{"TERM", "screen"}}, ColourMode::k16},
      {{{"HAIRYLARK_COLOR", "256"}}, ColourMode::k256},
      {{{"HAIRYLARK_COLOR", "TrueColor"}, {"TERM", "linux"}}, ColourMode::kTrueColour},
      {{{"HAIRYLARK_COLOUR", "8"}, {"HAIRYLARK_COLOR", "256"}}, ColourMode::k8},
      {{{"HAIRYLARK_COLOUR", "TRUECOLOR"}}, ColourMode::kTrueColour},
      {{{"HAIRYLARK_COLOUR", "Auto"}, {"TERM", "xterm-256color"}}, ColourMode::k256},
  };
  for (const Case& c : cases) {
    std::string warnings;
    EXPECT_EQ(Read(c.variables, warnings).colour, c.colour);
    // An unrecognised COLORTERM must stay silent too, as it is not one of the program's own
    // variables.
    EXPECT_EQ(warnings, "");
  }
}

// The setting overrides whatever the terminal would answer: it is asked
// only under auto, and only where there are colours to show.
TEST(SettingsTest, TheTerminalIsAskedAboutColourOnlyUnderAuto) {
  struct Case {
    std::map<std::string, std::string> variables;
    ColourQuery query;
  };
  // No setting at all behaves like an explicit auto. The NO_COLOR row leaves the colour setting at
  // auto, so it shows that NO_COLOR alone is enough to stop the query.
  const Case cases[] = {
      {{{"TERM", "xterm-256color"}}, ColourQuery::kPenReadBack},
      {{{"HAIRYLARK_COLOUR", "auto"}, {"TERM", "xterm"}}, ColourQuery::kPenReadBack},
      {{{"HAIRYLARK_COLOUR", "256"}, {"TERM", "xterm"}}, ColourQuery::kNone},
      {{{"HAIRYLARK_COLOUR", "16"}, {"TERM", "rxvt-unicode"}}, ColourQuery::kNone},
      {{{"HAIRYLARK_COLOR", "8"}, {"TERM", "xterm"}}, ColourQuery::kNone},
      {{{"HAIRYLARK_COLOUR", "truecolor"}, {"TERM", "xterm"}}, ColourQuery::kNone},
      {{{"NO_COLOR", "1"}, {"TERM", "xterm"}}, ColourQuery::kNone},
  };
  for (const Case& c : cases) {
    std::string warnings;
    // The map is sorted by name, so the label on a failure shows the setting or NO_COLOR ahead of
    // TERM.
    EXPECT_EQ(Read(c.variables, warnings).colour_query, c.query)
        << c.variables.begin()->first << "=" << c.variables.begin()->second;
  }
}

TEST(SettingsTest, EachVariableTakesItsValues) {
  std::string warnings;
  // The space in the wav path checks that everything after "wav:" is kept as one path.
  const Settings settings = Read({{"HAIRYLARK_BLINK", "terminal"},
                                  {"HAIRYLARK_PACE", "off"},
                                  {"HAIRYLARK_AUDIO", "wav:/tmp/out dir/tune.wav"},
                                  {"HAIRYLARK_DISPLAY", "window"},
                                  {"HAIRYLARK_SCALE", "whole"},
                                  {"NO_COLOR", "1"}},
                                 warnings);
  EXPECT_EQ(settings.blink, BlinkMode::kTerminal);
  EXPECT_EQ(settings.pace, PaceMode::kOff);
  EXPECT_EQ(settings.audio, AudioMode::kWav);
  EXPECT_EQ(settings.wav_path, "/tmp/out dir/tune.wav");
  EXPECT_EQ(settings.display, DisplayMode::kWindow);
  EXPECT_EQ(settings.scale, ScaleMode::kWhole);
  EXPECT_TRUE(settings.no_colour);
  EXPECT_EQ(warnings, "");

  EXPECT_EQ(Read({{"HAIRYLARK_BLINK", "off"}}, warnings).blink, BlinkMode::kOff);
  EXPECT_EQ(Read({{"HAIRYLARK_AUDIO", "off"}}, warnings).audio, AudioMode::kOff);
  EXPECT_FALSE(Read({{"NO_COLOR", ""}}, warnings).no_colour) << "an empty NO_COLOR is unset";
  EXPECT_EQ(warnings, "") << "none of these three warns";
}

TEST(SettingsTest, ValuesAreMatchedIgnoringCase) {
  std::string warnings;
  EXPECT_EQ(Read({{"HAIRYLARK_BLINK", "Terminal"}}, warnings).blink, BlinkMode::kTerminal);
  EXPECT_EQ(Read({{"HAIRYLARK_PACE", "OFF"}}, warnings).pace, PaceMode::kOff);
  EXPECT_EQ(Read({{"HAIRYLARK_AUDIO", "Off"}}, warnings).audio, AudioMode::kOff);
  EXPECT_EQ(Read({{"HAIRYLARK_DISPLAY", "WINDOW"}}, warnings).display, DisplayMode::kWindow);
  EXPECT_EQ(Read({{"HAIRYLARK_SCALE", "Whole"}}, warnings).scale, ScaleMode::kWhole);
  EXPECT_EQ(Read({{"HAIRYLARK_SCALE", "sharp"}}, warnings).scale, ScaleMode::kSharp);
  // Only the prefix is matched without regard to case. Lowercasing the whole value would turn
  // Tune.wav into tune.wav, a different file where names are case sensitive.
  const Settings wav = Read({{"HAIRYLARK_AUDIO", "WAV:/tmp/Tune.wav"}}, warnings);
  EXPECT_EQ(wav.audio, AudioMode::kWav);
  EXPECT_EQ(wav.wav_path, "/tmp/Tune.wav") << "the path as it was written";
  EXPECT_EQ(warnings, "");
}

TEST(SettingsTest, TheLocaleSaysWhetherTheTerminalShowsUtf8AndTermWhetherItIsDumb) {
  struct Case {
    std::map<std::string, std::string> variables;
    Charset charset;
  };
  // LC_ALL outranks LC_CTYPE, which outranks LANG, and an empty variable is passed over as if
  // unset. So LANG=C.UTF-8 with LC_ALL=C is ASCII, while empty LC_ALL and LC_CTYPE let
  // LANG=en_US.UTF-8 through. The codeset counts with or without its hyphen and in either case.
  const Case cases[] = {
      {{{"LANG", "C.UTF-8"}}, Charset::kUtf8},
      {{{"LANG", "en_GB.utf8"}}, Charset::kUtf8},
      {{{"LANG", "de_DE.ISO-8859-1"}}, Charset::kAscii},
      {{{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}}, Charset::kAscii},
      {{{"LANG", "C"}, {"LC_CTYPE", "fr_FR.UTF-8"}}, Charset::kUtf8},
      {{{"LC_CTYPE", "POSIX"}, {"LC_ALL", "en_US.UTF-8"}}, Charset::kUtf8},
      {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "en_US.UTF-8"}}, Charset::kUtf8},
      {{{"LANG", ""}}, Charset::kAscii},
  };
  for (const Case& c : cases) {
    std::string warnings;
    EXPECT_EQ(Read(c.variables, warnings).charset, c.charset)
        << c.variables.begin()->first << "=" << c.variables.begin()->second;
  }
  std::string warnings;
  EXPECT_TRUE(Read({{"TERM", "dumb"}}, warnings).dumb_terminal);
  // The name has to match as a whole: one that merely starts with "dumb" is an ordinary terminal.
  EXPECT_FALSE(Read({{"TERM", "dumb-emacs-ansi"}}, warnings).dumb_terminal);
  EXPECT_FALSE(Read({{"TERM", ""}}, warnings).dumb_terminal) << "unset: an ANSI terminal";
}

TEST(SettingsTest, ABadValueWarnsOnceAndKeepsTheDefault) {
  struct Case {
    std::string variable;
    std::string value;
    std::string warning;
  };
  // The full text is compared, so changing a variable's accepted values or default means changing
  // its row here. The message names the variable as the user spelled it, HAIRYLARK_COLOR included,
  // and quotes the value unchanged. "wav:" is refused because no path follows the prefix.
  const Case cases[] = {
      {"HAIRYLARK_COLOUR", "88",
       "HAIRYLARK_COLOUR: unknown value \"88\"; accepted values: auto, truecolor, 256, 16, 8; "
       "using auto\n"},
      {"HAIRYLARK_COLOR", "true color",
       "HAIRYLARK_COLOR: unknown value \"true color\"; accepted values: auto, truecolor, 256, 16, "
       "8; using auto\n"},
      {"HAIRYLARK_BLINK", "yes",
       "HAIRYLARK_BLINK: unknown value \"yes\"; accepted values: terminal, emulate, off; using "
       "emulate\n"},
      {"HAIRYLARK_PACE", "fast",
       "HAIRYLARK_PACE: unknown value \"fast\"; accepted values: pc, off; using pc\n"},
      {"HAIRYLARK_AUDIO", "wav:",
       "HAIRYLARK_AUDIO: unknown value \"wav:\"; accepted values: auto, off, wav:PATH; using "
       "auto\n"},
      {"HAIRYLARK_DISPLAY", "tty",
       "HAIRYLARK_DISPLAY: unknown value \"tty\"; accepted values: terminal, window; using "
       "terminal\n"},
      {"HAIRYLARK_SCALE", "smooth",
       "HAIRYLARK_SCALE: unknown value \"smooth\"; accepted values: sharp, whole; using sharp\n"},
  };
  for (const Case& c : cases) {
    std::string warnings;
    const Settings settings = Read({{c.variable, c.value}}, warnings);
    // Exact equality also catches a warning given twice. It is checked before the next Read, which
    // is handed the same string.
    EXPECT_EQ(warnings, c.warning);
    // The defaults come from an empty environment rather than from constants, and the fields are
    // compared whichever variable was bad, so a bad value must not disturb the other settings
    // either. Colour can be compared as well: with no TERM, falling back to auto gives the same 16
    // colours.
    const Settings defaults = Read({}, warnings);
    EXPECT_EQ(settings.blink, defaults.blink);
    EXPECT_EQ(settings.pace, defaults.pace);
    EXPECT_EQ(settings.audio, defaults.audio);
    EXPECT_EQ(settings.display, defaults.display);
    EXPECT_EQ(settings.scale, defaults.scale);
    EXPECT_EQ(settings.colour, defaults.colour);
  }
}

}  // namespace
}  // namespace hairylark
