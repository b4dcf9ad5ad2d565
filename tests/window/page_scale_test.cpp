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
    int window_width = 0;
    int window_height = 0;
    PageScale expected;
  };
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

TEST(PageScale, FillsTheAreaSharplyWhereNoWholeScaleFillsItAsWell) {
  struct Case {
    int area_width = 0;
    int area_height = 0;
    ScaleMode mode = ScaleMode::kSharp;
    PageFit expected;
  };
  // Worked by hand: the picture drawn at the next whole number above the
  // largest that fits, reduced until it fits (1185 = 1312 * 752 / 832,
  // rounded down), or kept whole where that is as wide or as high.
  const Case cases[] = {
      {1312, 832, ScaleMode::kSharp, {2, 2, 1312, 832, 0, 0}},  // a whole number fills it
      {1968, 1664, ScaleMode::kSharp, {3, 4, 1968, 1664, 0, 0}},
      {1280, 752, ScaleMode::kSharp, {2, 2, 1185, 752, 47, 0}},  // a laptop: 2 x 2 reduced
      {1280, 752, ScaleMode::kWhole, {1, 1, 656, 416, 312, 168}},
      {390, 700, ScaleMode::kSharp, {1, 1, 390, 247, 0, 226}},  // a phone: less than 1 x 1
      {400, 300, ScaleMode::kSharp, {1, 1, 400, 253, 0, 23}},
      {400, 300, ScaleMode::kWhole, {1, 1, 656, 416, -128, -58}},  // whole: centred and cut
      // 3 x 4 is taller: reduced to these heights it is narrower than 2 x 2.
      {1400, 835, ScaleMode::kSharp, {2, 2, 1312, 832, 44, 1}},
      {1400, 1000, ScaleMode::kSharp, {2, 2, 1312, 832, 44, 84}},
      {1920, 1036, ScaleMode::kSharp, {2, 2, 1312, 832, 304, 102}},
      // 5 x 6 reduced to 2116 down (2780 across) is larger both ways than 4 x 5.
      {3840, 2116, ScaleMode::kSharp, {5, 6, 2780, 2116, 530, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPage(c.area_width, c.area_height, kPictureWidth, kPictureHeight, c.mode),
              c.expected)
        << c.area_width << " x " << c.area_height;
  }
}

// A picture whose pixels all differ from their neighbours.
Picture Checked(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.Set(
          x, y,
          Rgb{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * 5 + y * 90),
              static_cast<std::uint8_t>((x + y) % 2 != 0 ? 255 : 0)});
    }
  }
  return picture;
}

TEST(PageScale, AWholeScaleRepeatsEachPixelAndSharpScalingBlendsOnlyAtItsEdges) {
  const Picture picture = Checked(3, 2);
  const Picture whole = ScaledPicture(picture, PageFit{3, 4, 9, 8, 0, 0});
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(whole.At(x, y), picture.At(x / 3, y / 4)) << x << "," << y;
    }
  }

  // Black and white drawn at 2 x 2 (four pixels across) and shown three
  // pixels wide: the middle one lies on the edge, half of each.
  Picture edge(2, 1);
  edge.Set(0, 0, Rgb{0, 0, 0});
  edge.Set(1, 0, Rgb{255, 255, 255});
  const Picture shown = ScaledPicture(edge, PageFit{2, 2, 3, 2, 0, 0});
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(shown.At(0, y), (Rgb{0, 0, 0}));
    EXPECT_EQ(shown.At(1, y), (Rgb{128, 128, 128}));
    EXPECT_EQ(shown.At(2, y), (Rgb{255, 255, 255}));
  }

  // Drawn at 3 x 3 (nine pixels across) and shown seven wide: only the
  // pixels at the two edges are blends, the others keep their colour.
  Picture thirds(3, 1);
  thirds.Set(0, 0, Rgb{0, 0, 0});
  thirds.Set(1, 0, Rgb{255, 0, 0});
  thirds.Set(2, 0, Rgb{0, 0, 255});
  const Picture seven = ScaledPicture(thirds, PageFit{3, 3, 7, 3, 0, 0});
  int pure = 0;
  for (int x = 0; x < 7; ++x) {
    const Rgb pixel = seven.At(x, 1);
    pure += pixel == Rgb{0, 0, 0} || pixel == Rgb{255, 0, 0} || pixel == Rgb{0, 0, 255};
  }
  EXPECT_EQ(pure, 5);
}

TEST(PageScale, RedrawingWhatAChangeReachesGivesTheWholeRedrawnPicture) {
  const PageFit fits[] = {{2, 2, 1185, 752, 0, 0},
                          {1, 1, 390, 247, 0, 0},
                          {3, 4, 1182, 1000, 0, 0},
                          {2, 2, 1312, 832, 0, 0}};
  const PixelRect changes[] = {{0, 0, 8, 16}, {648, 400, 8, 16}, {200, 100, 1, 1}, {17, 33, 90, 5}};
  for (const PageFit& fit : fits) {
    Picture picture = Checked(kPictureWidth, kPictureHeight);
    Picture shown = ScaledPicture(picture, fit);
    for (const PixelRect& change : changes) {
      picture.Fill(change.x, change.y, change.width, change.height, Rgb{1, 2, 3});
      const PixelRect reached = ScaledDamage(fit, kPictureWidth, kPictureHeight, change);
      ScalePicture(picture, fit, reached,
                   std::span(shown.rgba).subspan(shown.Offset(reached.x, reached.y)), fit.width);
      EXPECT_EQ(shown, ScaledPicture(picture, fit))
          << fit.width << " x " << fit.height << ", a change at " << change.x << "," << change.y;
    }
  }
}

}  // namespace
}  // namespace hairylark
