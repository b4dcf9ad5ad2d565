#include "hairylark/settings.h"

#include "private/colour_detection.h"

#include <array>
#include <string_view>
#include <utility>

namespace hairylark {

namespace {

template <typename Value, std::size_t N>
struct Choice {
  const char* variable;
  std::array<std::pair<std::string_view, Value>, N> values;
};

// Looks the variable's value up among its choices; an unknown value warns
// and leaves `result` as it was.
template <typename Value, std::size_t N>
void Pick(const Environment& environment, const Choice<Value, N>& choice, Value& result,
          std::string& warnings) {
  const char* text = environment(choice.variable);
  if (text == nullptr) {
    return;
  }
  for (const auto& [name, value] : choice.values) {
    if (name == text) {
      result = value;
      return;
    }
  }
  std::string accepted;
  for (const auto& entry : choice.values) {
    accepted += (accepted.empty() ? "" : ", ") + std::string(entry.first);
  }
  warnings += std::string(choice.variable) + ": unknown value \"" + text + "\"; accepted values: " +
              accepted + "\n";
}

enum class ColourChoice { kAuto, kTrueColour, k256, k16, k8 };

// As the C library picks the locale: LC_ALL, else LC_CTYPE, else LANG (an
// empty value counts as unset), else the C locale, which is ASCII.
Charset DetectCharset(const Environment& environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = environment(name);
    if (value == nullptr || value[0] == '\0') {
      continue;
    }
    std::string lower(value);
    for (char& ch : lower) {
      ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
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
  Pick(environment,
       Choice<ColourChoice, 5>{"HAIRYLARK_COLOUR",
                               {{{"auto", ColourChoice::kAuto},
                                 {"truecolor", ColourChoice::kTrueColour},
                                 {"256", ColourChoice::k256},
                                 {"16", ColourChoice::k16},
                                 {"8", ColourChoice::k8}}}},
       colour, warnings);
  switch (colour) {
    case ColourChoice::kAuto:
      settings.colour = DetectColourMode(environment);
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

  Pick(environment,
       Choice<BlinkMode, 3>{"HAIRYLARK_BLINK",
                            {{{"terminal", BlinkMode::kTerminal},
                              {"emulate", BlinkMode::kEmulate},
                              {"off", BlinkMode::kOff}}}},
       settings.blink, warnings);
  Pick(environment,
       Choice<PaceMode, 2>{"HAIRYLARK_PACE", {{{"pc", PaceMode::kPc}, {"off", PaceMode::kOff}}}},
       settings.pace, warnings);
  Pick(environment,
       Choice<DisplayMode, 2>{"HAIRYLARK_DISPLAY",
                              {{{"terminal", DisplayMode::kTerminal},
                                {"window", DisplayMode::kWindow}}}},
       settings.display, warnings);

  if (const char* audio = environment("HAIRYLARK_AUDIO"); audio != nullptr) {
    const std::string_view value(audio);
    constexpr std::string_view kWavPrefix = "wav:";
    if (value == "auto") {
      settings.audio = AudioMode::kAuto;
    } else if (value == "off") {
      settings.audio = AudioMode::kOff;
    } else if (value.substr(0, kWavPrefix.size()) == kWavPrefix &&
               value.size() > kWavPrefix.size()) {
      settings.audio = AudioMode::kWav;
      settings.wav_path = std::string(value.substr(kWavPrefix.size()));
    } else {
      warnings += "HAIRYLARK_AUDIO: unknown value \"" + std::string(value) +
                  "\"; accepted values: auto, off, wav:PATH\n";
    }
  }

  const char* no_colour = environment("NO_COLOR");
  settings.no_colour = no_colour != nullptr && no_colour[0] != '\0';
  settings.charset = DetectCharset(environment);
  const char* term = environment("TERM");
  settings.dumb_terminal = term != nullptr && std::string_view(term) == "dumb";
  return settings;
}

}  // namespace hairylark
