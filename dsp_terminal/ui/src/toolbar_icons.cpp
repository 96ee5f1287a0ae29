/*
 * Paints the program's icons in code instead of loading image files. Each public function fills a
 * transparent pixmap, paints on it and returns it as an icon; the command icons use a 24 by 24
 * grid, the program icon 32 by 32. The two switch functions compose their pictures from shared
 * helpers for a chip, an arrow, a label and a small plot. The helpers leave their pen and brush
 * set on the painter, so each shape sets its own before drawing.
 */
#include "comtera_ui/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace comtera_ui {
namespace {

constexpr int kSize = 24;

const QColor kInk(40, 48, 64);
const QColor kBlue(40, 100, 190);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 60, 40);
const QColor kAmber(220, 150, 30);

void Chip(QPainter& p, QRectF r, const QColor& fill) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(r, 2, 2);
  p.setPen(QPen(kInk, 1.2));
  // Three pins at the quarters of the width, above and below: for a left edge of 9 and a width of
  // 13 they stand at 12.25, 15.5 and 18.75.
  for (int i = 0; i < 3; ++i) {
    const double x = r.left() + r.width() * (i + 1) / 4.0;
    p.drawLine(QPointF(x, r.top() - 2.5), QPointF(x, r.top()));
    p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + 2.5));
  }
}

// Draws the shaft, then a filled head along the unit vector u with n at right angles to it. From
// (14, 16) to (22, 16), u is (1, 0), the tip lies at (23.5, 16) and the base corners at (17.5,
// 19.5) and (17.5, 12.5).
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
  p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  // The lower bound of 1 keeps the division defined when both points coincide.
  const double len = std::max(1.0, std::hypot(d.x(), d.y()));
  const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
  QPainterPath head;
  head.moveTo(to + u * 1.5);
  head.lineTo(to - u * 4.5 + n * 3.5);
  head.lineTo(to - u * 4.5 - n * 3.5);
  head.closeSubpath();
  // Without a pen the head keeps its exact size; the thick shaft pen would widen it.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(head);
}

void Label(QPainter& p, QRectF r, const QString& text, const QColor& c, int px) {
  QFont f("DejaVu Sans");
  // A size in pixels keeps the text in proportion to the fixed grid, whatever the screen's
  // resolution in dots per inch.
  f.setPixelSize(px);
  f.setBold(true);
  p.setFont(f);
  p.setPen(c);
  p.drawText(r, Qt::AlignCenter, text);
}

// Later shapes cover earlier ones, so the order within a case matters: a label follows its chip,
// and arrows come last over the shapes they point at.
void Draw(QPainter& p, CommandIconKind kind) {
  switch (kind) {
    case CommandIconKind::kSelectFile: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(250, 220, 120));
      QPainterPath folder;
      folder.moveTo(2, 7);
      folder.lineTo(9, 7);
      folder.lineTo(11, 9);
      folder.lineTo(21, 9);
      folder.lineTo(21, 20);
      folder.lineTo(2, 20);
      folder.closeSubpath();
      p.drawPath(folder);
      p.setBrush(QColor(255, 236, 160));
      p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(23, 12), QPointF(20, 20), QPointF(2, 20)}));
      break;
    }
    case CommandIconKind::kPortSettings: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(200, 210, 225));
      p.drawPolygon(QPolygonF({QPointF(2, 7), QPointF(22, 7), QPointF(19, 17), QPointF(5, 17)}));
      p.setBrush(kInk);
      // Five dots at x = 6 to 18 and, below, four at 7.5 to 16.5, each set midway between two of
      // the upper row.
      for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(6 + i * 3, 10.5), 1, 1);
      for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(7.5 + i * 3, 14), 1, 1);
      break;
    }
    case CommandIconKind::kRamViaCom:
      Chip(p, QRectF(9, 12, 13, 8), QColor(120, 170, 230));
      Label(p, QRectF(9, 12, 13, 8), "R", Qt::white, 7);
      Arrow(p, QPointF(2, 4), QPointF(13, 10), kBlue);
      break;
    case CommandIconKind::kFlashViaCom:
      Chip(p, QRectF(9, 12, 13, 8), QColor(240, 180, 80));
      Label(p, QRectF(9, 12, 13, 8), "F", Qt::white, 7);
      Arrow(p, QPointF(2, 4), QPointF(13, 10), kAmber);
      break;
    case CommandIconKind::kRamViaLpt:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(200, 210, 225));
      p.drawRect(QRectF(1.5, 2.5, 10, 6));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(3 + i * 2.3, 4.5), QPointF(3 + i * 2.3, 6.5));
      Chip(p, QRectF(9, 12, 13, 8), QColor(120, 170, 230));
      Label(p, QRectF(9, 12, 13, 8), "R", Qt::white, 7);
      Arrow(p, QPointF(7, 9), QPointF(13, 11.5), kGreen);
      break;
    case CommandIconKind::kSymbolData:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2.5, 2.5, 13, 17));
      p.setPen(QPen(kBlue, 1.4));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(5, 6.5 + i * 3.5), QPointF(13, 6.5 + i * 3.5));
      Arrow(p, QPointF(14, 16), QPointF(22, 16), kGreen);
      break;
    case CommandIconKind::kBinaryData:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2.5, 2.5, 13, 17));
      Label(p, QRectF(2.5, 2.5, 13, 8.5), "01", kBlue, 6);
      Label(p, QRectF(2.5, 10, 13, 8.5), "10", kBlue, 6);
      Arrow(p, QPointF(14, 16), QPointF(22, 16), kGreen);
      break;
    case CommandIconKind::kOptions: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(110, 120, 140));
      // With the origin at the centre, one tooth is drawn eight times and turned by 45 degrees,
      // which makes a full circle.
      p.translate(12, 12);
      for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.8, -10, 3.6, 5));
        p.rotate(45);
      }
      // The disc has a radius of 7 and the teeth reach from 5 to 10, so it hides their inner ends
      // and joins them.
      p.drawEllipse(QPointF(0, 0), 7, 7);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(0, 0), 3, 3);
      // Takes the shifted origin back, so later drawing would again use pixmap coordinates.
      p.resetTransform();
      break;
    }
    case CommandIconKind::kHelp:
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(QColor(225, 235, 250));
      p.drawEllipse(QRectF(2, 2, 20, 20));
      Label(p, QRectF(2, 2, 20, 20), "?", kBlue, 14);
      break;
    case CommandIconKind::kAbout:
      p.setPen(QPen(kGreen, 1.4));
      p.setBrush(QColor(225, 245, 230));
      p.drawEllipse(QRectF(2, 2, 20, 20));
      Label(p, QRectF(2, 2, 20, 20), "i", kGreen, 14);
      break;
    case CommandIconKind::kBoard:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(60, 130, 80));
      p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2, 2);
      Chip(p, QRectF(6, 8.5, 10, 7), QColor(40, 40, 40));
      Label(p, QRectF(6, 8.5, 10, 7), "DSP", Qt::white, 4);
      break;
  }
}

// A small plot: axes and one wave inside `r`.
void Plot(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(r);
  QPainterPath wave;
  // Seventeen points, with a full turn each 12 steps, give one and a third waves. The sine is
  // subtracted because y grows downwards: in a box from y = 8.5 with height 13, the crest at i = 3
  // lies at 15 - 4.5 = 10.5.
  for (int i = 0; i <= 16; ++i) {
    const QPointF at(r.left() + 1.5 + (r.width() - 3) * i / 16.0,
                     r.center().y() - (r.height() / 2 - 2) * std::sin(i * 3.14159265 / 6));
    if (i == 0) wave.moveTo(at);
    else wave.lineTo(at);
  }
  // The white brush is still set and would fill the area enclosed by the open curve.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kRed, 1.4));
  p.drawPath(wave);
}

void DrawGraph(QPainter& p, comtera::GraphCommand command) {
  using comtera::GraphCommand;
  switch (command) {
    case GraphCommand::kReadGraphData:
      Plot(p, QRectF(8.5, 8.5, 14, 13));
      Arrow(p, QPointF(1, 3), QPointF(9, 9), kGreen);
      break;
    case GraphCommand::kWriteGraphData:
      Plot(p, QRectF(1.5, 8.5, 14, 13));
      Arrow(p, QPointF(14, 9), QPointF(22, 2), kBlue);
      break;
    case GraphCommand::kOverwriteGraphData:
      Plot(p, QRectF(1.5, 8.5, 14, 13));
      Arrow(p, QPointF(14, 9), QPointF(22, 2), kAmber);
      Label(p, QRectF(15, 10, 9, 12), "!", kAmber, 11);
      break;
    case GraphCommand::kSetArrayParameters:
      Plot(p, QRectF(1.5, 1.5, 14, 13));
      Label(p, QRectF(11, 11, 13, 13), "P", kBlue, 11);
      break;
    case GraphCommand::kDisplayGraph:
      Plot(p, QRectF(1.5, 3.5, 21, 17));
      break;
    case GraphCommand::kReadGraphDataAndOptions:
      Plot(p, QRectF(8.5, 8.5, 14, 13));
      Arrow(p, QPointF(1, 3), QPointF(9, 9), kGreen);
      Label(p, QRectF(0, 12, 9, 12), "O", kBlue, 8);
      break;
    case GraphCommand::kExportGraphData:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2.5, 2.5, 13, 17));
      Label(p, QRectF(2.5, 2.5, 13, 8.5), "1;2", kBlue, 5);
      Label(p, QRectF(2.5, 10, 13, 8.5), "3;4", kBlue, 5);
      Arrow(p, QPointF(14, 16), QPointF(22, 16), kBlue);
      break;
  }
}

}  // namespace

QIcon GraphCommandIcon(comtera::GraphCommand command) {
  QPixmap pm(kSize, kSize);
  // A new pixmap has undefined contents, so it is cleared before painting.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  DrawGraph(p, command);
  // Painting must end before the pixmap is copied into the icon.
  p.end();
  return QIcon(pm);
}

QIcon CommandIcon(CommandIconKind kind) {
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  Draw(p, kind);
  p.end();
  return QIcon(pm);
}

// Draws a rounded dark screen with a prompt on it, using its own 32-pixel canvas rather than
// kSize.
QIcon ProgramIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(30, 40, 55));
  p.drawRoundedRect(QRectF(2, 4, 28, 22), 3, 3);
  QFont f("DejaVu Sans Mono");
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(120, 230, 140));
  p.drawText(QRectF(5, 6, 24, 18), Qt::AlignLeft | Qt::AlignVCenter, ">_");
  p.end();
  return QIcon(pm);
}

}  // namespace comtera_ui
