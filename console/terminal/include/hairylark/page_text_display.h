#pragma once
// The console's display on a terminal that cannot place its cursor
// (TERM=dumb): the page as lines of text, without colours or cursor moves.
// The whole page is printed, row under row with their trailing blanks left
// off, whenever the program waits for a key on a page not yet printed, and
// once more at the end if it changed since. Blinking cells show their
// characters, and bells ring.

#include <array>
#include <optional>

#include "hairylark/devices.h"
#include "hairylark/settings.h"

namespace hairylark {

class PageTextDisplay : public Display {
 public:
  PageTextDisplay(OutputStream& out, Charset charset) : out_(out), charset_(charset) {}

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void AwaitKey(const Screen& screen) override;
  void HoldFinalPage(const Screen& screen) override;

 private:
  void PrintIfChanged(const Screen& screen);

  OutputStream& out_;
  Charset charset_;
  std::optional<std::array<ScreenCell, kCellCount>> printed_;
};

}  // namespace hairylark
