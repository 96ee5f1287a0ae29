#pragma once
// A picture box: a widget over a persistent image that it repaints itself
// whenever it is uncovered. Drawing is never antialiased, so a figure drawn
// twice with the XOR pen leaves every pixel as it was. Mouse events come in
// user coordinates with the button and shift codes of the layouts (left 1,
// right 2, middle 4; shift 1, ctrl 2, alt 4); while a button is held the box
// keeps the mouse.
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/picture_canvas.h"

class QPainter;

namespace platform::ui {

enum class MouseAction { kDown, kMove, kUp };

// The font a box draws a name with: a family that is missing is stood in
// for by a metric-compatible or fixed-pitch one (for the Courier faces).
QFont PictureFont(const std::string& name, double points);

class PictureBox : public QWidget, public PictureCanvas {
 public:
  explicit PictureBox(QWidget* parent = nullptr, OleColor background = OleColor{0});
  ~PictureBox() override;

  // button: for kDown/kUp the button, for kMove the buttons held.
  std::function<void(MouseAction, int button, int shift, double x, double y)> on_mouse;

  void SetBackColor(OleColor color);
  OleColor BackColor() const { return back_; }
  // The drawing as it stands (pending drawing flushed).
  const QImage& Image();

  int PixelWidth() const override { return std::max(width(), 1); }
  int PixelHeight() const override { return std::max(height(), 1); }
  void ChildrenChanged() override { update(); }

 protected:
  void DoClear() override;
  void DoLine(double x1, double y1, double x2, double y2) override;
  void DoPSet(double x, double y) override;
  void DoCircle(double x, double y, double radius) override;
  void DoPrint(std::string_view text) override;
  double TextPixelWidth(std::string_view text, const std::string& font, double size) const override;
  double TextPixelHeight(std::string_view text, const std::string& font, double size) const override;
  bool DoKeep() override;
  bool DoRestoreKept() override;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPainter& Painter();  // begun on the image at first use, with the current pen
  void Flush();
  void FlushLines();
  // The image follows the widget's size, keeping what it holds.
  void FitImage();
  QPoint ToPixel(double x, double y) const;
  QRgb XorBits(OleColor color) const;
  void XorPixel(int x, int y, QRgb bits);
  void XorLine(QPoint a, QPoint b, QRgb bits);
  void XorCircle(QPoint centre, int radius, QRgb outline, bool fill, QRgb inside);
  void Report(MouseAction action, int button, Qt::KeyboardModifiers modifiers, QPointF at);

  OleColor back_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  // What the open painter was last set to.
  OleColor pen_color_{0xFFFFFFFFu};
  LineStyle pen_style_ = LineStyle::kSolid;
  DrawMode pen_mode_ = DrawMode::kCopyPen;
  bool pen_set_ = false;
  // Solid lines of an opaque copy pen are set straight into the image.
  QRgb pen_rgb_ = 0;
  bool pen_direct_ = false;
  // So are the dots of level and upright dotted lines in the image.
  bool dots_direct_ = false;
  // Pixel where the last solid line in the current pen ended.
  QPoint last_end_;
  bool last_end_valid_ = false;
  std::vector<QLine> pending_lines_;
  // A kept drawing and the background it was drawn on.
  QImage kept_image_;
  QRgb kept_back_ = 0;
};

}  // namespace platform::ui
