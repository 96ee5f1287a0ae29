/*
 * Turns stored curve and font settings into Qt pens and fonts, and converts fonts to and from the
 * font dialog's point sizes.
 */
#include "comtera/ui/graph/graph_paint_support.h"

#include <cmath>

namespace comtera::ui {

Qt::PenStyle PenStyleOf(std::int32_t style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

QPen CurvePen(const QColor& colour, std::int32_t weight, std::int32_t style) {
  QPen pen(colour);
  pen.setWidth(weight < 1 ? 1 : weight);
  pen.setStyle(PenStyleOf(style));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QFont ToQFont(const LogFont& f) {
  QFont font(QString::fromLatin1(f.FaceName().c_str()));
  font.setStyleHint(f.FaceName().find("Courier") != std::string::npos ? QFont::Monospace : QFont::SansSerif);
  // The sign of the height is ignored and zero falls back to 13: -16 gives 16 pixels.
  font.setPixelSize(std::max(1, std::abs(f.height == 0 ? 13 : f.height)));
  font.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(f.italic != 0);
  font.setUnderline(f.underline != 0);
  font.setStrikeOut(f.strike_out != 0);
  return font;
}

platform::ui::FontSpec ToFontSpec(const LogFont& f) {
  platform::ui::FontSpec font;
  font.name = f.FaceName();
  // Pixels become points at 96 per inch: a height of -16 gives 12 points.
  font.size = std::abs(f.height) * 72.0 / 96.0;
  font.bold = f.weight >= 600;
  font.italic = f.italic != 0;
  font.underline = f.underline != 0;
  font.strikethrough = f.strike_out != 0;
  return font;
}

// Takes the old font by value so that fields the dialog does not know survive. It reverses
// ToFontSpec for size, 12 points giving -16, but a weight of 600 comes back as 700.
LogFont WithFontSpec(LogFont f, const platform::ui::FontSpec& chosen) {
  f.SetFaceName(chosen.name);
  f.height = -static_cast<std::int32_t>(std::lround(chosen.size * 96.0 / 72.0));
  f.weight = chosen.bold ? 700 : 400;
  f.italic = chosen.italic ? 1 : 0;
  f.underline = chosen.underline ? 1 : 0;
  f.strike_out = chosen.strikethrough ? 1 : 0;
  return f;
}

}  // namespace comtera::ui
