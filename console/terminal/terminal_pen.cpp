/*
 * Turns PC character cells into looks, a glyph with a pen, and changes of pen into SGR sequences
 * for the terminal's colour mode. LookOf applies the settings for blinking, colour and character
 * set; ChangeTo then compares the wanted pen with the one in use, and SgrTo writes just the
 * parameters that differ. Colours stay PC numbers until AppendColour translates them, and a
 * negative number means the terminal's default. The nearest entries of the 256-colour palette are
 * worked out at compile time.
 */
#include "private/terminal_pen.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "hairylark/cp437.h"
#include "hairylark/palette.h"

namespace hairylark {

namespace {

constexpr int kLastColour = 15;

// ANSI numbers its eight colours red before blue: the ANSI colour of the
// same name as PC colours 0-7 (and, bright, 8-15).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The 256-colour palette past its first sixteen entries (which terminals
// let users change): a 6 x 6 x 6 cube and 24 greys.
constexpr Rgb Palette256(int index) {
  constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
  // Takes 16 to 255 only. Index 130 is cube entry 114, with levels 3, 1 and 0, so 175, 95, 0; the
  // greys run from 8 at 232 to 238 at 255.
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  const int cube = index - 16;
  return Rgb{kCubeLevels[cube / 36], kCubeLevels[(cube / 6) % 6], kCubeLevels[cube % 6]};
}

constexpr int Nearest256(Rgb colour) {
  int best = 16;
  // Above the largest possible distance, 3 * 255 * 255, so the first entry is always taken. The
  // strict comparison below keeps the lower index on a tie.
  int best_distance = 3 * 256 * 256;
  for (int index = 16; index < 256; ++index) {
    const Rgb entry = Palette256(index);
    const int red = entry.red - colour.red;
    const int green = entry.green - colour.green;
    const int blue = entry.blue - colour.blue;
    const int distance = red * red + green * green + blue * blue;
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

constexpr std::array<int, 16> BuildNearest256() {
  std::array<int, 16> nearest{};
  for (std::size_t colour = 0; colour < nearest.size(); ++colour) {
    nearest[colour] = Nearest256(kPcPalette[colour]);
  }
  return nearest;
}

constexpr std::array<int, 16> kNearest256 = BuildNearest256();

constexpr std::array<bool, 16> BuildExactIn256() {
  std::array<bool, 16> exact{};
  for (std::size_t colour = 0; colour < exact.size(); ++colour) {
    const Rgb entry = Palette256(kNearest256[colour]);
    const Rgb pc = kPcPalette[colour];
    exact[colour] = entry.red == pc.red && entry.green == pc.green && entry.blue == pc.blue;
  }
  return exact;
}

// The PC colours that the 256 colours past the first sixteen hold exactly.
constexpr std::array<bool, 16> kExactIn256 = BuildExactIn256();

// Perceived lightness, for drawing without colours.
constexpr int Lightness(int colour) {
  const Rgb rgb = kPcPalette[static_cast<std::size_t>(colour)];
  // The weights add up to 1000, so the result runs from 0 to 255000. Only the order of two results
  // matters.
  return 299 * rgb.red + 587 * rgb.green + 114 * rgb.blue;
}

void AppendParam(std::string& params, std::string_view param) {
  if (!params.empty()) {
    params.push_back(';');
  }
  params += param;
}

}  // namespace

// Picks a pen for a look of which only the background shows, staying as near as it can to the pen
// in use so that less has to be sent. With no known pen, a visible glyph or a pen that shows
// reversed, the look's own pen is returned.
Pen PenOver(const Look& look, const std::optional<Pen>& in_use) {
  if (!in_use || !ShowsOnlyBackground(look) || AsShown(*in_use).reverse) {
    return look.pen;
  }
  const std::int8_t background = AsShown(look.pen).background;
  // The wanted background is already the foreground in use, so turning reverse over is enough:
  // after 7 on 1, a blank on 7 costs one short parameter and no colour.
  if (Swappable(*in_use) && AsShown(*in_use).foreground == background) {
    Pen reversed = *in_use;
    reversed.reverse = !reversed.reverse;
    return reversed;
  }
  // In a reversed pen the foreground field is the one seen as background, so the new colour goes
  // there.
  Pen pen = *in_use;  // keep what does not show
  (pen.reverse ? pen.foreground : pen.background) = background;
  return pen;
}

PenStyle::PenStyle(const Settings& settings)
    : colour_(settings.colour),
      blink_(settings.blink),
      no_colour_(settings.no_colour),
      ascii_(settings.charset == Charset::kAscii) {}

Look PenStyle::LookOf(const ScreenCell& cell, bool blink_on, Glyphs glyphs) const {
  // Attribute 0x1E gives foreground 14 and background 1. The background has three bits, 0 to 7,
  // because the top bit is left to blinking.
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  Look look{ascii_ ? static_cast<char32_t>(Cp437Ascii(cell.code)) : Cp437Glyph(cell.code), Pen{}};
  if ((cell.attribute & kBlinkBit) != 0 && glyphs == Glyphs::kAsTheyStand) {
    if (blink_ == BlinkMode::kTerminal) {
      look.pen.blink = true;
    } else if (blink_ == BlinkMode::kEmulate && !blink_on) {
      look.glyph = U' ';
    }
  }
  if (no_colour_) {
    // Two tones and bold, as on a monochrome screen: the lighter of the two
    // colours is drawn in the terminal's foreground.
    if (foreground == background) {
      // Text in its own background colour is invisible on the PC; without colours it would appear,
      // so a blank takes its place.
      look.glyph = U' ';
    }
    // 0x70, black on light grey, comes out reversed; 0x0F, white on black, comes out bold. Equal
    // lightness is not reversed.
    look.pen.reverse = Lightness(background) > Lightness(foreground);
    look.pen.bold = !look.pen.reverse && foreground >= 8;
  } else {
    look.pen.foreground = static_cast<std::int8_t>(foreground);
    look.pen.background = static_cast<std::int8_t>(background);
    // Eight colours: the bright ones in bold, which such terminals show bright.
    look.pen.bold = colour_ == ColourMode::k8 && foreground >= 8;
  }
  return look;
}

Look PenStyle::MarginLook(std::optional<int> border) const {
  Look margin{U' ', Pen{}};
  if (!no_colour_ && border) {
    // A border can be one of all sixteen colours, unlike a cell's background. The clamp keeps the
    // number within the tables that AppendColour indexes.
    margin.pen.background = static_cast<std::int8_t>(std::clamp(*border, 0, kLastColour));
  }
  return margin;
}

// Returns nothing when no bytes are needed. Otherwise the result names the pen the terminal will
// really have, which can be the swapped one; the caller must record that pen. On equal length the
// pen asked for wins.
std::optional<PenChange> PenStyle::ChangeTo(const std::optional<Pen>& in_use, const Pen& pen,
                                            bool may_swap) const {
  if (in_use && (*in_use == pen || (may_swap && ShowSame(*in_use, pen)))) {
    return std::nullopt;
  }
  PenChange change{SgrTo(in_use, pen), pen};
  if (may_swap && Swappable(pen)) {
    std::string swapped = SgrTo(in_use, Swapped(pen));
    if (swapped.size() < change.sgr.size()) {
      change = PenChange{std::move(swapped), Swapped(pen)};
    }
  }
  return change;
}

// An unknown pen is first reset with 0 and then compared with the default one: bold 14 on 1 in
// eight colours becomes 0;1;33;44. Two equal pens would leave no parameters, and an empty SGR
// resets everything, so callers compare first.
std::string PenStyle::SgrTo(const std::optional<Pen>& in_use, const Pen& pen) const {
  std::string params;
  const Pen from = in_use.value_or(Pen{});
  if (!in_use) {
    AppendParam(params, "0");
  }
  if (from.bold != pen.bold) {
    AppendParam(params, pen.bold ? "1" : "22");
  }
  if (from.reverse != pen.reverse) {
    AppendParam(params, pen.reverse ? "7" : "27");
  }
  if (from.blink != pen.blink) {
    AppendParam(params, pen.blink ? "5" : "25");
  }
  if (from.foreground != pen.foreground) {
    AppendColour(/*foreground=*/true, pen.foreground, params);
  }
  if (from.background != pen.background) {
    AppendColour(/*foreground=*/false, pen.background, params);
  }
  return "\x1b[" + params + "m";
}

void PenStyle::AppendColour(bool foreground, int colour, std::string& params) const {
  if (!params.empty()) {
    params.push_back(';');
  }
  if (colour < 0) {
    params += foreground ? "39" : "49";
    return;
  }
  switch (colour_) {
    case ColourMode::kTrueColour: {
      const Rgb rgb = kPcPalette[static_cast<std::size_t>(colour)];
      std::string exact = std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.red) +
                          ";" + std::to_string(rgb.green) + ";" + std::to_string(rgb.blue);
      // Black and white are in the 256 colours' fixed cube as they are,
      // and shorter said so.
      if (kExactIn256[static_cast<std::size_t>(colour)]) {
        std::string indexed = std::string(foreground ? "38;5;" : "48;5;") +
                              std::to_string(kNearest256[static_cast<std::size_t>(colour)]);
        // For white, 38;5;231 takes 8 characters against 16 for 38;2;255;255;255.
        if (indexed.size() < exact.size()) {
          exact = std::move(indexed);
        }
      }
      params += exact;
      break;
    }
    case ColourMode::k256:
      params += foreground ? "38;5;" : "48;5;";
      params += std::to_string(kNearest256[static_cast<std::size_t>(colour)]);
      break;
    case ColourMode::k16: {
      const bool bright = colour >= 8;
      // Bright colours have their own bases: foreground 12 is 90 + 1 = 91, and background 9 is 100
      // + 4 = 104.
      const int base = foreground ? (bright ? 90 : 30) : (bright ? 100 : 40);
      params += std::to_string(base + kAnsiOfPc[static_cast<std::size_t>(colour % 8)]);
      break;
    }
    case ColourMode::k8:
      // The number drops the brightness: 12 and 4 both give 31 as foreground, and the bold set by
      // LookOf tells them apart.
      params +=
          std::to_string((foreground ? 30 : 40) + kAnsiOfPc[static_cast<std::size_t>(colour % 8)]);
      break;
  }
}

}  // namespace hairylark
