/*
 * Prints the page as plain text, and only when its cells differ from the copy kept at the last
 * printing. Show merely rings bells; the page itself goes out when a key is awaited or the program
 * ends.
 */
#include "hairylark/page_text_display.h"

#include <string>

#include "hairylark/cp437.h"

namespace hairylark {

void PageTextDisplay::Show(const Screen& /*screen*/, const ScreenChanges& changes) {
  if (changes.bells > 0) {
    out_.Write(std::string(static_cast<std::size_t>(changes.bells), '\a'));
  }
}

void PageTextDisplay::AwaitKey(const Screen& screen) {
  PrintIfChanged(screen);
}

void PageTextDisplay::HoldFinalPage(const Screen& screen) {
  PrintIfChanged(screen);
}

void PageTextDisplay::PrintIfChanged(const Screen& screen) {
  // Empty until the first printing, so the first page goes out even if blank.
  if (printed_ && *printed_ == screen.Cells()) {
    return;
  }
  printed_ = screen.Cells();
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    std::string line;
    std::size_t kept = 0;  // the line up to its last character that is not a blank
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t code = screen.Cell(row, column).code;
      if (charset_ == Charset::kAscii) {
        line.push_back(Cp437Ascii(code));
      } else {
        line += Cp437Utf8(code);
      }
      if (Cp437Glyph(code) != U' ') {
        // Measured in bytes, since one character may take several in UTF-8. A row of blanks keeps
        // 0 and prints as a bare line end.
        kept = line.size();
      }
    }
    line.resize(kept);
    text += line + "\r\n";
  }
  out_.Write(text);
}

}  // namespace hairylark
