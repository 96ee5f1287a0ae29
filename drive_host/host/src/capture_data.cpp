/*
 * Holds the capture's signal names and start values and does the arithmetic on its size and
 * duration. A sample takes four bytes and the channels share the block evenly, which both the
 * sample count and the countdown build on.
 */
#include "drivara2_host/capture_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace drivara2 {

const CaptureSignalNames& CaptureSignalList() {
  static const CaptureSignalNames names = {
      "0: None",
      "1: Sensor X1_A",
      "2: Sensor X1_B",
      "3: Sensor X2_A",
      "4: Sensor X2_B",
      "5: Sensor Y_A",
      "6: Sensor Y_B",
      "7: X1 Feedback Position",
      "8: X2 Feedback Position",
      "9: Y Feedback Position",
      "10: X Command Position",
      "11: Y Command Position",
      "12: Rotary Position Error (Old)",
      "13: X Position Error (Old)",
      "14: Y Position Error (Old)",
      "15: Rotary Command Force",
      "16: X Command Force",
      "17: Y Command Force",
      "18: Rotary Position Error",
      "19: X Position Error",
      "20: Y Position Error",
      "21: X Feed Forward",
      "22: Y Feed Forward",
      "23: Y Feed Forward",
  };
  return names;
}

void CaptureData::SetStartupValues() {
  setup.ByteCount = 32000;
  setup.ChannelCount = 3;
  setup.SamplingPeriod = 0.001;
  setup.DataCaptured = 0;
  // Channels are numbered from 1, so index 0 of the array is not set here.
  for (int k = 1; k <= 3; ++k) {
    channels[static_cast<std::size_t>(k)].SignalNumber = static_cast<std::int16_t>(k);
    channels[static_cast<std::size_t>(k)].Multiplier = 1.0f;
    channels[static_cast<std::size_t>(k)].Offset = 0.0f;
  }
}

// 32000 bytes over 3 channels give 2666 samples each, the fraction dropped, if the block limit
// allows that many bytes. The negated test also turns a NaN byte count into 0.
int SamplesPerChannel(double bytes, int channels) {
  if (channels <= 0 || !(bytes > 0)) return 0;
  const double held = std::min(bytes, static_cast<double>(kCaptureBlockBytes));
  return static_cast<int>(std::floor(held / 4.0 / channels));
}

int CapturedSamplesPerChannel(const CaptureSetup& setup) {
  return SamplesPerChannel(setup.CapturedByteCount, setup.CapturedChannelCount);
}

std::int16_t CaptureCountdownSeconds(const CaptureSetup& setup) {
  // A set-up without channels records nothing: nothing to wait for.
  if (setup.ChannelCount == 0) return 0;
  // The start values give 32000 / 4 / 3 * 0.001 = 2.67, cut to 2 seconds.
  const double seconds =
      std::trunc(static_cast<double>(setup.ByteCount) / 4.0 / setup.ChannelCount * setup.SamplingPeriod);
  constexpr double kMax = std::numeric_limits<std::int16_t>::max();
  // Written as a negation so that NaN ends at the maximum too, before the cast.
  if (!(seconds <= kMax)) return std::numeric_limits<std::int16_t>::max();
  if (seconds < -kMax) return static_cast<std::int16_t>(-kMax);
  return static_cast<std::int16_t>(seconds);
}

bool CountdownTick(CaptureSetup& setup) {
  // Tested before the decrement: a countdown of 2 keeps running for two ticks and stops on the
  // third.
  const bool keep_running = setup.Countdown > 0;
  if (setup.Countdown > std::numeric_limits<std::int16_t>::min()) --setup.Countdown;
  return keep_running;
}

}  // namespace drivara2
