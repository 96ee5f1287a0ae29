// The drive's sample words, the sorting of a block into the planes, the
// captured-data record and the CSV text it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "c32_decoder.h"
#include "drive_capture/c32_floating_transfer.h"
#include "drive_capture/capture_controls.h"
#include "drive_link/command_channel.h"
#include "kerv_sim/c32_float.h"

namespace drivara2 {
namespace {

// Checks the path of a captured sample from the drive's four-byte word to a line of CSV text. The
// first two tests decode single words with C32_Float_To_Double and compare the doubles exactly.
// The later ones build a block with Block and a record with Captured, hand both to
// StoreCaptureBlock, and read back the sample planes and the Captured fields of the setup.
// CaptureCsvText is called after StoreCaptureBlock, because it writes from what the store left in
// the record. Inside a block the channels' words take turns, one word per channel in each group.
TEST(C32FloatToDouble, ListedWords) {
  struct Case {
    std::uint8_t b[4];
    double value;
  };
  // The fraction comes first, low byte leading, with the sign in the top bit of the third byte;
  // the fourth byte is a two's-complement exponent e. With the 23-bit fraction f, a positive word
  // is (1 + f) * 2^e and a negative one (-2 + f) * 2^e: 00 00 C0 FD has f = 0.5 and e = -3, so
  // -1.5 / 8 = -0.1875. Exponent byte 0x80 gives zero whatever the fraction holds.
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 1.0},
      {{0x00, 0x00, 0x00, 0x80}, 0.0},
      {{0x34, 0x12, 0xD6, 0x80}, 0.0},
      {{0x00, 0x00, 0x00, 0x01}, 2.0},
      {{0x00, 0x00, 0x40, 0xFF}, 0.75},
      {{0x00, 0x00, 0x80, 0x00}, -2.0},
      {{0x00, 0x00, 0xC0, 0x00}, -1.5},
      {{0x00, 0x00, 0x80, 0xFF}, -1.0},
      {{0x00, 0x00, 0x80, 0xFE}, -0.5},
      {{0x00, 0x00, 0xC0, 0xFD}, -0.1875},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -0.5 - std::ldexp(1.0, -24)},
      {{0xFF, 0xFF, 0x7F, 0x7F}, std::ldexp(2.0 - std::ldexp(1.0, -23), 127)},
      {{0x00, 0x00, 0x80, 0x7F}, -std::ldexp(1.0, 128)},
      {{0x00, 0x00, 0x00, 0x81}, std::ldexp(1.0, -127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(C32_Float_To_Double(c.b[0], c.b[1], c.b[2], c.b[3]), c.value);
  }
}

TEST(C32FloatToDouble, EveryExponentWithRandomFractionsAgainstTheSimulatorsEncoder) {
  std::mt19937 random(33);
  std::uniform_int_distribution<std::uint32_t> fraction(0, (1u << 23) - 1);
  // Exponent -128 is left out because it marks zero and carries no fraction.
  for (int e = -127; e <= 127; ++e) {
    for (int sign = 0; sign <= 1; ++sign) {
      for (int n = 0; n < 8; ++n) {
        // 8388608 is 2^23, so f and the scaled value are exact in a double and the comparisons
        // below need no tolerance.
        const double f = fraction(random) / 8388608.0;
        const double value = std::ldexp(sign ? -2.0 + f : 1.0 + f, e);
        const std::array<std::uint8_t, 4> b = kerv_sim::EncodeC32Float(value);
        ASSERT_EQ(C32_Float_To_Double(b[0], b[1], b[2], b[3]), value) << e << " " << sign;
        ASSERT_EQ(C32_Float_To_Double(b[0], b[1], b[2], b[3]), kerv_sim::testing::DecodeC32(b));
      }
    }
  }
}

// A block of the given values (encoded as the drive does), N = 4 per value
// plus `extra` bytes.
CaptureDownloadState Block(const std::vector<double>& values, int extra = 0) {
  CaptureDownloadState block;
  // The data starts at index 1 of CaptureBytes, and ByteCount counts from there, without slot 0.
  int at = 1;
  for (double v : values)
    for (std::uint8_t b : kerv_sim::EncodeC32Float(v)) block.CaptureBytes[static_cast<std::size_t>(at++)] = b;
  for (int i = 0; i < extra; ++i) block.CaptureBytes[static_cast<std::size_t>(at++)] = 0x55;
  block.ByteCount = static_cast<std::int32_t>(values.size()) * 4 + extra;
  return block;
}

// Makes a record set up for up to three signals, in channels 1 to 3. The startup values already
// put signals into the channels, so those not listed are cleared to 0 by hand, and ChannelCount is
// set to the length of the list.
CaptureData Captured(std::initializer_list<std::int16_t> signals, double period) {
  CaptureData capture;
  capture.SetStartupValues();
  std::size_t k = 1;
  for (std::int16_t s : signals) capture.channels[k++].SignalNumber = s;
  for (; k <= 3; ++k) capture.channels[k].SignalNumber = 0;
  capture.setup.ChannelCount = static_cast<std::int16_t>(signals.size());
  capture.setup.SamplingPeriod = period;
  return capture;
}

TEST(StoreCaptureBlock, SortsWholeGroupsIntoValuesAndDifferences) {
  struct Case {
    const char* name;
    std::initializer_list<std::int16_t> signals;
    int values;
    int extra;
    int per_channel;
  };
  // A group is 4 bytes per channel, and an incomplete last group is dropped: 32000 / 12 gives 2666
  // groups with 8 bytes over, and 7 * 4 + 2 = 30 bytes on two channels give 3 groups, losing the
  // seventh value and the 2 filler bytes.
  const Case cases[] = {
      {"three channels, 32000 bytes", {4, 5, 6}, 8000, 0, 2666},
      {"two channels, 7 samples and 2 bytes", {4, 5}, 7, 2, 3},
      {"one channel", {9}, 5, 0, 5},
      {"empty block", {4, 5}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> values;
    // Multiples of 0.5 in this range are exact in the drive's format, so the stored samples can be
    // compared for equality.
    for (int i = 0; i < c.values; ++i) values.push_back(0.5 * i - 3);
    const CaptureDownloadState block = Block(values, c.extra);
    CaptureData capture = Captured(c.signals, 0.5);
    // A marker one place past the last whole group; it must still be there afterwards, which shows
    // that the store writes no further than the count it returns.
    capture.samples.at(4, 0, c.per_channel + 1) = 77;  // beyond the stored samples
    capture.channels[2].Centred = kTrue;
    EXPECT_EQ(StoreCaptureBlock(capture, block, block.ByteCount), c.per_channel);
    const int channels = static_cast<int>(c.signals.size());
    for (int i = 1; i <= c.per_channel; ++i) {
      for (int j = 1; j <= channels; ++j) {
        const int s = capture.channels[static_cast<std::size_t>(j)].SignalNumber;
        // Sample i of channel j is word (i - 1) * channels + j - 1: with two channels, sample 3 of
        // channel 2 is word 5.
        const double v = values[static_cast<std::size_t>((i - 1) * channels + j - 1)];
        ASSERT_EQ(capture.samples.at(s, 0, i), v);
        // Plane 1 holds the change from the channel's previous sample divided by the period, and 0
        // for the first sample, which has none before it. With two channels the step is 1.0, so
        // 1.0 / 0.5 = 2.
        ASSERT_EQ(capture.samples.at(s, 1, i), i == 1 ? 0.0 : 0.5 * channels / 0.5);
      }
    }
    EXPECT_EQ(capture.samples.at(4, 0, c.per_channel + 1), 77);
    EXPECT_EQ(capture.setup.CapturedChannelCount, channels);
    // The record keeps the byte count as received, remainder included: 30 in the second case,
    // though 24 bytes were stored.
    EXPECT_EQ(capture.setup.CapturedByteCount, block.ByteCount);
    EXPECT_EQ(capture.setup.CapturedSamplingPeriod, 0.5);
    EXPECT_EQ(capture.setup.ByteCount, block.ByteCount);
    EXPECT_EQ(capture.setup.DataCaptured, kTrue);
    EXPECT_EQ(capture.channels[2].Centred, 0);
    EXPECT_EQ(CapturedSamplesPerChannel(capture.setup), c.per_channel);
  }
}

// Channel 1 gets 1 and 3, channel 2 gets 2 and 4, and both write row 7. The difference must come
// from channel 2's own pair, (4 - 2) / 0.001, and not from a mix of the two channels.
TEST(StoreCaptureBlock, SameSignalTwiceTheLaterChannelStandsAndOtherRowsKeepOlderData) {
  CaptureData capture = Captured({7, 7}, 0.001);
  capture.samples.at(8, 0, 1) = 42;
  const CaptureDownloadState block = Block({1, 2, 3, 4});
  StoreCaptureBlock(capture, block, block.ByteCount);
  EXPECT_EQ(capture.samples.at(7, 0, 1), 2);
  EXPECT_EQ(capture.samples.at(7, 0, 2), 4);
  EXPECT_EQ(capture.samples.at(7, 1, 2), (4 - 2) / 0.001);
  EXPECT_EQ(capture.samples.at(8, 0, 1), 42);
}

TEST(StoreCaptureBlock, NoDivisionByZeroAndTheMostNegativeWordStaysFinite) {
  // A loaded NS "0 0 0" counts no channel: nothing stored, nothing to read.
  CaptureData none = Captured({}, 0.001);
  const CaptureDownloadState block = Block({1, 2, 3});
  EXPECT_EQ(StoreCaptureBlock(none, block, block.ByteCount), 0);
  EXPECT_EQ(CapturedSamplesPerChannel(none.setup), 0);
  EXPECT_EQ(CaptureCsvText(none), "Time\r\n");

  // With none of these periods can a rate be formed, so the difference plane must hold 0 instead
  // of an infinity or NaN. The last value, -2^128, lies just beyond the single range and is held
  // at the lowest finite single.
  for (double period : {0.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    CaptureData capture = Captured({3}, period);
    const CaptureDownloadState b = Block({1, 5, -std::ldexp(1.0, 128)});
    StoreCaptureBlock(capture, b, b.ByteCount);
    EXPECT_EQ(capture.samples.at(3, 1, 2), 0.0);
    EXPECT_EQ(capture.samples.at(3, 1, 3), 0.0);
    EXPECT_EQ(capture.samples.at(3, 0, 3), -static_cast<double>(std::numeric_limits<float>::max()));
  }
}

TEST(StoreCaptureBlock, MoreThanABlockCarriesIsHeldAt32000Bytes) {
  std::vector<double> values(8000, 1.25);
  CaptureDownloadState block = Block(values);
  CaptureData capture = Captured({1}, 0.001);
  EXPECT_EQ(StoreCaptureBlock(capture, block, 36000), 8000);
  EXPECT_EQ(capture.setup.ByteCount, 32000);
  EXPECT_EQ(capture.setup.CapturedByteCount, 32000);
}

TEST(CaptureCsv, TheRecordNotTheLiveSetupShapesTheFile) {
  CaptureData capture = Captured({7, 10}, 0.001);
  std::vector<double> values;
  // Even words go to signal 7 and odd ones to signal 10, so the last row holds words 7998 and
  // 7999: -1.5 * 7998 = -11997 and 0.1f * 7999.
  for (int i = 0; i < 8000; ++i) values.push_back(i % 2 ? 0.1f * i : -1.5 * i);
  const CaptureDownloadState block = Block(values);
  StoreCaptureBlock(capture, block, block.ByteCount);
  // A later "Confirm": other signals, one channel, another period.
  capture.channels[1].SignalNumber = 3;
  capture.setup.ChannelCount = 1;
  capture.setup.SamplingPeriod = 0.5;
  // Read from these live fields, the file would have 400 / 4 = 100 rows of one channel; the record
  // still gives 8000 / 2 = 4000 rows and a header.
  capture.setup.ByteCount = 400;

  const std::string csv = CaptureCsvText(capture);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    // Fails unless each line, the last one included, ends in CR LF.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(csv.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 4001u);
  EXPECT_EQ(lines[0], "Time, 7: X1 Feedback Position, 10: X Command Position");
  EXPECT_EQ(lines[1], "0, 0, 0.100000001490116");
  char last[64];
  std::snprintf(last, sizeof last, "3.999, -11997, %.15G", static_cast<double>(0.1f * 7999));
  EXPECT_EQ(lines[4000], last);
}

TEST(CaptureCsv, ThreeChannelsOf32000BytesGive2666Rows) {
  CaptureData capture = Captured({1, 2, 3}, 0.00025);
  const CaptureDownloadState block = Block(std::vector<double>(8000, 2.0));
  StoreCaptureBlock(capture, block, block.ByteCount);
  const std::string csv = CaptureCsvText(capture);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2667);
  // The last row is sample 2666, at 2665 * 0.00025 = 0.66625 s, since time counts from 0 at the
  // first sample.
  EXPECT_NE(csv.find("\r\n0.66625, 2, 2, 2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace drivara2
