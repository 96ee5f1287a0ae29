#include "platform/ui/picture_box.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>
#include <utility>

#include "platform/ui/cosmetic_line.h"
#include "platform/ui/font_spec.h"
#include "laid_out_texts.h"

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

// The copy pen replaces pixels. For an opaque colour "over" does the same
// to the last bit, and the painter draws its lines straight into the image
// then instead of through spans, which halves the cost of a long curve.
QPainter::CompositionMode CopyComposition(DrawMode mode, const QColor& colour) {
  if (mode == DrawMode::kXorPen) return QPainter::RasterOp_SourceXorDestination;
  return colour.alpha() == 255 ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source;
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
  // Of a fixed-pitch face whose printable ASCII characters all advance
  // alike, alone and in a row: the width of such a text is its length
  // times this, to the bit (advances are whole 64ths). 0 otherwise.
  qreal ascii_advance = 0;
};

QFont ResolveFont(const std::string& name, double points);

qreal UniformAsciiAdvance(const QFont& font, const QFontMetricsF& metrics) {
  if (!QFontInfo(font).fixedPitch()) return 0;
  const qreal advance = metrics.horizontalAdvance(QChar('0'));
  QString all;
  for (char16_t c = 0x20; c < 0x7F; ++c) {
    if (metrics.horizontalAdvance(QChar(c)) != advance) return 0;
    all += QChar(c);
  }
  // The characters of numbers and read-outs beside one another too.
  for (const QString& row : {all, QStringLiteral("-0.123456789:()Time(sec)(Red)(Green)(Yellow) AVAWTo.,")})
    if (metrics.horizontalAdvance(row) != advance * row.size()) return 0;
  return advance;
}

const ResolvedFont& CachedFont(const std::string& name, double points) {
  static std::map<std::pair<std::string, double>, ResolvedFont> cache;
  auto it = cache.find({name, points});
  if (it == cache.end()) {
    QFont font = ResolveFont(name, points);
    const QFontMetricsF metrics(font);
    it = cache.emplace(std::pair{name, points}, ResolvedFont{font, metrics, UniformAsciiAdvance(font, metrics)}).first;
  }
  return it->second;
}

// Released with the application, while the fonts they hold still are.
LaidOutTexts& KeptLayouts() {
  static LaidOutTexts* kept = nullptr;
  if (!kept) {
    kept = new LaidOutTexts(512);
    qAddPostRoutine([] {
      delete kept;
      kept = nullptr;
    });
  }
  return *kept;
}

bool PrintableAscii(std::string_view text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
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

bool PictureBox::DoKeep() {
  FitImage();
  Flush();
  // Copied into the kept buffer: sharing it would cost the same copy when
  // the curves are drawn, and a new buffer each time besides.
  if (kept_image_.size() == image_.size() && kept_image_.format() == image_.format() &&
      kept_image_.bytesPerLine() == image_.bytesPerLine())
    std::memcpy(kept_image_.bits(), image_.constBits(), static_cast<std::size_t>(image_.sizeInBytes()));
  else
    kept_image_ = image_.copy();
  kept_back_ = ToQColor(back_, palette()).rgb();
  return true;
}

bool PictureBox::DoRestoreKept() {
  FitImage();
  Flush();
  if (kept_image_.size() != image_.size() || kept_back_ != ToQColor(back_, palette()).rgb()) {
    kept_image_ = QImage();
    DropKept();
    return false;
  }
  if (image_.format() == kept_image_.format() && image_.bytesPerLine() == kept_image_.bytesPerLine())
    std::memcpy(image_.bits(), kept_image_.constBits(), static_cast<std::size_t>(image_.sizeInBytes()));
  else
    image_ = kept_image_.copy();
  update();
  return true;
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
    const QColor colour = ToQColor(ForeColor(), palette());
    QPen pen(colour);
    pen.setWidth(0);  // one pixel, whatever the scale
    pen.setStyle(DrawStyle() == LineStyle::kDotted ? Qt::DotLine : Qt::SolidLine);
    painter_->setPen(pen);
    painter_->setCompositionMode(CopyComposition(GetDrawMode(), colour));
    pen_rgb_ = colour.rgb();
    const bool opaque_copy = GetDrawMode() == DrawMode::kCopyPen && colour.alpha() == 255;
    pen_direct_ = opaque_copy && DrawStyle() == LineStyle::kSolid;
    dots_direct_ = opaque_copy && DrawStyle() == LineStyle::kDotted;
    last_end_valid_ = false;
    pen_color_ = ForeColor();
    pen_style_ = DrawStyle();
    pen_mode_ = GetDrawMode();
    pen_set_ = true;
  }
  return *painter_;
}

// ToPixelX and ToPixelY to the same bits, without their calls: this runs
// for both ends of every curve piece.
QPoint PictureBox::ToPixel(double x, double y) const {
  const double px = (x - ScaleLeft()) / ScaleWidth() * PictureBox::PixelWidth();
  const double py = (y - ScaleTop()) / ScaleHeight() * PictureBox::PixelHeight();
  return {ToPixelInt(px), ToPixelInt(py)};
}

void PictureBox::DoClear() {
  Flush();
  FitImage();
  if (!image_.isDetached()) {
    // Shared with a copy taken of it: a fresh image, not a copy of the
    // drawing only to be overwritten.
    QImage fresh(image_.size(), image_.format());
    fresh.setDotsPerMeterX(image_.dotsPerMeterX());
    fresh.setDotsPerMeterY(image_.dotsPerMeterY());
    fresh.setDevicePixelRatio(image_.devicePixelRatio());
    image_ = fresh;
  }
  image_.fill(ToQColor(back_, palette()));
  update();
}

// The XOR pen works on the image's pixels directly: each pixel of a figure
// is flipped exactly once, so drawing the figure again restores it (and the
// painter's raster-op path is slow for long lines).
namespace {

// The image's pixels as the XOR pen flips them: detached once per figure,
// not once per pixel.
class XorPixels {
 public:
  explicit XorPixels(QImage& image)
      : base_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height()) {}
  void Flip(int x, int y, QRgb bits) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    reinterpret_cast<QRgb*>(base_ + y * stride_)[x] ^= bits;
  }

 private:
  uchar* base_;
  qsizetype stride_;
  int width_, height_;
};

}  // namespace

void PictureBox::XorPixel(int x, int y, QRgb bits) { XorPixels(image_).Flip(x, y, bits); }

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
  const XorPixels pixels(image_);
  for (int n = 0;; ++n) {
    if (!dotted || n % 2 == 0) pixels.Flip(x0, y0, bits);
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
  const XorPixels pixels(image_);
  for (auto [px, py] : ring) pixels.Flip(c.x() + px, c.y() + py, outline);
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
      if (!std::binary_search(ring.begin(), ring.end(), std::pair{px, py})) pixels.Flip(c.x() + px, c.y() + py, inside);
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
  } else if (pen_direct_) {
    // Solid opaque lines straight into the image, pixel for pixel as the
    // painter would set them: the painter's own cost per line is several
    // times that of setting the pixels of a short curve piece.
    uchar* bits = image_.bits();  // the painter has it detached already
    const qsizetype stride = image_.bytesPerLine();
    const int w = image_.width(), h = image_.height();
    const QRgb rgb = pen_rgb_;
    CosmeticLine(a.x(), a.y(), b.x(), b.y(), w, h, [=](std::int64_t x, std::int64_t y) {
      if (x >= 0 && y >= 0 && x < w && y < h) reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb;
    });
  } else if (dots_direct_ && (a.x() == b.x() || a.y() == b.y()) && image_.rect().contains(a) &&
             image_.rect().contains(b)) {
    // A grid line: the painter's dots of a level or upright line lying
    // wholly in the image are every third pixel from its start, both ends
    // included. Lines pending in this pen set the same colour, so the order
    // does not show.
    const QPoint step(b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0, b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0);
    const int length = std::abs(b.x() - a.x()) + std::abs(b.y() - a.y());
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int k = 0; k <= length; k += 3) {
      const QPoint at = a + step * k;
      reinterpret_cast<QRgb*>(bits + at.y() * stride)[at.x()] = pen_rgb_;
    }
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
  const QColor fill = ToQColor(FillColor(), palette());
  const QPainter::CompositionMode mode = p.compositionMode();
  // A fill that is not opaque must replace pixels too.
  const bool replace = FillSolid() && fill.alpha() != 255;
  if (replace) p.setCompositionMode(QPainter::CompositionMode_Source);
  // Only circles fill, so the brush stays between them: setting it anew for
  // every dot of a curve costs more than the dot.
  const QBrush& brush = p.brush();
  if (!FillSolid()) {
    if (brush.style() != Qt::NoBrush) p.setBrush(Qt::NoBrush);
  } else if (brush.style() != Qt::SolidPattern || brush.color() != fill) {
    p.setBrush(fill);
  }
  p.drawEllipse(ToPixel(x, y), r, r);
  if (replace) p.setCompositionMode(mode);
}

void PictureBox::DoPrint(std::string_view text) {
  last_end_valid_ = false;
  QPainter& p = Painter();
  FlushLines();
  const ResolvedFont& font = CachedFont(FontName(), FontSize());
  const QPoint at = ToPixel(CurrentX(), CurrentY());
  if (p.font() != font.font) p.setFont(font.font);
  // Laid out once and kept: a plot's labels come back with every new range.
  // Only for an opaque copy pen and plain text, where the kept layout draws
  // exactly the pixels the text would.
  if ((pen_direct_ || dots_direct_) && PrintableAscii(text)) {
    p.drawStaticText(QPointF(at.x(), at.y()), KeptLayouts().Get(&font, font.font, text));
    return;
  }
  p.drawText(QPointF(at.x(), at.y() + font.metrics.ascent()), QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

double PictureBox::TextPixelWidth(std::string_view text, const std::string& font, double size) const {
  const ResolvedFont& f = CachedFont(font, size);
  // Shaping costs more than the rest of a cursor move together; a
  // fixed-pitch text needs none.
  if (f.ascii_advance > 0 && PrintableAscii(text)) return f.ascii_advance * static_cast<double>(text.size());
  return f.metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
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
    const ResolvedFont& font = CachedFont(label.font_name, label.font_size);
    const QFontMetricsF& metrics = font.metrics;
    const QString caption = QString::fromStdString(label.caption).replace("\r\n", "\n");
    const QStringList lines = caption.split('\n');
    double widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    const QPoint at = ToPixel(label.left, label.top);
    const QRectF box(at.x(), at.y(), std::ceil(widest), std::ceil(metrics.height() * lines.size()));
    p.fillRect(box, palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setFont(font.font);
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
