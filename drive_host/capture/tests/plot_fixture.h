#pragma once
// A main plot over a recording canvas, with a capture of one channel whose
// samples the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive_capture/main_plot.h"
#include "drivara2_host/drivara2_host.h"
#include "platform/ui/recording_canvas.h"

namespace drivara2::plot_test {

using platform::ui::DrawnPrimitive;
using platform::ui::PrimitiveKind;

// The main window's form as the program declares it.
inline FormState MainWindowForm() {
  FormState form;
  form.DeclareAll(kMainWindowControls);
  return form;
}

struct PlotFixture : ::testing::Test {
  CaptureData capture;
  FormState form = MainWindowForm();
  platform::ui::RecordingCanvas canvas{800, 400};
  MainPlot plot{capture, form, canvas};

  PlotFixture() {
    capture.SetStartupValues();
    for (int k = 1; k <= 3; ++k) capture.channels[static_cast<std::size_t>(k)].SignalNumber = static_cast<std::int16_t>(k);
  }

  // Channel 1 (signal 1) alone with these samples from sample 1 on.
  void OneChannel(const std::vector<double>& samples, double period = 1) {
    capture.setup.ChannelCount = 1;
    capture.setup.ByteCount = static_cast<std::int32_t>(4 * samples.size());
    capture.setup.SamplingPeriod = period;
    for (std::size_t j = 0; j < samples.size(); ++j) capture.samples.at(1, 0, static_cast<int>(j + 1)) = samples[j];
    Downloaded();
  }

  // The set-up recorded as a download records it: the plot reads the record.
  void Downloaded() {
    CaptureSetup& setup = capture.setup;
    for (std::size_t k = 1; k <= 3; ++k) setup.CapturedSignals[k] = capture.channels[k].SignalNumber;
    setup.CapturedChannelCount = setup.ChannelCount;
    setup.CapturedByteCount = setup.ByteCount;
    setup.CapturedSamplingPeriod = setup.SamplingPeriod;
    setup.DataCaptured = -1;
  }

  void Range(const std::string& t_min, const std::string& t_max, const std::string& y_min, const std::string& y_max) {
    form["TMin"].text = t_min;
    form["TMax"].text = t_max;
    form["YMin"].text = y_min;
    form["YMax"].text = y_max;
  }

  std::vector<DrawnPrimitive> Lines() const { return canvas.Of(PrimitiveKind::kLine); }
};

}  // namespace drivara2::plot_test
