/*
 * Converts between FontSpec and QFont, with size 0 standing for no point size.
 */
#include "platform/ui/font_spec.h"

#include <QFont>

namespace platform::ui {

QFont ToQFont(const FontSpec& spec) {
  QFont font(QString::fromStdString(spec.name));
  // Qt rejects sizes of zero or less; skipping them keeps the default size.
  if (spec.size > 0) font.setPointSizeF(spec.size);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikethrough);
  return font;
}

FontSpec FromQFont(const QFont& font) {
  // A font sized in pixels reports -1 points, which becomes 0 here.
  return FontSpec{.name = font.family().toStdString(),
                  .size = font.pointSizeF() > 0 ? font.pointSizeF() : 0,
                  .bold = font.bold(),
                  .italic = font.italic(),
                  .underline = font.underline(),
                  .strikethrough = font.strikeOut()};
}

}  // namespace platform::ui
