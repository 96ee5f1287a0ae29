#include "platform/ui/picture_box.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include <utility>

#include "platform/ui/font_spec.h"

namespace platform::ui {
namespace {

// Pixels far outside the box still draw their visible part; beyond this the
// integer pixel grid would overflow.
constexpr double kPixelLimit = 1 << 20;

// Halves away from zero, without a library call: this runs for every end
// of every curve piece.
int ToPixelInt(double p) {
  if (!(p > -kPixelLimit)) return static_cast<int>(-kPixelLimit);
  if (!(p < kPixelLimit)) return static_cast<int>(kPixelLimit);
  return p >= 0 ? static_cast<int>(p + 0.5) : -static_cast<int>(-p + 0.5);
}

int ButtonCode(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

int ButtonsCode(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

namespace {

// Matching a family is slow; labels are drawn and measured often.
struct ResolvedFont {
  QFont font;
  QFontMetricsF metrics;
};

QFont ResolveFont(const std::string& name, double points);

const ResolvedFont& CachedFont(const std::string& name, double points) {
  static std::map<std::pair<std::string, double>, ResolvedFont> cache;
  auto it = cache.find({name, points});
  if (it == cache.end()) {
    QFont font = ResolveFont(name, points);
    it = cache.emplace(std::pair{name, points}, ResolvedFont{font, QFontMetricsF(font)}).first;
  }
  return it->second;
}

}  // namespace

QFont PictureFont(const std::string& name, double points) { return CachedFont(name, points).font; }

namespace {

QFont ResolveFont(const std::string& name, double points) {
  QFont font = ToQFont(FontSpec{name, points > 0 ? points : 8});
  const QString lower = QString::fromStdString(name).toLower();
  const bool courier = lower.contains("courier");
  font.setStyleHint(courier ? QFont::TypeWriter : QFont::SansSerif);
  if (courier && !QFontInfo(font).fixedPitch()) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font.pointSizeF());
    return fixed;
  }
  return font;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, OleColor background) : QWidget(parent), back_(background) {
  image_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  image_.fill(ToQColor(back_, palette()));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() { Flush(); }

void PictureBox::SetBackColor(OleColor color) {
  back_ = color;
  update();
}

const QImage& PictureBox::Image() {
  FitImage();
  Flush();
  return image_;
}

void PictureBox::FlushLines() {
  if (painter_ && !pending_lines_.empty())
    painter_->drawLines(pending_lines_.data(), static_cast<int>(pending_lines_.size()));
  pending_lines_.clear();
}

void PictureBox::Flush() {
  if (painter_) {
    FlushLines();
    painter_->end();
    painter_.reset();
  }
  pen_set_ = false;
  last_end_valid_ = false;
}

QPainter& PictureBox::Painter() {
  if (!painter_) {
    FitImage();
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    pen_set_ = false;
    update();  // once per drawing: the paint event ends the painter
  }
  if (!pen_set_ || pen_color_ != ForeColor() || pen_style_ != DrawStyle() || pen_mode_ != GetDrawMode()) {
    FlushLines();  // drawn in the pen they were given in
    QPen pen(ToQColor(ForeColor(), palette()));
    pen.setWidth(0);  // one pixel, whatever the scale
    pen.setStyle(DrawStyle() == LineStyle::kDotted ? Qt::DotLine : Qt::SolidLine);
    painter_->setPen(pen);
    painter_->setCompositionMode(GetDrawMode() == DrawMode::kXorPen ? QPainter::RasterOp_SourceXorDestination
                                                                    : QPainter::CompositionMode_Source);
    last_end_valid_ = false;
    pen_color_ = ForeColor();
    pen_style_ = DrawStyle();
    pen_mode_ = GetDrawMode();
    pen_set_ = true;
  }
  return *painter_;
}

QPoint PictureBox::ToPixel(double x, double y) const { return {ToPixelInt(ToPixelX(x)), ToPixelInt(ToPixelY(y))}; }

void PictureBox::DoClear() {
  Flush();
  FitImage();
  image_.fill(ToQColor(back_, palette()));
  update();
}

// The XOR pen works on the image's pixels directly: each pixel of a figure
// is flipped exactly once, so drawing the figure again restores it (and the
// painter's raster-op path is slow for long lines).
void PictureBox::XorPixel(int x, int y, QRgb bits) {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
  row[x] ^= bits;
}

void PictureBox::XorLine(QPoint a, QPoint b, QRgb bits) {
  // Clipped to just outside the image first, so far ends cost nothing.
  QLineF line(a, b);
  const double w = image_.width() + 1, h = image_.height() + 1;
  double lo = 0, hi = 1;
  const double dx = line.dx(), dy = line.dy();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {line.x1() + 1, w - line.x1(), line.y1() + 1, h - line.y1()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      lo = std::max(lo, r);
    else
      hi = std::min(hi, r);
  }
  if (lo > hi) return;
  int x0 = static_cast<int>(std::lround(line.x1() + lo * dx)), y0 = static_cast<int>(std::lround(line.y1() + lo * dy));
  const int x1 = static_cast<int>(std::lround(line.x1() + hi * dx)), y1 = static_cast<int>(std::lround(line.y1() + hi * dy));
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int ex = std::abs(x1 - x0), ey = -std::abs(y1 - y0);
  int err = ex + ey;
  const bool dotted = DrawStyle() == LineStyle::kDotted;
  for (int n = 0;; ++n) {
    if (!dotted || n % 2 == 0) XorPixel(x0, y0, bits);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= ey) err += ey, x0 += sx;
    if (e2 <= ex) err += ex, y0 += sy;
  }
}

void PictureBox::XorCircle(QPoint c, int r, QRgb outline, bool fill, QRgb inside) {
  std::vector<std::pair<int, int>> ring;
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    for (auto [px, py] : {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}})
      ring.emplace_back(px, py);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  std::sort(ring.begin(), ring.end());
  ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
  for (auto [px, py] : ring) XorPixel(c.x() + px, c.y() + py, outline);
  if (!fill) return;
  // Inside the ring on each row, each pixel once.
  for (int py = -r + 1; py <= r - 1; ++py) {
    int left = 0, right = 0;
    bool found = false;
    for (auto [px, qy] : ring)
      if (qy == py) {
        if (!found) left = right = px, found = true;
        left = std::min(left, px), right = std::max(right, px);
      }
    if (!found) continue;
    for (int px = left + 1; px < right; ++px)
      if (!std::binary_search(ring.begin(), ring.end(), std::pair{px, py})) XorPixel(c.x() + px, c.y() + py, inside);
  }
}

QRgb PictureBox::XorBits(OleColor color) const { return ToQColor(color, palette()).rgb() & 0x00FFFFFFu; }

void PictureBox::DoLine(double x1, double y1, double x2, double y2) {
  const QPoint a = ToPixel(x1, y1);
  const QPoint b = ToPixel(x2, y2);
  if (GetDrawMode() == DrawMode::kXorPen) {
    Flush();
    FitImage();
    XorLine(a, b, XorBits(ForeColor()));
    update();
    return;
  }
  QPainter& p = Painter();
  if (a == b) {
    // A piece shorter than a pixel where the last one ended, in the same
    // pen, changes nothing: most pieces of a long capture are such.
    if (a == last_end_ && last_end_valid_ && DrawStyle() == LineStyle::kSolid) return;
    FlushLines();
    p.drawPoint(a);
  } else {
    // Lines in one pen go to the painter together.
    pending_lines_.emplace_back(a, b);
  }
  last_end_ = b;
  last_end_valid_ = DrawStyle() == LineStyle::kSolid;
}

void PictureBox::DoPSet(double x, double y) {
  last_end_valid_ = false;
  if (GetDrawMode() == DrawMode::kXorPen) {
    Flush();
    FitImage();
    const QPoint at = ToPixel(x, y);
    XorPixel(at.x(), at.y(), XorBits(ForeColor()));
    update();
    return;
  }
  QPainter& p = Painter();
  FlushLines();
  p.drawPoint(ToPixel(x, y));
}

void PictureBox::DoCircle(double x, double y, double radius) {
  last_end_valid_ = false;
  const int r = static_cast<int>(std::lround(std::min(std::fabs(radius / ScaleWidth() * PixelWidth()), 4096.0)));
  if (GetDrawMode() == DrawMode::kXorPen) {
    Flush();
    FitImage();
    XorCircle(ToPixel(x, y), r, XorBits(ForeColor()), FillSolid(), XorBits(FillColor()));
    update();
    return;
  }
  QPainter& p = Painter();
  FlushLines();
  // Only circles fill, so the brush stays between them: setting it anew for
  // every dot of a curve costs more than the dot.
  const QBrush& brush = p.brush();
  if (!FillSolid()) {
    if (brush.style() != Qt::NoBrush) p.setBrush(Qt::NoBrush);
  } else if (const QColor fill = ToQColor(FillColor(), palette());
             brush.style() != Qt::SolidPattern || brush.color() != fill) {
    p.setBrush(fill);
  }
  p.drawEllipse(ToPixel(x, y), r, r);
}

void PictureBox::DoPrint(std::string_view text) {
  last_end_valid_ = false;
  QPainter& p = Painter();
  FlushLines();
  const ResolvedFont& font = CachedFont(FontName(), FontSize());
  if (p.font() != font.font) p.setFont(font.font);
  const QPoint at = ToPixel(CurrentX(), CurrentY());
  p.drawText(QPointF(at.x(), at.y() + font.metrics.ascent()), QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

double PictureBox::TextPixelWidth(std::string_view text, const std::string& font, double size) const {
  return CachedFont(font, size).metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

double PictureBox::TextPixelHeight(std::string_view, const std::string& font, double size) const {
  return CachedFont(font, size).metrics.height();
}

void PictureBox::paintEvent(QPaintEvent*) {
  FitImage();
  Flush();
  QPainter p(this);
  p.drawImage(0, 0, image_);
  for (const auto& [name, line] : LineObjects()) {
    if (!line.visible) continue;
    p.setPen(ToQColor(line.color, palette()));
    p.drawLine(ToPixel(line.x1, line.y1), ToPixel(line.x2, line.y2));
  }
  for (const auto& [name, label] : Labels()) {
    if (!label.visible) continue;
    const QFont font = PictureFont(label.font_name, label.font_size);
    const QFontMetricsF metrics(font);
    const QString caption = QString::fromStdString(label.caption).replace("\r\n", "\n");
    const QStringList lines = caption.split('\n');
    double widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    const QPoint at = ToPixel(label.left, label.top);
    const QRectF box(at.x(), at.y(), std::ceil(widest), std::ceil(metrics.height() * lines.size()));
    p.fillRect(box, palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setFont(font);
    for (int i = 0; i < lines.size(); ++i)
      p.drawText(QPointF(box.left(), box.top() + metrics.ascent() + i * metrics.height()), lines[i]);
  }
}

void PictureBox::resizeEvent(QResizeEvent*) { FitImage(); }

void PictureBox::FitImage() {
  const QSize wanted(PixelWidth(), PixelHeight());
  if (image_.size() == wanted) return;
  Flush();
  QImage grown(wanted, QImage::Format_RGB32);
  grown.fill(ToQColor(back_, palette()));
  {
    QPainter p(&grown);
    p.drawImage(0, 0, image_);
  }
  image_ = grown;
}

void PictureBox::Report(MouseAction action, int button, Qt::KeyboardModifiers modifiers, QPointF at) {
  if (on_mouse) on_mouse(action, button, ShiftCode(modifiers), FromPixelX(at.x()), FromPixelY(at.y()));
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
  Report(MouseAction::kDown, ButtonCode(e->button()), e->modifiers(), e->position());
}
void PictureBox::mouseMoveEvent(QMouseEvent* e) {
  Report(MouseAction::kMove, ButtonsCode(e->buttons()), e->modifiers(), e->position());
}
void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  Report(MouseAction::kUp, ButtonCode(e->button()), e->modifiers(), e->position());
}

}  // namespace platform::ui
