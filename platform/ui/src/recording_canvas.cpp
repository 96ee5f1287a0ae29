/*
 * Draws nothing: each drawing hook appends a primitive to log, stamped by Base with the pen and
 * font in force at that moment. Coordinates are stored in scale units as they were given, not in
 * pixels. Text is measured by fixed sizes per character and line, so results do not depend on the
 * fonts installed.
 */
#include "platform/ui/recording_canvas.h"

#include <algorithm>

namespace platform::ui {

DrawnPrimitive RecordingCanvas::Base(PrimitiveKind kind) const {
  DrawnPrimitive p;
  p.kind = kind;
  p.color = ForeColor();
  p.style = DrawStyle();
  p.mode = GetDrawMode();
  p.font_name = FontName();
  p.font_size = FontSize();
  return p;
}

// Logged like the rest: entries made before a clear stay.
void RecordingCanvas::DoClear() { log.push_back(Base(PrimitiveKind::kClear)); }

void RecordingCanvas::DoLine(double x1, double y1, double x2, double y2) {
  DrawnPrimitive p = Base(PrimitiveKind::kLine);
  p.x1 = x1;
  p.y1 = y1;
  p.x2 = x2;
  p.y2 = y2;
  log.push_back(p);
}

void RecordingCanvas::DoPSet(double x, double y) {
  DrawnPrimitive p = Base(PrimitiveKind::kPoint);
  p.x1 = x;
  p.y1 = y;
  log.push_back(p);
}

void RecordingCanvas::DoCircle(double x, double y, double radius) {
  DrawnPrimitive p = Base(PrimitiveKind::kCircle);
  p.x1 = x;
  p.y1 = y;
  p.radius = radius;
  log.push_back(p);
}

void RecordingCanvas::DoPrint(std::string_view text) {
  DrawnPrimitive p = Base(PrimitiveKind::kText);
  // The hook runs before Print advances the position, so this is where the text starts.
  p.x1 = CurrentX();
  p.y1 = CurrentY();
  p.text = std::string(text);
  log.push_back(p);
}

double RecordingCanvas::TextPixelWidth(std::string_view text, const std::string&, double size) const {
  // Proportional to the font size, with 8 as the unit: three characters at size 16 are 6 *
  // kCharPixels wide. Bytes are counted, so a multi-byte UTF-8 character counts more than once.
  return static_cast<double>(text.size()) * kCharPixels * size / 8;
}

double RecordingCanvas::TextPixelHeight(std::string_view, const std::string&, double size) const {
  return kLinePixels * size / 8;
}

std::vector<DrawnPrimitive> RecordingCanvas::Of(PrimitiveKind kind) const {
  std::vector<DrawnPrimitive> out;
  std::copy_if(log.begin(), log.end(), std::back_inserter(out),
               [kind](const DrawnPrimitive& p) { return p.kind == kind; });
  return out;
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const DrawnPrimitive& p : log)
    if (p.kind == PrimitiveKind::kText) out.push_back(p.text);
  return out;
}

}  // namespace platform::ui
