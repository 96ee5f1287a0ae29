/*
 * Finds the offset that brings the middle of a captured channel's trace to zero: the extremes of
 * its samples give a midpoint, which is scaled by the channel's multiplier and negated. Channels
 * outside 1 to 3 are ignored, and the Centred flag stops a second run until something clears it.
 */
#include "drivara2_host/offset_centering.h"

#include <algorithm>
#include <string>

#include "drivara2_host/drivara2_host.h"
#include "platform/number_text.h"

namespace drivara2 {

void Offset_Centering(Drivara2Host& host, std::int16_t channel) {
  if (channel < 1 || channel > 3) return;
  CaptureData& capture = host.capture();
  PlotChannel& plot = capture.channels[static_cast<std::size_t>(channel)];
  if (plot.Centred != 0) return;
  const std::string n_text = std::to_string(channel);
  const int plane = host.Main()["chkDifference_Data" + n_text].value == 1 ? 1 : 0;
  // The channel as it was captured, not as the set-up stands now.
  const int signal =
      std::clamp<int>(capture.setup.CapturedSignals[static_cast<std::size_t>(channel)], 0, kCaptureSignalCount - 1);
  double maximum = -1e8, minimum = 1e8;
  const int n = CapturedSamplesPerChannel(capture.setup);
  for (int i = 1; i <= n; ++i) {
    const double s = capture.samples.at(signal, plane, i);
    if (s >= maximum) maximum = s;
    if (s <= minimum) minimum = s;
  }
  // Samples from 2 to 6 with Multiplier 3 give centre 4 and Offset -12. With no samples the two
  // starting values cancel out to centre 0.
  const double centre = (maximum + minimum) / 2;
  plot.Offset = static_cast<float>(-(static_cast<double>(plot.Multiplier) * centre));
  host.Main()["txtOff_Data" + n_text].text = platform::DecimalText(plot.Offset);
  plot.Centred = kTrue;
  host.Changed();
}

}  // namespace drivara2
