/*
 * Paints the three button pictures in code and hands them out by face. Draw builds one image from
 * a size and a Palette. FacePicture keeps the results in function statics, so its first call
 * paints all three, whichever face is asked for, and later calls only pick one.
 */
#include "buttara/face_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace buttara {
namespace {

struct Palette {
  QColor top;
  QColor bottom;
  QColor border;
  bool sunken;  // drawn as held down
};

QImage Draw(QSize size, const Palette& p) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  // Half a pixel in on each side, so that the one-pixel border centred on this line fills whole
  // pixels: a 70 pixel wide image gets a body from 0.5 to 69.5.
  const QRectF body = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  constexpr qreal kRadius = 5;
  QPainterPath shape;
  shape.addRoundedRect(body, kRadius, kRadius);

  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  // Sunken swaps the ends, putting the palette's bottom colour at the top.
  fill.setColorAt(0, p.sunken ? p.bottom : p.top);
  fill.setColorAt(1, p.sunken ? p.top : p.bottom);
  painter.fillPath(shape, fill);

  // A soft sheen on the upper half, or an inner shadow when held down.
  QPainterPath inner;
  inner.addRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5, kRadius - 1.5);
  painter.setPen(QPen(p.sunken ? QColor(0, 0, 0, 60) : QColor(255, 255, 255, 70), 1));
  painter.drawPath(inner);

  painter.setPen(QPen(p.border, 1));
  painter.drawPath(shape);
  return image;
}

}  // namespace

const QImage& FacePicture(Face face) {
  static const QImage kBlue = Draw({70, 30}, {QColor(0x4C, 0x93, 0xE8), QColor(0x1F, 0x62, 0xC6),
                                              QColor(0x17, 0x4C, 0x9C), false});
  static const QImage kGray = Draw({70, 30}, {QColor(0xA8, 0xAE, 0xB6), QColor(0x88, 0x8F, 0x98),
                                              QColor(0x70, 0x76, 0x7F), false});
  static const QImage kRed = Draw({68, 30}, {QColor(0xEE, 0x5E, 0x52), QColor(0xC3, 0x33, 0x29),
                                             QColor(0x96, 0x25, 0x1D), true});
  switch (face) {
    case Face::Blue: return kBlue;
    case Face::Gray: return kGray;
    case Face::Red: return kRed;
  }
  // Reached only by a value outside the enumerators.
  return kBlue;
}

}  // namespace buttara
