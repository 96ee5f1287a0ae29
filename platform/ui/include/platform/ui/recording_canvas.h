#pragma once
// A canvas that draws nothing and logs every primitive in user coordinates,
// with the colour, line style and pen it was drawn with: how tests see the
// geometry of a drawing. Text is measured as a fixed-pitch font would be.
#include <string>
#include <vector>

#include "platform/ui/picture_canvas.h"

namespace platform::ui {

enum class PrimitiveKind { kClear, kLine, kPoint, kCircle, kText };

struct DrawnPrimitive {
  PrimitiveKind kind = PrimitiveKind::kClear;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends; point, circle centre and text corner in x1, y1
  double radius = 0;
  std::string text;
  OleColor color{};
  LineStyle style = LineStyle::kSolid;
  DrawMode mode = DrawMode::kCopyPen;
  std::string font_name;
  double font_size = 0;
};

class RecordingCanvas : public PictureCanvas {
 public:
  // Pixels per character and per text line at 8 points.
  static constexpr double kCharPixels = 7;
  static constexpr double kLinePixels = 13;

  explicit RecordingCanvas(int pixel_width = 800, int pixel_height = 400)
      : width_(pixel_width), height_(pixel_height) {}
  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }

  std::vector<DrawnPrimitive> log;
  // Primitives of one kind, in order.
  std::vector<DrawnPrimitive> Of(PrimitiveKind kind) const;
  // Texts printed, in order.
  std::vector<std::string> Texts() const;

 protected:
  void DoClear() override;
  void DoLine(double x1, double y1, double x2, double y2) override;
  void DoPSet(double x, double y) override;
  void DoCircle(double x, double y, double radius) override;
  void DoPrint(std::string_view text) override;
  double TextPixelWidth(std::string_view text, const std::string& font, double size) const override;
  double TextPixelHeight(std::string_view text, const std::string& font, double size) const override;

 private:
  DrawnPrimitive Base(PrimitiveKind kind) const;
  int width_;
  int height_;
};

}  // namespace platform::ui
