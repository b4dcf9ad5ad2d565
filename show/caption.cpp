#include "show/caption.h"

#include "show/picture.h"

namespace hairylark::show {

namespace {

constexpr int kCaptionColumn = 4;

// Step i writes the text's last i characters from the caption's column on:
// each piece covers the one before, so the text moves right one column per
// step and a new letter arrives at the left every second step.
void RevealLine(Console& console, int row, std::string_view text) {
  console.SetColour(11, 0, 0);
  for (std::size_t length = 1; length <= text.size(); ++length) {
    PrintAt(console, row, kCaptionColumn, text.substr(text.size() - length));
    console.PauseSeconds(kCaptionStepSeconds);
  }
}

}  // namespace

void RevealCaption(Console& console) {
  RevealLine(console, 11, kCaptionUpper);
  RevealLine(console, 12, kCaptionLower);
}

}  // namespace hairylark::show
