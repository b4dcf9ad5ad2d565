/*
 * Works out how large the page picture is shown and where, then resamples it to that size. The
 * whole-number search in LargestFitting underlies FitPicture, MonitorShapedWindow and FitPage;
 * FitPage may then choose the next factor up, to be smoothed down. ScalePicture turns such a fit
 * into pixels through one table of sample points for each direction, and ScaledDamage maps changed
 * picture pixels to the fit's pixels that need drawing again. Nothing is kept between calls, so
 * the same fit has to be passed to both.
 */
#include "hairylark/page_scale.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace hairylark {

namespace {

constexpr int kMostHorizontal = 64;

bool Fits(int horizontal, int window_width, int window_height, int picture_width,
          int picture_height) {
  return picture_width * horizontal <= window_width &&
         picture_height * VerticalScaleFor(horizontal) <= window_height;
}

// Stops at the first factor that does not fit, which is enough because both sizes grow with the
// factor. A 640 x 400 picture in 1920 x 1080 gives 2 (1280 x 800), as 3 would need 1600 rows.
// Factor 1 is not tested, so it is also the answer for a window that is too small.
int LargestFitting(int window_width, int window_height, int picture_width, int picture_height) {
  int horizontal = 1;
  while (horizontal < kMostHorizontal &&
         Fits(horizontal + 1, window_width, window_height, picture_width, picture_height)) {
    ++horizontal;
  }
  return horizontal;
}

// Where each pixel of the fit samples the prescaled picture along one
// direction: the two picture pixels beside the sample point and the weight
// of the second, in 256ths. The sample point of fit pixel i is its centre,
// (i + 1/2) * prescaled / shown - 1/2 prescaled pixels from the edge.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// Works in units of 1 / twice_shown prescaled pixels, which keeps the half pixels whole, and in 64
// bits, as the products can outgrow an int. Example: 400 rows at scale 4 shown as 1080. Index 2
// gives point 5 * 1600 - 1080 = 6920, so before is 3, after is 4, and picture rows 0 and 1 are
// blended with weight 440 * 256 / 2160 = 52.
Tap TapFor(int index, int picture_size, int scale, int shown_size) {
  const std::int64_t prescaled = static_cast<std::int64_t>(picture_size) * scale;
  const std::int64_t twice_shown = 2 * static_cast<std::int64_t>(shown_size);
  const std::int64_t point = (2 * static_cast<std::int64_t>(index) + 1) * prescaled - shown_size;
  if (point < 0) {
    return Tap{0, 0, 0};
  }
  const std::int64_t before = point / twice_shown;
  const std::int64_t after = std::min(before + 1, prescaled - 1);
  Tap tap{static_cast<int>(before / scale), static_cast<int>(after / scale), 0};
  // Two prescaled pixels from the same picture pixel have one colour and need no blending. When
  // shown and prescaled sizes are equal the remainder is 0, so the weight is 0 as well and the
  // pixel is copied.
  if (tap.second != tap.first) {
    tap.weight = static_cast<int>((point % twice_shown) * 256 / twice_shown);
  }
  return tap;
}

// Indexes count from the fit's own edge, not the area's, so a part drawn alone matches the same
// part of the whole picture.
std::vector<Tap> TapsFor(int first, int count, int picture_size, int scale, int shown_size) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(count, 0)));
  for (int at = 0; at < count; ++at) {
    taps[static_cast<std::size_t>(at)] = TapFor(first + at, picture_size, scale, shown_size);
  }
  return taps;
}

// The span of fit pixels whose samples reach picture pixels [first, end).
void ReachedSpan(int first, int end, int picture_size, int shown_size, int& out_first,
                 int& out_end) {
  const auto scaled = [&](int at) { return static_cast<std::int64_t>(at) * shown_size; };
  // Rounds outwards and adds a pixel at each end, because blending carries a colour past its own
  // edge. Picture rows 16 to 32 of 400, shown as 1080, begin at 43.2 and end at 86.4, which gives
  // 42 to 88, the end excluded.
  out_first = static_cast<int>(std::max<std::int64_t>(scaled(first) / picture_size - 1, 0));
  out_end = static_cast<int>(
      std::min<std::int64_t>((scaled(end) + picture_size - 1) / picture_size + 1, shown_size));
}

}  // namespace

// Adding 2 before dividing by 5 rounds to the nearest: 3 gives 20 / 5 = 4 (for 3.6), and 2 gives
// 14 / 5 = 2 (for 2.4).
int VerticalScaleFor(int horizontal) {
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
    // Bounds of 1920 x 1080 hold 640 x 400 at 1280 x 800, and the window becomes 1280 x 960. The
    // inner max keeps it from being lower than the picture when even 1 x 1 exceeds the bounds.
    return WindowSize{width, std::min(height_for_width, std::max(bounds_height, height))};
  }
  return WindowSize{std::min(height * 4 / 3, std::max(bounds_width, width)), height};
}

PageFit FitPage(int area_width, int area_height, int picture_width, int picture_height,
                ScaleMode mode) {
  const PageScale whole = FitPicture(area_width, area_height, picture_width, picture_height);
  PageFit fit{whole.horizontal,
              whole.vertical,
              picture_width * whole.horizontal,
              picture_height * whole.vertical,
              whole.x,
              whole.y};
  const bool whole_fits = whole.x >= 0 && whole.y >= 0;
  if (mode == ScaleMode::kWhole || (whole_fits && whole.horizontal == kMostHorizontal)) {
    return fit;
  }
  // If the whole-number picture overhangs the area, 1 x 1 is already too large and is itself the
  // scale to shrink from.
  const int horizontal = whole_fits ? whole.horizontal + 1 : 1;
  const int vertical = VerticalScaleFor(horizontal);
  const std::int64_t drawn_width = static_cast<std::int64_t>(picture_width) * horizontal;
  const std::int64_t drawn_height = static_cast<std::int64_t>(picture_height) * vertical;
  const std::int64_t width = std::max(area_width, 1);
  const std::int64_t height = std::max(area_height, 1);
  PageFit sharp{horizontal, vertical, 0, 0, 0, 0};
  // Compares width / drawn_width with height / drawn_height by cross-multiplying, so no rounding
  // can pick the wrong side. In 1920 x 1080, a 640 x 400 picture drawn at 3 x 4 is 1920 x 1600;
  // the height is reached first, and it is shown at 1296 x 1080.
  if (width * drawn_height <= height * drawn_width) {
    sharp.width = static_cast<int>(width);
    sharp.height = static_cast<int>(std::max<std::int64_t>(drawn_height * width / drawn_width, 1));
  } else {
    sharp.height = static_cast<int>(height);
    sharp.width = static_cast<int>(std::max<std::int64_t>(drawn_width * height / drawn_height, 1));
  }
  // The whole number stays unless the sharp picture is larger both across
  // and down: a taller pair of factors reduced to the height may be
  // narrower than the whole one.
  if (whole_fits && (sharp.width <= fit.width || sharp.height <= fit.height)) {
    // In 1920 x 1000, for instance, 3 x 4 shrinks to 1200 x 1000, narrower than the 1280 x 800 of
    // 2 x 2, which is kept.
    return fit;
  }
  sharp.x = (area_width - sharp.width) / 2;
  sharp.y = (area_height - sharp.height) / 2;
  return sharp;
}

// `area` must lie within the fit, and `out` must have room for its rows at the given stride.
void ScalePicture(const Picture& picture, const PageFit& fit, const PixelRect& area,
                  std::span<std::uint8_t> out, int out_stride_px) {
  const std::vector<Tap> across =
      TapsFor(area.x, area.width, picture.width_px, fit.horizontal, fit.width);
  const std::vector<Tap> down =
      TapsFor(area.y, area.height, picture.height_px, fit.vertical, fit.height);
  const std::uint8_t* pixels = picture.rgba.data();
  const auto at = [&](int x, int y) { return pixels + picture.Offset(x, y); };
  for (int row = 0; row < area.height; ++row) {
    const Tap& v = down[static_cast<std::size_t>(row)];
    std::uint8_t* target =
        out.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out_stride_px) * 4;
    for (const Tap& h : across) {
      const std::uint8_t* top_left = at(h.first, v.first);
      const std::uint8_t* top_right = at(h.second, v.first);
      const std::uint8_t* bottom_left = at(h.first, v.second);
      const std::uint8_t* bottom_right = at(h.second, v.second);
      for (int channel = 0; channel < 3; ++channel) {
        const int top = top_left[channel] * (256 - h.weight) + top_right[channel] * h.weight;
        const int bottom =
            bottom_left[channel] * (256 - h.weight) + bottom_right[channel] * h.weight;
        // The two weights multiply up to 65536, so the sum is divided once, by the shift, and
        // 32768 rounds it to the nearest. The largest sum, 255 * 65536 + 32768, fits an int.
        target[channel] =
            static_cast<std::uint8_t>((top * (256 - v.weight) + bottom * v.weight + 32768) >> 16);
      }
      target[3] = 0xFF;
      target += 4;
    }
  }
}

Picture ScaledPicture(const Picture& picture, const PageFit& fit) {
  Picture scaled(fit.width, fit.height);
  ScalePicture(picture, fit, PixelRect{0, 0, fit.width, fit.height}, scaled.rgba, fit.width);
  return scaled;
}

PixelRect ScaledDamage(const PageFit& fit, int picture_width, int picture_height,
                       const PixelRect& changed) {
  // Returned early because ReachedSpan's extra pixels would make a non-empty area out of nothing.
  if (changed.Empty()) {
    return PixelRect{};
  }
  PixelRect reached;
  int end = 0;
  ReachedSpan(changed.x, changed.x + changed.width, picture_width, fit.width, reached.x, end);
  reached.width = end - reached.x;
  ReachedSpan(changed.y, changed.y + changed.height, picture_height, fit.height, reached.y, end);
  reached.height = end - reached.y;
  return reached;
}

}  // namespace hairylark
