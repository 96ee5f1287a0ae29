/*
 * Turns drawing calls in the caller's scale into the Do hooks, which draw, and keeps scale, pen,
 * font and text position in state_. Coordinates that are not finite reach no hook, yet still
 * become the current position. Text is measured in pixels line by line, then converted back to
 * scale units. RestoreKept and Keep bracket a drawing: the first puts back the kept picture or
 * notes the starting state, the second stores the finished picture under the same key.
 */
#include "platform/ui/picture_canvas.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// The lines of a caption split at CR LF (a lone LF splits too).
template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
  // fn runs at least once: "a\r\nb" gives "a" and "b", "a\n" gives "a" and an empty line, and an
  // empty text gives one empty line.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace

void PictureCanvas::Scale(double left, double top, double right, double bottom) {
  // Either extent may be negative, which flips the axis: with top 10 and bottom 0 the height is
  // -10, so y = 10 maps to pixel 0 and y = 0 to PixelHeight().
  const double width = right - left;
  const double height = bottom - top;
  // A scale without extent would map everything to one pixel: refused, the
  // scale stays.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || !std::isfinite(height) ||
      width == 0 || height == 0)
    return;
  state_.scale_left = left;
  state_.scale_top = top;
  state_.scale_width = width;
  state_.scale_height = height;
}

double PictureCanvas::ToPixelX(double x) const { return (x - state_.scale_left) / state_.scale_width * PixelWidth(); }
double PictureCanvas::ToPixelY(double y) const { return (y - state_.scale_top) / state_.scale_height * PixelHeight(); }
double PictureCanvas::FromPixelX(double px) const {
  // At least one pixel, so a canvas without extent does not divide by zero.
  return state_.scale_left + px / std::max(PixelWidth(), 1) * state_.scale_width;
}
double PictureCanvas::FromPixelY(double py) const {
  return state_.scale_top + py / std::max(PixelHeight(), 1) * state_.scale_height;
}

void PictureCanvas::Clear() {
  DoClear();
  state_.current_x = state_.scale_left;
  state_.current_y = state_.scale_top;
}

void PictureCanvas::Line(double x1, double y1, double x2, double y2) {
  if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)) DoLine(x1, y1, x2, y2);
  state_.current_x = x2;
  state_.current_y = y2;
}

void PictureCanvas::PSet(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) DoPSet(x, y);
  state_.current_x = x;
  state_.current_y = y;
}

void PictureCanvas::Circle(double x, double y, double radius) {
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(radius)) DoCircle(x, y, std::fabs(radius));
  state_.current_x = x;
  state_.current_y = y;
}

void PictureCanvas::Print(std::string_view text) {
  if (std::isfinite(state_.current_x) && std::isfinite(state_.current_y)) DoPrint(text);
  // Moves down by all lines of the text; on a flipped axis TextHeight is negative, so the next
  // text still lands lower on the screen.
  state_.current_y += TextHeight(text);
  state_.current_x = state_.scale_left;
}

double PictureCanvas::WidestLineWidth(std::string_view text, const std::string& font, double size) const {
  double widest = 0;
  ForEachLine(text, [&](std::string_view line) { widest = std::max(widest, TextPixelWidth(line, font, size)); });
  // Carries the sign of the scale: 50 pixels on a canvas 200 wide with scale width 10 give 2.5,
  // with -10 they give -2.5.
  return widest / std::max(PixelWidth(), 1) * state_.scale_width;
}

double PictureCanvas::TextWidth(std::string_view text) const {
  return WidestLineWidth(text, state_.font_name, state_.font_size);
}

double PictureCanvas::TextHeight(std::string_view text) const {
  int lines = 0;
  ForEachLine(text, [&](std::string_view) { ++lines; });
  return lines * TextPixelHeight("X", state_.font_name, state_.font_size) / std::max(PixelHeight(), 1) *
         state_.scale_height;
}

ChildLabel& PictureCanvas::Label(std::string_view name) {
  auto it = labels_.find(name);
  if (it == labels_.end()) it = labels_.emplace(std::string(name), ChildLabel{}).first;
  return it->second;
}

ChildLine& PictureCanvas::LineObject(std::string_view name) {
  auto it = lines_.find(name);
  if (it == lines_.end()) it = lines_.emplace(std::string(name), ChildLine{}).first;
  return it->second;
}

double PictureCanvas::LabelWidth(const ChildLabel& label) const {
  return WidestLineWidth(label.caption, label.font_name, label.font_size);
}

bool PictureCanvas::RestoreKept(std::string_view key) {
  // The drawing starts with Clear, which sets the text position.
  DrawingState now = state_;
  now.current_x = now.current_y = 0;
  // DoRestoreKept comes last because it overwrites the picture; it may refuse, and then the
  // drawing is noted as a new one.
  if (kept_.valid && kept_.key == key && kept_.before == now && DoRestoreKept()) {
    // Leaves the state as if the drawing had been run, text position included.
    state_ = kept_.after;
    pending_ = false;
    return true;
  }
  pending_key_ = key;
  pending_before_ = now;
  pending_ = true;
  return false;
}

void PictureCanvas::Keep(std::string_view key) {
  // Only a drawing whose start RestoreKept saw can be kept.
  if (!pending_ || pending_key_ != key) {
    pending_ = false;
    return;
  }
  pending_ = false;
  // One picture is kept at a time, so a new key replaces the old one, and a failed DoKeep leaves
  // nothing to restore.
  kept_.valid = DoKeep();
  if (!kept_.valid) return;
  kept_.key = pending_key_;
  kept_.before = pending_before_;
  kept_.after = state_;
}

}  // namespace platform::ui
