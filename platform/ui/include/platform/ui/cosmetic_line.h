#pragma once
// The pixels of a one-pixel solid line exactly as the raster painter sets
// them for an aliased cosmetic pen with square caps: the picture box draws
// its long curves with this straight into the image, where the painter
// would flush each line on its own. Tests hold it to the painter pixel for
// pixel.
#include <cstdint>
#include <utility>

namespace platform::ui {

// `plot(x, y)` for each pixel of the line from (x1, y1) to (x2, y2), in
// pixels, on a surface of width x height; pixels may lie up to one outside
// the surface (the caller drops them). Nothing for a line of no length.
template <class Plot>
void CosmeticLine(double x1, double y1, double x2, double y2, int width, int height, Plot&& plot) {
  // Trimmed first in floating point to a pixel beyond each edge.
  const double x_low = -1, x_high = width + 1, y_low = -1, y_high = height + 1;
  if (x1 < x_low) {
    if (x2 <= x_low) return;
    y1 += (y2 - y1) / (x2 - x1) * (x_low - x1);
    x1 = x_low;
  } else if (x1 > x_high) {
    if (x2 >= x_high) return;
    y1 += (y2 - y1) / (x2 - x1) * (x_high - x1);
    x1 = x_high;
  }
  if (x2 < x_low) {
    y2 += (y2 - y1) / (x2 - x1) * (x_low - x2);
    x2 = x_low;
  } else if (x2 > x_high) {
    y2 += (y2 - y1) / (x2 - x1) * (x_high - x2);
    x2 = x_high;
  }
  if (y1 < y_low) {
    if (y2 <= y_low) return;
    x1 += (x2 - x1) / (y2 - y1) * (y_low - y1);
    y1 = y_low;
  } else if (y1 > y_high) {
    if (y2 >= y_high) return;
    x1 += (x2 - x1) / (y2 - y1) * (y_high - y1);
    y1 = y_high;
  }
  if (y2 < y_low) {
    x2 += (x2 - x1) / (y2 - y1) * (y_low - y2);
    y2 = y_low;
  } else if (y2 > y_high) {
    x2 += (x2 - x1) / (y2 - y1) * (y_high - y2);
    y2 = y_high;
  }

  // Then stepped in fixed point: 26.6 ends, 16.16 along the minor axis.
  auto fixed = [](double v) { return static_cast<std::int64_t>(static_cast<int>(v * 64.)); };
  std::int64_t minor1 = fixed(x1), major1 = fixed(y1), minor2 = fixed(x2), major2 = fixed(y2);
  auto magnitude = [](std::int64_t v) { return v < 0 ? -v : v; };
  const bool steep = magnitude(minor2 - minor1) < magnitude(major2 - major1);
  if (!steep) {
    std::swap(minor1, major1);
    std::swap(minor2, major2);
  }
  if (major1 == major2) return;
  if (major1 > major2) {
    std::swap(minor1, minor2);
    std::swap(major1, major2);
  }
  const std::int64_t step = (minor2 - minor1) * 65536 / (major2 - major1);
  std::int64_t minor = minor1 * 1024;
  // Square caps: half a pixel more at each end.
  major1 -= 32;
  minor -= step >> 1;
  major2 += 32;
  std::int64_t major = (major1 + 32) >> 6;
  const std::int64_t major_end = (major2 + 32) >> 6;
  if (major == major_end) return;
  minor += (((major << 6) + (step > 0 ? 32 : 0) - major1) * step) >> 6;
  do {
    const std::int64_t at = minor >> 16;
    if (steep)
      plot(at, major);
    else
      plot(major, at);
    minor += step;
  } while (++major < major_end);
}

}  // namespace platform::ui
