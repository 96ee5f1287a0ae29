/*
 * Builds the start window from a picture painted in code, a read-only text box and the start
 * button. The button has no action here; the owner connects to it through StartButton.
 */
#include "splash_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvesto::views {
namespace {

// A forcer over the magnet grid with its six Hall sensors.
QPixmap Picture() {
  QPixmap pixmap(200, 150);
  pixmap.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) {
      // Neighbouring tiles alternate in colour because row plus column switches between even and
      // odd. Steps of 23 by 22 leave 2-pixel gaps between tiles of 21 by 20, and the last tile
      // ends near 192, 140, inside the pixmap.
      p.setBrush((row + col) % 2 ? QColor(0x50, 0x60, 0x90) : QColor(0xB0, 0x40, 0x40));
      p.setPen(Qt::NoPen);
      p.drawRect(10 + col * 23, 10 + row * 22, 21, 20);
    }
  // Painted after the tiles with alpha 220 of 255, so the grid shows faintly through the plate.
  p.setBrush(QColor(0xE0, 0xE0, 0xD0, 220));
  p.setPen(QPen(Qt::black, 2));
  p.drawRoundedRect(50, 35, 100, 80, 6, 6);
  p.setBrush(QColor(0xF0, 0xC0, 0x20));
  const QPoint sensors[] = {{65, 50}, {85, 50}, {65, 100}, {85, 100}, {135, 60}, {135, 90}};
  for (const QPoint& s : sensors) p.drawEllipse(s, 6, 6);
  return pixmap;
}

}  // namespace

QString SplashForm::InfoText() {
  return QStringLiteral("VELKO VOLQ COMPENSATION TOOL\r\nVersion 1.1\r\nUpdate: July.4.2003");
}

SplashForm::SplashForm() {
  setWindowTitle("VOLQ Compensation Tool");
  auto* picture = new QLabel;
  picture->setPixmap(Picture());
  auto* info = new QPlainTextEdit;
  info->setReadOnly(true);
  info->setPlainText(InfoText());
  info->setMinimumWidth(240);
  start_ = new QPushButton("Start Compensation Tool");
  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addWidget(info);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(start_);
  resize(500, 220);
}

}  // namespace halvesto::views
