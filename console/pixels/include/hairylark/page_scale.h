#pragma once
// Where the page picture goes in a window of a given size. The picture is
// scaled by whole numbers, so every pixel of the font stays sharp, and, as
// soon as the window is large enough, by more rows than columns: the PC's
// 640 x 400 page filled a 4:3 monitor, so its pixels were 5 wide for 6
// high. The window around the picture shows the border colour, as the
// monitor did around the page.
//
// Between two whole numbers the picture is scaled "sharp bilinear" to fill
// the window (FitPage, ScalePicture): drawn at the next whole number above
// with square pixels of that size, then smoothed down to the fit, so that
// only the edges between two of the PC's pixels are blended. Plain
// smoothing would blur every stroke of the font, and plain nearest pixels
// would make some of them wider than others.

#include <cstdint>
#include <span>

#include "hairylark/page_picture.h"
#include "hairylark/settings.h"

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

// The picture drawn at a whole-number scale and shown at width x height:
// the same size when the whole number fits, else smaller (smoothed down).
struct PageFit {
  int horizontal = 1;  // the whole-number scale it is drawn at
  int vertical = 1;
  int width = 0;  // the size it is shown at, in the area's pixels
  int height = 0;
  int x = 0;  // its top left corner in the area (< 0: centred and cut,
  int y = 0;  // only with whole numbers in an area smaller than 1 x 1)

  bool Whole(int picture_width, int picture_height) const {
    return width == picture_width * horizontal && height == picture_height * vertical;
  }
  friend bool operator==(const PageFit&, const PageFit&) = default;
};

// The largest picture that fits the area, centred. With kSharp it fills
// the area across or down (whichever is reached first), drawn at the
// smallest whole number that does not fit and smoothed down, unless the
// largest whole number that fits is as wide or as high; with kWhole it is
// FitPicture's.
PageFit FitPage(int area_width, int area_height, int picture_width, int picture_height,
                ScaleMode mode);

// Writes the part `area` (in the fit's own pixels, 0,0 its top left) of the
// picture as the fit shows it, into `out`, RGBA rows of `out_stride_px`
// pixels whose first pixel is the area's top left corner. Whole-number
// fits copy each pixel; the others blend the two nearest of the
// prescaled picture in each direction, with weights in 256ths.
void ScalePicture(const Picture& picture, const PageFit& fit, const PixelRect& area,
                  std::span<std::uint8_t> out, int out_stride_px);

// The whole picture as the fit shows it, fit.width x fit.height.
Picture ScaledPicture(const Picture& picture, const PageFit& fit);

// The part of the fit's pixels that a change of the picture's `changed`
// pixels reaches.
PixelRect ScaledDamage(const PageFit& fit, int picture_width, int picture_height,
                       const PixelRect& changed);

}  // namespace hairylark
