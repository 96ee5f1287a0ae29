#include "pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace movanta::views {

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
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool hover = face == CheckFace::UncheckedHover || face == CheckFace::CheckedHover;
  const bool checked = face == CheckFace::CheckedHover || face == CheckFace::Checked;
  painter.setPen(QPen(hover ? QColor(0xE0, 0x80, 0x10) : QColor(0x30, 0x40, 0x60), 1.5));
  painter.setBrush(hover ? QColor(0xFF, 0xF4, 0xD8) : Qt::white);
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
  gradient.setColorAt(0, pressed_look ? QColor(0x1E, 0x6E, 0x2E) : QColor(0x4C, 0xB0, 0x5C));
  gradient.setColorAt(1, pressed_look ? QColor(0x4C, 0xB0, 0x5C) : QColor(0x1E, 0x6E, 0x2E));
  painter.fillRect(image.rect(), gradient);
  QFont font("Arial");
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, "Apply");
  return image;
}

}  // namespace movanta::views
