#pragma once
// The settings both programs read from the environment at start.

#include <functional>
#include <string>
#include <string_view>

namespace hairylark {

enum class ColourMode { kTrueColour, k256, k16, k8 };
// What the terminal is asked at start about 24-bit colour, where auto
// colours found no sure sign of it: nothing; a 24-bit pen set and read back
// (DECRQSS); that and, for rxvt-unicode, which reads no pen back, its
// version.
enum class ColourQuery { kNone, kPenReadBack, kPenReadBackAndRxvtVersion };
enum class BlinkMode { kTerminal, kEmulate, kOff };
enum class PaceMode { kPc, kOff };
enum class AudioMode { kAuto, kOff, kWav };
enum class DisplayMode { kTerminal, kWindow };
// How a window or a page fills its room with the picture: whole numbers
// where they fill it best and sharp bilinear elsewhere, or whole numbers
// only (console/pixels/include/hairylark/page_scale.h).
enum class ScaleMode { kSharp, kWhole };
// What the locale's character set lets a terminal show.
enum class Charset { kUtf8, kAscii };

struct Settings {
  ColourMode colour = ColourMode::k16;
  // A terminal that answers that it has 24-bit colour gets it.
  ColourQuery colour_query = ColourQuery::kNone;
  BlinkMode blink = BlinkMode::kEmulate;
  PaceMode pace = PaceMode::kPc;
  AudioMode audio = AudioMode::kAuto;
  std::string wav_path;  // for AudioMode::kWav
  DisplayMode display = DisplayMode::kTerminal;
  ScaleMode scale = ScaleMode::kSharp;
  bool no_colour = false;  // NO_COLOR is set and not empty
  Charset charset = Charset::kUtf8;
  bool dumb_terminal = false;  // TERM=dumb: a terminal that cannot place its cursor
};

// Looks a variable up; nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

// Reads the settings. Values are matched ignoring case; HAIRYLARK_COLOR
// is read where HAIRYLARK_COLOUR is not set. A bad value adds one line to
// `warnings` naming the variable, its accepted values and the value used
// instead, the default.
Settings ReadSettings(const Environment& environment, std::string& warnings);

}  // namespace hairylark
