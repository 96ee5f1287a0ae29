// The main plot's cursor: a line at the pointer, a circle on each curve at
// the nearest sample and the read-out beside the pointer, drawn with the
// white XOR pen so that drawing them again erases them.
#include <cmath>
#include <limits>

#include "drive_capture/main_plot.h"
#include "drive_capture/plot_text.h"

namespace drivara2 {
namespace {

using platform::ui::DrawMode;

constexpr int kLeftButton = 1;

}  // namespace

bool MainPlot::IndexOf(double x, std::int16_t& index) const {
  const double period = Period();
  if (period == 0 || !std::isfinite(period) || !std::isfinite(x)) return false;
  const double k = std::nearbyint(x / period);  // halves to even
  if (!(k >= std::numeric_limits<std::int16_t>::min() && k <= std::numeric_limits<std::int16_t>::max()))
    return false;
  index = static_cast<std::int16_t>(k);
  return true;
}

void MainPlot::CursorLine(double x) {
  const double top = canvas_.ScaleTop();
  canvas_.Line(x, top, x, top + canvas_.ScaleHeight());
}

void MainPlot::MarkerPass(int index, std::string* readout) {
  const int sample = index + 1;
  const double period = Period();
  // The range boxes are read once a pass, not once a channel: a pass runs
  // twice at every cursor move.
  const double radius = (Bound("TMax") - Bound("TMin")) / 150;
  for (int ch = 1; ch <= ChannelCount(); ++ch) {
    const int signal = Signal(ch);
    const bool signal_known = signal >= 0;
    // A cursor in the margins or past the stores marks nothing and reads
    // nothing for the channel, on press, move and release alike.
    const bool in_store = sample >= 0 && sample < kCaptureSampleSlots && signal_known;
    if (in_store) {
      const float y = plot_values_[static_cast<std::size_t>(ch)][static_cast<std::size_t>(sample)];
      canvas_.Circle(index * period, y, radius);
    }
    if (!readout) continue;
    if (signal_known) *readout += CaptureSignalList()[static_cast<std::size_t>(signal)];
    *readout += kChannelColorTags[ch];
    *readout += ":";
    if (in_store)
      *readout += FixedText(static_cast<float>(capture_.samples.at(signal, DifferenceTicked(ch) ? 1 : 0, sample)), 3);
    *readout += "\r\n";
  }
}

void MainPlot::ShowReadout(std::string caption, float x, float y) {
  if (caption.size() >= 2 && caption.compare(caption.size() - 2, 2, "\r\n") == 0) caption.resize(caption.size() - 2);
  platform::ui::ChildLabel& label = canvas_.Label(kReadoutLabel);
  label.caption = std::move(caption);
  label.visible = true;
  const float from_left = x - static_cast<float>(canvas_.ScaleLeft());
  const float half = static_cast<float>(canvas_.ScaleWidth()) * 0.5f;
  label.left = from_left >= half ? x - canvas_.LabelWidth(label) : x;
  label.top = y;
  canvas_.ChildrenChanged();
}

void MainPlot::MouseDown(int button, int, float x, float y) {
  if (capture_.setup.DataCaptured == 0 || cursor_.InputBoxFocused == -1 || button != kLeftButton) return;
  if (cursor_.CursorHeld != 0) return;  // already held: a second cursor would never be erased
  Graph_MouseDown_Process(button, x, y);
  cursor_.CursorHeld = -1;
}

void MainPlot::MouseMove(int buttons, int, float x, float y) {
  if (capture_.setup.DataCaptured == 0 || cursor_.CursorHeld == 0 || buttons != kLeftButton) return;
  Graph_MouseMove_Process(buttons, x, y);
}

void MainPlot::MouseUp(int, int, float x, float y) {
  if (capture_.setup.DataCaptured == 0 || cursor_.CursorHeld == 0) return;
  // Any button ends the cursor as the left one does; a cursor left drawn in
  // XOR would garble every later drawing.
  Graph_MouseUp_Process(kLeftButton, x, y);
  cursor_.CursorHeld = 0;
}

void MainPlot::Graph_MouseDown_Process(int button, float x, float y) {
  if (button != kLeftButton) return;
  canvas_.SetDrawMode(DrawMode::kXorPen);
  cursor_.CursorX = x;
  IndexOf(cursor_.CursorX, cursor_.PreviousIndex);
  IndexOf(x, cursor_.CursorIndex);
  canvas_.SetForeColor(kPlotWhite);
  CursorLine(cursor_.CursorX);
  std::string caption = "Time:" + FixedText(cursor_.CursorIndex * Period(), 5) + "(sec)\r\n";
  MarkerPass(cursor_.PreviousIndex, &caption);
  ShowReadout(std::move(caption), x, y);
}

void MainPlot::Graph_MouseMove_Process(int button, float x, float y) {
  if (button != kLeftButton) return;
  canvas_.SetDrawMode(DrawMode::kXorPen);
  canvas_.SetForeColor(kPlotWhite);
  IndexOf(x, cursor_.CursorIndex);
  IndexOf(cursor_.CursorX, cursor_.PreviousIndex);
  CursorLine(cursor_.CursorX);
  std::string caption = "Time:" + FixedText(cursor_.CursorIndex * Period(), 5) + "(sec)\r\n";
  MarkerPass(cursor_.PreviousIndex, nullptr);
  CursorLine(x);
  MarkerPass(cursor_.CursorIndex, &caption);
  cursor_.CursorX = x;
  ShowReadout(std::move(caption), x, y);
}

void MainPlot::Graph_MouseUp_Process(int button, float, float) {
  if (button != kLeftButton) return;
  canvas_.SetDrawMode(DrawMode::kXorPen);
  canvas_.SetForeColor(kPlotWhite);
  // The line is erased where it was drawn, even when the release comes at
  // another x than the last move.
  CursorLine(cursor_.CursorX);
  MarkerPass(cursor_.CursorIndex, nullptr);
  canvas_.SetDrawMode(DrawMode::kCopyPen);
  canvas_.Label(kReadoutLabel).visible = false;
  canvas_.ChildrenChanged();
}

void MainPlot::DropCursor() {
  Graph_MouseUp_Process(kLeftButton, cursor_.CursorX, 0);
  cursor_.CursorHeld = 0;
}

}  // namespace drivara2
