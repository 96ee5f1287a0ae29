#include "platform/ui/picture_box.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/ui/font_spec.h"

namespace platform::ui {
namespace {

// Pixels far outside the box still draw their visible part; beyond this the
// integer pixel grid would overflow.
constexpr double kPixelLimit = 1 << 20;

int ToPixelInt(double p) { return static_cast<int>(std::lround(std::clamp(p, -kPixelLimit, kPixelLimit))); }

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

void PictureBox::Flush() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
  pen_set_ = false;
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
    QPen pen(ToQColor(ForeColor(), palette()));
    pen.setWidth(0);  // one pixel, whatever the scale
    pen.setStyle(DrawStyle() == LineStyle::kDotted ? Qt::DotLine : Qt::SolidLine);
    painter_->setPen(pen);
    painter_->setCompositionMode(GetDrawMode() == DrawMode::kXorPen ? QPainter::RasterOp_SourceXorDestination
                                                                    : QPainter::CompositionMode_Source);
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

void PictureBox::DoLine(double x1, double y1, double x2, double y2) {
  QPainter& p = Painter();
  const QPoint a = ToPixel(x1, y1);
  const QPoint b = ToPixel(x2, y2);
  if (a == b)
    p.drawPoint(a);
  else
    p.drawLine(a, b);
}

void PictureBox::DoPSet(double x, double y) { Painter().drawPoint(ToPixel(x, y)); }

void PictureBox::DoCircle(double x, double y, double radius) {
  QPainter& p = Painter();
  const int r = ToPixelInt(std::fabs(radius / ScaleWidth() * PixelWidth()));
  p.setBrush(FillSolid() ? QBrush(ToQColor(FillColor(), palette())) : QBrush(Qt::NoBrush));
  p.drawEllipse(ToPixel(x, y), r, r);
  p.setBrush(Qt::NoBrush);
}

void PictureBox::DoPrint(std::string_view text) {
  QPainter& p = Painter();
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
