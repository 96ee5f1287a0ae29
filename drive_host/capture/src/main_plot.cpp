// The redraw entry of the main plot and its automatic range.
#include <algorithm>
#include <cmath>
#include <limits>

#include "drive_capture/main_plot.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::DecimalText;
using platform::LeadingNumberValue;

// Beyond single precision a plotted value is held at the largest single,
// and the curve's clipping trims it to the range.
float PlotSingle(double value) {
  constexpr double kMost = std::numeric_limits<float>::max();
  // Clamp hands a NaN back unchanged, so it becomes 0 first; an infinity passes this test and ends
  // at plus or minus the largest single.
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -kMost, kMost));
}

}  // namespace

MainPlot::MainPlot(CaptureData& capture, FormState& form, platform::ui::PictureCanvas& canvas)
    : capture_(capture), form_(form), canvas_(canvas), plot_values_(4) {
  for (auto& row : plot_values_) row.fill(0.0f);
}

// The range lives as text in the form's boxes and is parsed anew at each call, so a bound just
// written is in force at once. A missing box counts as 0.
double MainPlot::Bound(const char* box) const {
  const FormControl* control = form_.Find(box);
  return control ? LeadingNumberValue(control->text) : 0.0;
}

// Channels are numbered from 1, so the limit of 3 keeps them inside the four rows of plot_values_.
int MainPlot::ChannelCount() const { return std::clamp<int>(capture_.setup.CapturedChannelCount, 0, 3); }

// A signal number outside the list becomes -1, which callers test before they index the sample
// store with it.
int MainPlot::Signal(int channel) const {
  const int signal = capture_.setup.CapturedSignals.at(static_cast<std::size_t>(channel));
  return signal >= 0 && signal < kCaptureSignalCount ? signal : -1;
}

int MainPlot::Samples() const { return CapturedSamplesPerChannel(capture_.setup); }

double MainPlot::Period() const { return capture_.setup.CapturedSamplingPeriod; }

bool MainPlot::DifferenceTicked(int channel) const {
  const FormControl* box = form_.Find("chkDifference_Data" + std::to_string(channel));
  return box && box->value != 0;
}

void MainPlot::Graphic_Display(bool auto_scale) {
  // A redraw under a held cursor would leave its XOR figures to garble the
  // next move: the cursor goes first, and graphs draw with the copy pen.
  if (cursor_.CursorHeld != 0) DropCursor();
  canvas_.SetDrawMode(platform::ui::DrawMode::kCopyPen);

  // The order matters: Auto_Scale searches the values computed here, and the frame then reads the
  // range boxes that Auto_Scale wrote.
  Compute_Plot_Values();
  const int channels = ChannelCount();
  if (auto_scale) Auto_Scale(channels);
  Graph_Frame_Draw();
  for (int k = 1; k <= channels; ++k) Curve_Draw(k);
}

void MainPlot::Compute_Plot_Values() {
  const int channels = ChannelCount();
  const int samples = Samples();
  for (int k = 1; k <= channels; ++k) {
    const PlotChannel& channel = capture_.channels[static_cast<std::size_t>(k)];
    const int signal = Signal(k);
    if (signal < 0) continue;
    const int plane = DifferenceTicked(k) ? 1 : 0;
    PlotChannelValues& values = plot_values_[static_cast<std::size_t>(k)];
    for (int j = 1; j <= samples; ++j)
      values[static_cast<std::size_t>(j)] = PlotSingle(
          static_cast<double>(channel.Multiplier) * capture_.samples.at(signal, plane, j) +
          static_cast<double>(channel.Offset));
  }
}

// The peak is rounded to one leading digit, and its side of zero gets twice the room of the other.
// A peak of 37 has unit 10 and rounds to 40, giving YMax 80 and YMin -40; a peak of -37 gives 40
// and -80.
void MainPlot::Auto_Scale(int channel_count) {
  const int c = std::clamp(channel_count, 0, 3);
  form_["TMin"].text = "0";
  const int samples = SamplesPerChannel(capture_.setup.CapturedByteCount, c);
  const double span = samples * Period();
  if (std::isfinite(span)) {
    form_["TMax"].text = DecimalText(platform::RoundHalfEven(span, 1));
    // A very short span rounds to 0, which would leave TMax equal to TMin.
    if (LeadingNumberValue(form_["TMax"].text) == 0) form_["TMax"].text = "10";
  }

  // The peak: the largest magnitude, the first met among equals.
  float m = 0.0f;
  // Samples form the outer loop, so among equal magnitudes the earliest sample wins, then the
  // lowest channel; its sign decides which side gets the double room.
  for (int j = 1; j <= samples; ++j)
    for (int k = 1; k <= c; ++k) {
      const float v = plot_values_[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
      if (std::fabs(m) < std::fabs(v)) m = v;
    }
  double peak = m;
  if (peak != 0) {
    const double e = std::trunc(std::log10(std::fabs(peak)));
    const double unit = std::pow(10.0, e);
    const double rounded = std::nearbyint(peak / unit) * unit;  // halves to even
    if (std::isfinite(rounded)) {
      peak = rounded;
      if (peak > 0) {
        form_["YMax"].text = DecimalText(std::trunc(2 * peak) + 0.0);
        // Adding 0.0 turns a negative zero into plain zero before it becomes text.
        form_["YMin"].text = DecimalText(-std::trunc(peak) + 0.0);
      } else if (peak < 0) {
        form_["YMax"].text = DecimalText(-std::trunc(peak) + 0.0);
        form_["YMin"].text = DecimalText(std::trunc(2 * peak) + 0.0);
      }
    }
  }
  // Tested again after the rounding, which can itself give 0: a peak of 0.3 has unit 1 and rounds
  // to 0.
  if (peak == 0) {
    form_["YMax"].text = "100";
    form_["YMin"].text = "-100";
  }
  const double top = Bound("YMax");
  const double bottom = Bound("YMin");
  // Truncation can make both bounds 0: a peak of 0.06 rounds to 0.1, and both 0.1 and 0.2 truncate
  // to 0.
  if (top == bottom || top > 10000000 || bottom < -10000000) {
    form_["YMax"].text = "1000";
    form_["YMin"].text = "-1000";
  }
}

}  // namespace drivara2
