/*
 * Paints pictures from scratch with QPainter and returns them as QImage values. Nothing is cached
 * or shared between calls, so a result depends on the arguments alone, and a caller that repaints
 * often would have to keep the image itself. Background and strip take the caller's size; the
 * others have sizes fixed here, and their coordinates are tuned to those sizes. Later strokes
 * cover earlier ones, so the order is face first, then the tick, caption or arrow.
 */
#include "pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace movanta::views {

// The gradient runs from the top left corner to the bottom right one. The fill must cover the
// whole image, because a new QImage holds undefined pixels; an empty size gives a null image on
// which nothing is painted.
QImage BackgroundPicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(0x3A, 0x5F, 0x8F));
  gradient.setColorAt(1, QColor(0x1C, 0x2E, 0x48));
  painter.fillRect(image.rect(), gradient);
  return image;
}

QImage StripPicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  // Both ends have x = 0, so the colour changes only from row to row and the strip looks the same
  // at any width.
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, QColor(0x9C, 0xB4, 0xD8));
  gradient.setColorAt(0.5, QColor(0x4A, 0x6C, 0xA0));
  gradient.setColorAt(1, QColor(0x22, 0x3A, 0x60));
  painter.fillRect(image.rect(), gradient);
  return image;
}

QImage CheckPicture(CheckFace face) {
  constexpr int kSide = 17;
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  // Clears the undefined pixels; the area outside the rounded corners then lets the widget behind
  // show through.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The four faces are two independent choices: hover picks the colours, checked adds the tick.
  const bool hover = face == CheckFace::UncheckedHover || face == CheckFace::CheckedHover;
  const bool checked = face == CheckFace::CheckedHover || face == CheckFace::Checked;
  painter.setPen(QPen(hover ? QColor(0xE0, 0x80, 0x10) : QColor(0x30, 0x40, 0x60), 1.5));
  painter.setBrush(hover ? QColor(0xFF, 0xF4, 0xD8) : Qt::white);
  // The box spans 1.5 to 15.5; with the 1.5 wide pen it reaches 0.75 to 16.25 and stays inside the
  // 17 pixels.
  painter.drawRoundedRect(QRectF(1.5, 1.5, kSide - 3, kSide - 3), 2, 2);
  if (checked) {
    QPainterPath tick;
    tick.moveTo(4.5, 8.5);
    tick.lineTo(7.5, 12.0);
    tick.lineTo(13.0, 4.5);
    painter.setPen(QPen(QColor(0x10, 0x80, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  }
  return image;
}

QImage ApplyPicture(bool pressed_look) {
  QImage image(QSize(96, 40), QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, image.height());
  // Pressing swaps the two ends: light at the top looks raised, dark at the top looks sunken.
  gradient.setColorAt(0, pressed_look ? QColor(0x1E, 0x6E, 0x2E) : QColor(0x4C, 0xB0, 0x5C));
  gradient.setColorAt(1, pressed_look ? QColor(0x4C, 0xB0, 0x5C) : QColor(0x1E, 0x6E, 0x2E));
  painter.fillRect(image.rect(), gradient);
  QFont font("Arial");
  // A pixel size, unlike a point size, does not grow with the screen's resolution, so the caption
  // keeps fitting the fixed image.
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, "Apply");
  return image;
}

namespace {

// A round lamp: a dark rim, a body with a highlight.
void PaintLamp(QPainter& painter, QRectF body, QColor centre, QColor edge) {
  painter.setRenderHint(QPainter::Antialiasing);
  // The highlight sits up and left of the middle. For a 26 wide body the shift is 4.33 each way
  // and the radius 16.25, so the far lower right rim lies past the radius and takes the plain edge
  // colour.
  QRadialGradient glow(body.center() - QPointF(body.width() / 6, body.height() / 6), body.width() / 1.6);
  glow.setColorAt(0, centre);
  glow.setColorAt(1, edge);
  painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
  painter.setBrush(glow);
  painter.drawEllipse(body);
}

}  // namespace

QImage LampImage(LampPicture picture) {
  // Size, the lamp's top, and its colours from centre to edge.
  struct Look {
    QSize size;
    double top;
    QColor centre, edge;
  };
  const Look look = picture == LampPicture::Off  ? Look{{48, 48}, 3.5, QColor(0xB8, 0xB8, 0xB8), QColor(0x55, 0x55, 0x55)}
                    : picture == LampPicture::On ? Look{{34, 34}, 3.5, QColor(0xD0, 0xFF, 0xB0), QColor(0x10, 0xB0, 0x10)}
                                                 : Look{{33, 31}, 2.5, QColor(0xC0, 0xE0, 0xFF), QColor(0x10, 0x50, 0xD0)};
  QImage image(look.size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The same 26 pixel body serves all three looks; in the 48 x 48 image it leaves a white margin
  // to the right and below.
  PaintLamp(painter, QRectF(3.5, look.top, 26, 26), look.centre, look.edge);
  if (picture == LampPicture::Finished) {
    QPainterPath tick;
    tick.moveTo(10.5, 15.5);
    tick.lineTo(15, 20.5);
    tick.lineTo(23, 10);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  }
  return image;
}

QImage JogArrowPicture(bool positive, bool enabled, bool pressed) {
  QImage image(56, 40, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient face(0, 0, 0, image.height());
  face.setColorAt(0, pressed ? QColor(0x90, 0x98, 0xA8) : QColor(0xF0, 0xF2, 0xF6));
  face.setColorAt(1, pressed ? QColor(0xE0, 0xE4, 0xEA) : QColor(0xA8, 0xB0, 0xC0));
  painter.fillRect(image.rect(), face);
  painter.setPen(QPen(QColor(0x40, 0x48, 0x58), 1));
  // Half-pixel coordinates centre the one-pixel pen on the outermost pixels: 0.5 to 55.5 across,
  // so the frame is neither blurred nor cut.
  painter.drawRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1));
  const double mid = image.height() / 2.0;
  QPolygonF arrow;
  if (positive) {
    arrow << QPointF(16, 9) << QPointF(42, mid) << QPointF(16, image.height() - 9);
  } else {
    // The mirror image of the other arrow about the width of 56: 16 becomes 40 and 42 becomes 14.
    arrow << QPointF(40, 9) << QPointF(14, mid) << QPointF(40, image.height() - 9);
  }
  painter.setPen(Qt::NoPen);
  // Enabled affects only the arrow and pressed only the face, so the two combine freely.
  painter.setBrush(enabled ? QColor(0x10, 0x50, 0xB0) : QColor(0xA0, 0xA4, 0xAC));
  painter.drawPolygon(arrow);
  return image;
}

}  // namespace movanta::views
