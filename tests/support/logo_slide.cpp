/*
 * Turns the table of letter places into a flat list of frames, letter after letter, and draws each
 * frame row by row through the caller's function.
 */
#include "tests/support/logo_slide.h"

#include <string>

namespace hairylark::testing {

namespace {

constexpr int kFirstColumn = 65;

}  // namespace

std::vector<LogoFrame> LogoFrames() {
  std::vector<LogoFrame> frames;
  for (std::size_t letter = 0; letter < kLogoLetterPlaces.size(); ++letter) {
    for (int frame = 0; frame < kLogoLetterPlaces[letter].frames; ++frame) {
      frames.push_back(LogoFrame{letter, kFirstColumn - frame});
    }
  }
  return frames;
}

void DrawLogoSlide(
    const std::function<void(int row, int column, std::string_view bytes)>& draw_row) {
  for (const LogoFrame& frame : LogoFrames()) {
    const LogoLetterPlace& place = kLogoLetterPlaces[frame.letter];
    // The blank wipes the previous frame's last block: at width 11, blocks on columns 65-74 become
    // 64-73, with the blank on 74.
    const std::string bytes = std::string(static_cast<std::size_t>(place.width - 1), '\xDB') + " ";
    for (int row = 0; row < kLogoRows; ++row) {
      draw_row(place.top_row + row, frame.column, bytes);
    }
  }
}

}  // namespace hairylark::testing
