/*
 * Builds the program's settings from environment variables. ReadSettings passes the variables that
 * have a fixed list of values to Pick, which leaves a setting as it was when the variable is unset
 * or its value unknown. An unknown value does not stop the reading but adds a line to warnings.
 * The automatic colour mode and the charset are worked out from the terminal's and the locale's
 * own variables.
 */
#include "hairylark/settings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "private/colour_detection.h"

namespace hairylark {

namespace {

template <typename Value, std::size_t N>
using Choices = std::array<std::pair<std::string_view, Value>, N>;

// Changes A to Z only and ignores the locale; other bytes, such as those of UTF-8 characters, stay
// as they are.
char LowerAscii(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Sizes are compared first because std::equal with three iterators reads b as far as a goes.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// Adds one line, such as: HAIRYLARK_AUDIO: unknown value "mp3"; accepted values: auto, off,
// wav:PATH; using auto
void WarnUnknown(std::string_view variable, std::string_view value, std::string_view accepted,
                 std::string_view used, std::string& warnings) {
  warnings += std::string(variable) + ": unknown value \"" + std::string(value) +
              "\"; accepted values: " + std::string(accepted) + "; using " + std::string(used) +
              "\n";
}

// The first of a variable's spellings that is set, nullptr when none is.
const char* SetSpelling(const Environment& environment,
                        std::initializer_list<const char*> spellings) {
  for (const char* spelling : spellings) {
    // An empty value counts as set: an empty HAIRYLARK_COLOUR hides HAIRYLARK_COLOR and then draws
    // a warning from Pick.
    if (environment(spelling) != nullptr) {
      return spelling;
    }
  }
  return nullptr;
}

// Looks the variable's value up among its choices, ignoring case; an
// unknown value warns, naming the value `result` keeps.
template <typename Value, std::size_t N>
void Pick(const Environment& environment, const char* variable, const Choices<Value, N>& choices,
          Value& result, std::string& warnings) {
  // The name is null when SetSpelling found none; the setting then stays as it is.
  const char* text = variable == nullptr ? nullptr : environment(variable);
  if (text == nullptr) {
    return;
  }
  for (const auto& [name, value] : choices) {
    if (EqualIgnoringCase(name, text)) {
      result = value;
      return;
    }
  }
  std::string accepted;
  std::string_view used;
  for (const auto& [name, value] : choices) {
    accepted += (accepted.empty() ? "" : ", ") + std::string(name);
    // The name in use is found from result's value, so result has to start at one of the choices
    // for the warning to name it.
    if (value == result) {
      used = name;
    }
  }
  WarnUnknown(variable, text, accepted, used, warnings);
}

// Has auto, which is a request to look and not a ColourMode; ReadSettings turns it into one.
enum class ColourChoice { kAuto, kTrueColour, k256, k16, k8 };

// As the C library picks the locale: LC_ALL, else LC_CTYPE, else LANG (an
// empty value counts as unset), else the C locale, which is ASCII.
Charset DetectCharset(const Environment& environment) {
  // The first variable with a value decides alone: LC_ALL=C gives ASCII even when LANG is
  // en_US.UTF-8.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = environment(name);
    if (value == nullptr || value[0] == '\0') {
      continue;
    }
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    const bool utf8 =
        lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    return utf8 ? Charset::kUtf8 : Charset::kAscii;
  }
  return Charset::kAscii;
}

}  // namespace

Settings ReadSettings(const Environment& environment, std::string& warnings) {
  Settings settings;

  ColourChoice colour = ColourChoice::kAuto;
  Pick(environment, SetSpelling(environment, {"HAIRYLARK_COLOUR", "HAIRYLARK_COLOR"}),
       Choices<ColourChoice, 5>{{{"auto", ColourChoice::kAuto},
                                 {"truecolor", ColourChoice::kTrueColour},
                                 {"256", ColourChoice::k256},
                                 {"16", ColourChoice::k16},
                                 {"8", ColourChoice::k8}}},
       colour, warnings);
  switch (colour) {
    // Only auto looks at the terminal's variables and sets a query; a named mode leaves
    // colour_query at its default.
    case ColourChoice::kAuto:
      settings.colour = DetectColourMode(environment);
      settings.colour_query = DetectColourQuery(environment);
      break;
    case ColourChoice::kTrueColour:
      settings.colour = ColourMode::kTrueColour;
      break;
    case ColourChoice::k256:
      settings.colour = ColourMode::k256;
      break;
    case ColourChoice::k16:
      settings.colour = ColourMode::k16;
      break;
    case ColourChoice::k8:
      settings.colour = ColourMode::k8;
      break;
  }

  Pick(environment, "HAIRYLARK_BLINK",
       Choices<BlinkMode, 3>{{{"terminal", BlinkMode::kTerminal},
                              {"emulate", BlinkMode::kEmulate},
                              {"off", BlinkMode::kOff}}},
       settings.blink, warnings);
  Pick(environment, "HAIRYLARK_PACE",
       Choices<PaceMode, 2>{{{"pc", PaceMode::kPc}, {"off", PaceMode::kOff}}}, settings.pace,
       warnings);
  // clang-format off
  Pick(environment, "HAIRYLARK_DISPLAY",
       Choices<DisplayMode, 2>{{{"terminal", DisplayMode::kTerminal},
                                {"window", DisplayMode::kWindow}}},
       settings.display, warnings);
  Pick(environment, "HAIRYLARK_SCALE",
       Choices<ScaleMode, 2>{{{"sharp", ScaleMode::kSharp},
                              {"whole", ScaleMode::kWhole}}},
       settings.scale, warnings);
  // clang-format on

  if (const char* audio = environment("HAIRYLARK_AUDIO"); audio != nullptr) {
    const std::string_view value(audio);
    constexpr std::string_view kWavPrefix = "wav:";
    if (EqualIgnoringCase(value, "auto")) {
      settings.audio = AudioMode::kAuto;
    } else if (EqualIgnoringCase(value, "off")) {
      settings.audio = AudioMode::kOff;
    } else if (EqualIgnoringCase(value.substr(0, kWavPrefix.size()), kWavPrefix) &&
               value.size() > kWavPrefix.size()) {
      // A bare "wav:" has no path and falls to the warning. The prefix ignores case but the path
      // keeps it: WAV:Out.wav gives Out.wav.
      settings.audio = AudioMode::kWav;
      settings.wav_path = std::string(value.substr(kWavPrefix.size()));
    } else {
      // settings.audio keeps its default here, so the name in this text has to match that default.
      WarnUnknown("HAIRYLARK_AUDIO", value, "auto, off, wav:PATH", "auto", warnings);
    }
  }

  const char* no_colour = environment("NO_COLOR");
  // An empty NO_COLOR counts as unset.
  settings.no_colour = no_colour != nullptr && no_colour[0] != '\0';
  // Comes after the colour choice, since auto may have set a query that this has to cancel.
  if (settings.no_colour) {
    settings.colour_query = ColourQuery::kNone;  // no colours to ask about
  }
  settings.charset = DetectCharset(environment);
  const char* term = environment("TERM");
  settings.dumb_terminal = term != nullptr && std::string_view(term) == "dumb";
  return settings;
}

}  // namespace hairylark
