/*
 * Derives the base units of dialog layouts from a font's metrics, and makes the font for such
 * dialogs.
 */
#include "platform/ui/dialog_units.h"

#include <QFontMetrics>

namespace platform::ui {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // 52 letters over 26 is twice the average width, so this halves it rounding up: 338 pixels give
  // 13, then 7.
  base_x_ = (letters / 26 + 1) / 2;
  base_y_ = metrics.height();
  if (base_x_ < 1) base_x_ = 1;
  if (base_y_ < 1) base_y_ = 1;
}

QFont DialogFont(int points) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points);
  return font;
}

}  // namespace platform::ui
