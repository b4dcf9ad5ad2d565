/*
 * Picks whole-number scales for the picture and places it centred in a window. FitPicture and
 * MonitorShapedWindow share one search for the largest horizontal factor, and VerticalScaleFor
 * derives the vertical factor from it.
 */
#include "hairylark/page_scale.h"

#include <algorithm>

namespace hairylark {

namespace {

constexpr int kMostHorizontal = 64;

bool Fits(int horizontal, int window_width, int window_height, int picture_width,
          int picture_height) {
  return picture_width * horizontal <= window_width &&
         picture_height * VerticalScaleFor(horizontal) <= window_height;
}

int LargestFitting(int window_width, int window_height, int picture_width, int picture_height) {
  // Factor 1 is taken unchecked, so a window too small for the picture still gets a scale, and
  // FitPicture's offsets turn negative.
  int horizontal = 1;
  while (horizontal < kMostHorizontal &&
         Fits(horizontal + 1, window_width, window_height, picture_width, picture_height)) {
    ++horizontal;
  }
  return horizontal;
}

}  // namespace

int VerticalScaleFor(int horizontal) {
  // Adding 2 before dividing by 5 rounds to nearest: 2 gives 14 / 5 = 2, and 3 gives 20 / 5 = 4.
  return (horizontal * 6 + 2) / 5;
}

PageScale FitPicture(int window_width, int window_height, int picture_width, int picture_height) {
  const int horizontal = LargestFitting(window_width, window_height, picture_width, picture_height);
  const int vertical = VerticalScaleFor(horizontal);
  return PageScale{horizontal, vertical, (window_width - picture_width * horizontal) / 2,
                   (window_height - picture_height * vertical) / 2};
}

WindowSize MonitorShapedWindow(int bounds_width, int bounds_height, int picture_width,
                               int picture_height) {
  const int horizontal = LargestFitting(bounds_width, bounds_height, picture_width, picture_height);
  const int width = picture_width * horizontal;
  const int height = picture_height * VerticalScaleFor(horizontal);
  // Widen or heighten the window, within the bounds, towards 4:3.
  const int height_for_width = width * 3 / 4;
  if (height_for_width >= height) {
    // A 656 x 416 picture within 1920 x 1080 scales to 1312 x 832, and the height grows to 984.
    // The inner maximum keeps the window from being smaller than the picture.
    return WindowSize{width, std::min(height_for_width, std::max(bounds_height, height))};
  }
  return WindowSize{std::min(height * 4 / 3, std::max(bounds_width, width)), height};
}

}  // namespace hairylark
