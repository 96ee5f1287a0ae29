#pragma once
// What the graph views share: colours, pens, fonts and text sizes in Qt terms.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <cstdint>

#include "comtera/graph/graph_window_model.h"
#include "comtera/log_font.h"
#include "platform/ui/font_spec.h"

class QPaintDevice;

namespace comtera::ui {

// 0x00BBGGRR.
inline QColor FromColorRef(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

Qt::PenStyle PenStyleOf(std::int32_t line_style);
QPen CurvePen(const QColor& colour, std::int32_t weight, std::int32_t style);

// A stored font on the screen (its height in pixels).
QFont ToQFont(const LogFont& font);
// The font dialog works in points; the stored font keeps pixels.
platform::ui::FontSpec ToFontSpec(const LogFont& font);
LogFont WithFontSpec(LogFont font, const platform::ui::FontSpec& chosen);

// Text sizes of a Qt font, on the screen or on a paint device.
class QtTextMetrics final : public TextMetrics {
 public:
  explicit QtTextMetrics(const QFont& font) : metrics_(font) {}
  QtTextMetrics(const QFont& font, const QPaintDevice* device) : metrics_(font, device) {}
  int Height() const override { return metrics_.height(); }
  int Width(std::string_view text) const override {
    return metrics_.horizontalAdvance(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  }

 private:
  QFontMetrics metrics_;
};

inline QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace comtera::ui
