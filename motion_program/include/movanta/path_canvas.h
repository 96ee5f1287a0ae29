#pragma once
// What the program window's XY picture draws on, in pulse coordinates
// (x to the right, y up). The view keeps the drawing in a raster of its size;
// model tests record the calls.
#include <cstdint>
#include <string>

#include "movanta/function.h"

namespace movanta {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kScaleColour{255, 255, 255};
inline constexpr Rgb kPathColour{255, 0, 255};
inline constexpr Rgb kViaMarkColour{0, 255, 0};
inline constexpr Rgb kTraceColour{255, 255, 0};

class PathCanvas {
 public:
  virtual ~PathCanvas() = default;
  virtual void Clear() = 0;
  virtual void Line(const Point& from, const Point& to, Rgb colour) = 0;
  virtual void Circle(const Point& centre, double radius, Rgb colour) = 0;
  // Counter-clockwise from one angle to the other (radians, y up).
  virtual void Arc(const Point& centre, double radius, double from, double to, Rgb colour) = 0;
  // A number text below and right of the point, or centred below it (the x
  // axis's labels, so that neighbours never overlap).
  enum class Anchor { TopLeft, TopCentre };
  virtual void Label(const Point& at, const std::string& text, Rgb colour, Anchor anchor) = 0;
};

}  // namespace movanta
