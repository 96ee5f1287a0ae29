#include "platform/ui/picture_canvas.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// The lines of a caption split at CR LF (a lone LF splits too).
template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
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
  const double width = right - left;
  const double height = bottom - top;
  // A scale without extent would map everything to one pixel: refused, the
  // scale stays.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || !std::isfinite(height) ||
      width == 0 || height == 0)
    return;
  scale_left_ = left;
  scale_top_ = top;
  scale_width_ = width;
  scale_height_ = height;
}

double PictureCanvas::ToPixelX(double x) const { return (x - scale_left_) / scale_width_ * PixelWidth(); }
double PictureCanvas::ToPixelY(double y) const { return (y - scale_top_) / scale_height_ * PixelHeight(); }
double PictureCanvas::FromPixelX(double px) const {
  return scale_left_ + px / std::max(PixelWidth(), 1) * scale_width_;
}
double PictureCanvas::FromPixelY(double py) const {
  return scale_top_ + py / std::max(PixelHeight(), 1) * scale_height_;
}

void PictureCanvas::Clear() {
  DoClear();
  current_x_ = scale_left_;
  current_y_ = scale_top_;
}

void PictureCanvas::Line(double x1, double y1, double x2, double y2) {
  if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)) DoLine(x1, y1, x2, y2);
  current_x_ = x2;
  current_y_ = y2;
}

void PictureCanvas::PSet(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) DoPSet(x, y);
  current_x_ = x;
  current_y_ = y;
}

void PictureCanvas::Circle(double x, double y, double radius) {
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(radius)) DoCircle(x, y, std::fabs(radius));
  current_x_ = x;
  current_y_ = y;
}

void PictureCanvas::Print(std::string_view text) {
  if (std::isfinite(current_x_) && std::isfinite(current_y_)) DoPrint(text);
  current_y_ += TextHeight(text);
  current_x_ = scale_left_;
}

double PictureCanvas::WidestLineWidth(std::string_view text, const std::string& font, double size) const {
  double widest = 0;
  ForEachLine(text, [&](std::string_view line) { widest = std::max(widest, TextPixelWidth(line, font, size)); });
  return widest / std::max(PixelWidth(), 1) * scale_width_;
}

double PictureCanvas::TextWidth(std::string_view text) const { return WidestLineWidth(text, font_name_, font_size_); }

double PictureCanvas::TextHeight(std::string_view text) const {
  int lines = 0;
  ForEachLine(text, [&](std::string_view) { ++lines; });
  return lines * TextPixelHeight("X", font_name_, font_size_) / std::max(PixelHeight(), 1) * scale_height_;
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

PictureCanvas::DrawingState PictureCanvas::State() const {
  return {scale_left_, scale_top_, scale_width_, scale_height_, fore_,      fill_,      fill_solid_,
          style_,      mode_,      font_name_,  font_size_,   current_x_, current_y_};
}

void PictureCanvas::SetState(const DrawingState& s) {
  scale_left_ = s.scale_left, scale_top_ = s.scale_top, scale_width_ = s.scale_width, scale_height_ = s.scale_height;
  fore_ = s.fore, fill_ = s.fill, fill_solid_ = s.fill_solid, style_ = s.style, mode_ = s.mode;
  font_name_ = s.font_name, font_size_ = s.font_size;
  current_x_ = s.current_x, current_y_ = s.current_y;
}

bool PictureCanvas::RestoreKept(std::string_view key) {
  // The drawing starts with Clear, which sets the text position.
  DrawingState now = State();
  now.current_x = now.current_y = 0;
  if (kept_.valid && kept_.key == key && kept_.before == now && DoRestoreKept()) {
    SetState(kept_.after);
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
  kept_.valid = DoKeep();
  if (!kept_.valid) return;
  kept_.key = pending_key_;
  kept_.before = pending_before_;
  kept_.after = State();
}

}  // namespace platform::ui
