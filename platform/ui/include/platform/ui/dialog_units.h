#pragma once
// Dialog units: layouts give places in quarters of the dialog font's average
// character width and eighths of its height.
#include <QFont>
#include <QRect>

namespace platform::ui {

class DialogUnits {
 public:
  // Base units measured on `font` (the average width of the 52 letters,
  // rounded, and the font's height).
  explicit DialogUnits(const QFont& font);
  DialogUnits(int base_x, int base_y) : base_x_(base_x), base_y_(base_y) {}

  int X(int units) const { return Scale(units, base_x_, 4); }
  int Y(int units) const { return Scale(units, base_y_, 8); }
  QRect Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }
  int BaseX() const { return base_x_; }
  int BaseY() const { return base_y_; }

 private:
  // units x base / divisor, rounded half away from zero.
  static int Scale(int units, int base, int divisor) {
    const long long p = static_cast<long long>(units) * base;
    return static_cast<int>(p >= 0 ? (p + divisor / 2) / divisor : -((-p + divisor / 2) / divisor));
  }
  int base_x_;
  int base_y_;
};

// The dialog font the layouts are drawn in: "MS Sans Serif" 8 or what the
// system puts in its place.
QFont DialogFont(int points = 8);

}  // namespace platform::ui
