// "Confirm" and the guards of the set-up boxes: what the operator chose
// becomes the NS group, the capture set-up and one NS line to the drive.
#include <cmath>
#include <limits>

#include "drive_capture/capture_controls.h"
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/plausibility.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

// Rounded half to even and held within the 32-bit range.
std::int32_t RoundedInt32(double value) {
  // Values beyond the range stop at its ends, and NaN fails the first test and so becomes the
  // minimum. The cast below is undefined for either, so both tests must come before it.
  const double r = std::nearbyint(value);
  if (!(r > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

// The largest whole number of base periods within the sampling time, held
// within 0..32767 (a longer time takes the longest the drive can be told).
std::int16_t PeriodMultiple(double sampling_time, double base_us) {
  // The time is in seconds and the base in microseconds: 0.00105 s on a base of 100 gives 10.5,
  // hence 10. The caller has already refused a base that is not above zero, so the division holds.
  const double k = std::floor(sampling_time / base_us * 1e6);
  if (!(k > 0)) return 0;
  if (k >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(k);
}

}  // namespace

// Works from the boxes to the drive: the choices are tidied, written into the NS group, copied
// into the capture set-up and only then sent. Table and set-up therefore keep the new values even
// when the drive does not take the line. Each way out must enable the main window again.
void CaptureControls::cmdNSSetup_Click() {
  host_.SetMainEnabled(false);
  ParameterTable& table = host_.table();
  FormState& main = host_.Main();
  CaptureData& capture = host_.capture();

  // Without the drive's base period nothing can be set up.
  const std::string& ti_text = GroupElement(table.Find("TI"), 1);
  const double base_us = platform::LeadingNumberValue(ti_text);
  if (!platform::IsNumberText(ti_text) || !(base_us > 0)) {
    host_.Box(kNotLoadedText, MessageIcon::Exclamation);
    host_.SetMainEnabled(true);
    return;
  }

  FormControl& list1 = main["NSDataCombo1"];
  FormControl& list2 = main["NSDataCombo2"];
  FormControl& list3 = main["NSDataCombo3"];
  // Closes a gap, so that the chosen signals fill the channels from 1 upwards; the download
  // unpacks channels 1 to ChannelCount in turn.
  if (list3.list_index > 0 && list2.list_index == 0) {
    list2.list_index = list3.list_index;
    list3.list_index = 0;
  }
  std::int16_t channels = 1;
  if (list2.list_index > 0) ++channels;
  if (list3.list_index > 0) ++channels;
  capture.setup.ChannelCount = channels;

  double total = platform::LeadingNumberValue(main["txtTotalDataNumber"].text);
  if (channels == 1) {
    if (total > 7996) total = 7996;
  } else {
    // Each channel must get equally many samples, so the total drops to a multiple of the channel
    // count: 3001 for two channels becomes 3000. For three, 8000 becomes 7998 and is then held at
    // 7995, itself a multiple of 3.
    total = std::trunc(std::nearbyint(total) / channels) * channels;
    const double most = channels == 3 ? 7995 : 7996;
    if (total > most) total = most;
  }
  main["txtTotalDataNumber"].text = platform::DecimalText(total);

  ParameterGroup& ns = *table.Find("NS");
  if (ns.empty()) ns.push_back("NS");
  if (ns.size() < 6) ns.resize(6);  // a short group grows to five elements
  const int positions[3] = {list1.list_index, list2.list_index, list3.list_index};
  // A list position doubles as the signal number, and a list without a selection (-1) counts as 0.
  for (std::size_t k = 1; k <= 3; ++k) ns[k] = std::to_string(positions[k - 1] < 0 ? 0 : positions[k - 1]);
  ns[4] = platform::DecimalText(total + 4);

  const std::string& time_text = main["txtSamplingTime"].text;
  if (!platform::IsNumberText(time_text)) {
    ns[5] = "1";
  } else {
    // A time shorter than one base period gives 0, which is raised to 1.
    const std::int16_t k = PeriodMultiple(platform::LeadingNumberValue(time_text), base_us);
    ns[5] = k == 0 ? "1" : std::to_string(k);
  }
  const double period = base_us * platform::LeadingNumberValue(ns[5]) * 1e-6;
  main["txtSamplingTime"].text = platform::DecimalText(platform::RoundHalfEven(period, 5));

  for (std::size_t k = 1; k <= 3; ++k)
    capture.channels[k].SignalNumber =
        static_cast<std::int16_t>(std::nearbyint(platform::LeadingNumberValue(ns[k])));
  // Four bytes per sample, without the 4 added to ns[4] above: 3000 samples give 12000 bytes.
  capture.setup.ByteCount = RoundedInt32((platform::LeadingNumberValue(ns[4]) - 4) * 4);
  // Read back from the box, so the set-up carries the same five-place rounding the operator sees.
  capture.setup.SamplingPeriod = platform::LeadingNumberValue(main["txtSamplingTime"].text);
  host_.Changed();

  std::string line = "NS";
  for (std::size_t k = 1; k <= 5; ++k) line += " " + ns[k];
  line += "\r";
  if (host_.ExchangeTaken(line, host_.link().Exchange(line, 10)))
    host_.Box("Data capturing parameters are set up successfully!", MessageIcon::None);
  // Cleared whatever the drive answered, because the NS group in the table has already changed.
  host_.ParametersSaved = kFalse;
  host_.SetMainEnabled(true);
}

void CaptureControls::txtTotalDataNumber_LostFocus() {
  FormControl& box = host_.Main()["txtTotalDataNumber"];
  // Whole samples only: 2999.7 becomes 2999, while 0.5 falls to 0 and so takes the default of
  // 3000.
  double v = std::floor(platform::LeadingNumberValue(box.text));
  if (v <= 0) v = 3000;
  if (v > 8000) v = 8000;
  box.text = platform::DecimalText(v);
  host_.Changed();
}

void CaptureControls::NSDataCombo1_GotFocus() { remembered_channel1_ = host_.Main()["NSDataCombo1"].list_index; }

// Position 0 is not accepted for channel 1: the selection held when the list got the focus comes
// back.
void CaptureControls::NSDataCombo1_LostFocus() {
  FormControl& list = host_.Main()["NSDataCombo1"];
  if (list.list_index == 0) {
    list.list_index = remembered_channel1_;
    host_.Changed();
  }
}

// The countdown starts only once the drive has taken the command; cmdPlot_Click later waits on it
// before it downloads.
void CaptureControls::cmdCB_Click() {
  host_.SetMainEnabled(false);
  if (host_.ParametersLoaded != kTrue) {
    host_.Box(kNotLoadedText, MessageIcon::Exclamation);
  } else if (host_.ExchangeTaken("CB\r", host_.link().Exchange("CB\r", 5))) {
    host_.Start_Capture_Countdown();
  }
  host_.SetMainEnabled(true);
}

}  // namespace drivara2
