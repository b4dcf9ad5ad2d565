/*
 * Checks the arithmetic that fits a 656 x 416 picture into a window: the vertical factor paired
 * with a horizontal one, the scale and offset for a window's size, and the window size chosen for
 * a monitor. Several window sizes lie one pixel short of a limit, where a wrong comparison or
 * rounding would show.
 */
#include "hairylark/page_scale.h"

#include <gtest/gtest.h>

namespace hairylark {
namespace {

constexpr int kPictureWidth = 656;
constexpr int kPictureHeight = 416;

TEST(PageScale, PairsEachWidthFactorWithTheNearestToSixFifthsOfItInHeight) {
  // Six fifths of 3 is 3.6, so 4; six fifths of 7 is 8.4, so 8.
  const int expected[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 10}};
  for (const auto& [horizontal, vertical] : expected) {
    EXPECT_EQ(VerticalScaleFor(horizontal), vertical) << horizontal;
  }
}

TEST(PageScale, TakesTheLargestWholeScaleThatFitsAndCentresIt) {
  struct Case {
    int window_width;
    int window_height;
    PageScale expected;
  };
  // An odd remainder rounds down: 1311 - 656 leaves 655, so x is 327. At 1968 x 1663 three widths
  // fit, but four heights need 1664, so both factors drop to 2.
  const Case cases[] = {
      {656, 416, {1, 1, 0, 0}},       {1311, 831, {1, 1, 327, 207}},
      {1312, 832, {2, 2, 0, 0}},      {1312, 984, {2, 2, 0, 76}},
      {1967, 1664, {2, 2, 327, 416}}, {1968, 1663, {2, 2, 328, 415}},
      {1968, 1664, {3, 4, 0, 0}},     {3280, 2496, {5, 6, 0, 0}},
      {400, 300, {1, 1, -128, -58}},  // too small even at 1 x 1: centred and cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.window_width, c.window_height, kPictureWidth, kPictureHeight),
              c.expected)
        << c.window_width << " x " << c.window_height;
  }
}

TEST(PageScale, OpensWindowsInTheMonitorsFourToThreeShape) {
  struct Case {
    int bounds_width;
    int bounds_height;
    int width;
    int height;
  };
  // 960 x 704 holds the picture once; its width then gives the height, 656 x 3 / 4 = 492.
  const Case cases[] = {
      {1856, 1016, 1312, 984},  // a 1920 x 1080 desktop: twice the picture, 4:3
      {960, 704, 656, 492},
      {600, 400, 656, 416},      // smaller than the picture: the picture's own size
      {4000, 1800, 2218, 1664},  // 3 x 4 and wider to 4:3
  };
  for (const Case& c : cases) {
    const WindowSize size =
        MonitorShapedWindow(c.bounds_width, c.bounds_height, kPictureWidth, kPictureHeight);
    EXPECT_EQ(size.width, c.width) << c.bounds_width << " x " << c.bounds_height;
    EXPECT_EQ(size.height, c.height) << c.bounds_width << " x " << c.bounds_height;
  }
}

}  // namespace
}  // namespace hairylark
