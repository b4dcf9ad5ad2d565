#pragma once
// Where the page picture goes in a window of a given size. The picture is
// scaled by whole numbers, so every pixel of the font stays sharp, and, as
// soon as the window is large enough, by more rows than columns: the PC's
// 640 x 400 page filled a 4:3 monitor, so its pixels were 5 wide for 6
// high. The window around the picture shows the border colour, as the
// monitor did around the page.

namespace hairylark {

struct PageScale {
  int horizontal = 1;  // window pixels per picture pixel, across
  int vertical = 1;    // and down
  int x = 0;           // where the picture's top left corner goes (may be < 0 when it
  int y = 0;           // does not fit even at 1 x 1; then it is centred and cut)

  friend bool operator==(const PageScale&, const PageScale&) = default;
};

// The whole-number pair for a horizontal factor: the vertical one nearest
// to 6/5 of it (1 1, 2 2, 3 4, 4 5, 5 6, ...).
int VerticalScaleFor(int horizontal);

// The largest scale at which the picture fits the window, centred.
PageScale FitPicture(int window_width, int window_height, int picture_width, int picture_height);

// A window size with the 4:3 shape of the PC's monitor that holds the
// picture at the largest scale fitting within the given bounds.
struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize MonitorShapedWindow(int bounds_width, int bounds_height, int picture_width,
                               int picture_height);

}  // namespace hairylark
