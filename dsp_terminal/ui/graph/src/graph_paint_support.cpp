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
  font.setPixelSize(std::max(1, std::abs(f.height == 0 ? 13 : f.height)));
  font.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(f.italic != 0);
  font.setUnderline(f.underline != 0);
  font.setStrikeOut(f.strike_out != 0);
  return font;
}

platform::ui::FontSpec ToFontSpec(const LogFont& f) {
  platform::ui::FontSpec spec;
  spec.name = f.FaceName();
  spec.size = std::abs(f.height) * 72.0 / 96.0;
  spec.bold = f.weight >= 600;
  spec.italic = f.italic != 0;
  spec.underline = f.underline != 0;
  spec.strikethrough = f.strike_out != 0;
  return spec;
}

LogFont WithFontSpec(LogFont f, const platform::ui::FontSpec& spec) {
  f.SetFaceName(spec.name);
  f.height = -static_cast<std::int32_t>(std::lround(spec.size * 96.0 / 72.0));
  f.weight = spec.bold ? 700 : 400;
  f.italic = spec.italic ? 1 : 0;
  f.underline = spec.underline ? 1 : 0;
  f.strike_out = spec.strikethrough ? 1 : 0;
  return f;
}

}  // namespace comtera::ui
