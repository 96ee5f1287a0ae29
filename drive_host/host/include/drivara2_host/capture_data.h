#pragma once
// What the capture shares with the rest of the tuning host: the signals the
// drive can record, the capture set-up, the three plot channels and the
// downloaded samples. One instance for the program, on the window thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drivara2 {

inline constexpr int kCaptureSignalCount = 24;  // signal numbers 0..23
inline constexpr int kCapturePlanes = 3;        // 0 values, 1 differences, 2 unused
inline constexpr int kCaptureSampleSlots = 8001;  // samples 0..8000

// 31 slots; 0..23 hold the names of the capturable signals, the rest stay empty.
using CaptureSignalNames = std::array<std::string, 31>;
const CaptureSignalNames& CaptureSignalList();

struct CaptureSetup {
  std::int32_t ByteCount = 32000;   // data bytes of a capture, 4 per value
  std::int16_t ChannelCount = 3;    // channels whose signal is not 0
  double SamplingPeriod = 0.001;    // seconds between two samples of a channel
  std::int16_t DataCaptured = 0;    // -1 once samples were downloaded
  std::int16_t Countdown = 0;       // whole seconds until the drive's capture is done
  std::array<std::int16_t, 4> CapturedSignals{};  // [1..3] at the last download
  std::int16_t CapturedChannelCount = 0;
  double CapturedByteCount = 0;
  double CapturedSamplingPeriod = 0;  // seconds between samples of the last download
};

struct PlotChannel {
  std::int16_t SignalNumber = 0;  // index into CaptureSignalList, 0 = none
  float Multiplier = 1.0f;
  float Offset = 0.0f;
  std::int16_t Centred = 0;
};

// Samples by signal, plane and sample number.
class CaptureSamples {
 public:
  CaptureSamples() : values_(std::size_t{kCaptureSignalCount} * kCapturePlanes * kCaptureSampleSlots) {}
  double& at(int signal, int plane, int sample) { return values_.at(Index(signal, plane, sample)); }
  double at(int signal, int plane, int sample) const { return values_.at(Index(signal, plane, sample)); }

 private:
  static std::size_t Index(int signal, int plane, int sample) {
    return (static_cast<std::size_t>(signal) * kCapturePlanes + static_cast<std::size_t>(plane)) *
               kCaptureSampleSlots +
           static_cast<std::size_t>(sample);
  }
  std::vector<double> values_;
};

struct CaptureData {
  CaptureSetup setup;
  std::array<PlotChannel, 4> channels{};  // [1..3]; [0] unused
  CaptureSamples samples;

  // Start-up values: set-up 32000 bytes, 3 channels of signals 1, 2, 3,
  // 0.001 s, no data; multipliers 1, offsets 0.
  void SetStartupValues();
};

// Data bytes a capture block can carry, and samples a block can hold.
inline constexpr std::int32_t kCaptureBlockBytes = 32000;
inline constexpr int kCaptureBlockSamples = kCaptureBlockBytes / 4;

// Whole samples per channel that `bytes` of a block give on `channels`
// channels: floor(min(bytes, 32000) / 4 / channels); 0 without channels or
// bytes. The download stores exactly this many, and every reader takes no
// more.
int SamplesPerChannel(double bytes, int channels);
// The same for the last download's record.
int CapturedSamplesPerChannel(const CaptureSetup& setup);

// The countdown a started capture needs: ByteCount / 4 / ChannelCount *
// SamplingPeriod seconds, truncated toward zero; 0 for a channel count of 0,
// held at 32767 when longer.
std::int16_t CaptureCountdownSeconds(const CaptureSetup& setup);

// One second of the countdown: returns false when the countdown timer is to
// stop (the countdown had run out); lowers the countdown in every case.
bool CountdownTick(CaptureSetup& setup);

}  // namespace drivara2
