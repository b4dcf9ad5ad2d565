/*
 * Parses the embedded PSF bytes anew on each call; the parser's reason in `problem` ends the
 * exception's message.
 */
#include "hairylark/page_font.h"

#include <span>
#include <stdexcept>
#include <string>

#include "private/page_font_data.h"

namespace hairylark {

Font PageFont() {
  std::string problem;
  if (std::optional<Font> font = ParsePsf(std::span(kPageFontPsf, kPageFontPsfSize), problem)) {
    return *font;
  }
  throw std::runtime_error("the page's font " + problem);
}

}  // namespace hairylark
