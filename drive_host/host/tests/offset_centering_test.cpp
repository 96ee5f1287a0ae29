// The plot offset that centres a captured channel.
#include <gtest/gtest.h>

#include "drivara2_host/offset_centering.h"
#include "host_on_lockstep.h"

namespace drivara2 {
namespace {

using testing::HostOnLockstep;

struct Centring : ::testing::Test {
  HostOnLockstep h;
  CaptureData& capture() { return h.capture; }
  void Fill(int signal, int plane, std::initializer_list<double> values) {
    int i = 1;
    for (double v : values) capture().samples.at(signal, plane, i++) = v;
  }
};

TEST_F(Centring, CentresTheChosenPlaneOnce) {
  const struct {
    const char* name;
    int channel;
    bool difference;
    float multiplier;
    std::int32_t byte_count;
    std::int16_t channels;
    const char* box;
    float offset;
  } cases[] = {
      // -1..5 around 2, doubled: -4.
      {"values", 2, false, 2.0f, 7 * 4 * 3, 3, "-4", -4.0f},
      // The difference plane holds 10..20 around 15.
      {"differences", 1, true, 1.0f, 3 * 4 * 3, 3, "-15", -15.0f},
      // Every sample 3.5.
      {"flat", 3, false, 1.0f, 4 * 4 * 1, 1, "-3.5", -3.5f},
      // No channels: no samples read; the limits' centre is 0.
      {"no channels", 2, false, 2.0f, 7 * 4 * 3, 0, "0", 0.0f},
      // A byte count claiming more than the samples held reads only those.
      {"huge count", 2, false, 2.0f, 2000000000, 1, "-4", -4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOnLockstep fresh;
    CaptureData& data = fresh.capture;
    // The live set-up names other signals: the record decides.
    data.channels[1].SignalNumber = 1;
    data.channels[2].SignalNumber = 1;
    data.channels[3].SignalNumber = 1;
    data.setup.CapturedSignals = {0, 5, 6, 7};
    int i = 1;
    for (double v : {-1.0, 0.0, 5.0, 2.0, 1.0, 3.0, 4.0}) data.samples.at(6, 0, i++) = v;
    i = 1;
    for (double v : {10.0, 20.0, 12.0}) data.samples.at(5, 1, i++) = v;
    data.samples.at(5, 0, 1) = 1000;  // the other plane is not read
    for (int k = 1; k <= 4; ++k) data.samples.at(7, 0, k) = 3.5;
    data.samples.at(6, 0, 0) = 1000;  // sample 0 is not read
    data.setup.ByteCount = 4;
    data.setup.ChannelCount = 1;
    data.setup.CapturedByteCount = c.byte_count;
    data.setup.CapturedChannelCount = c.channels;
    data.setup.DataCaptured = kTrue;
    data.channels[static_cast<std::size_t>(c.channel)].Multiplier = c.multiplier;
    const std::string n = std::to_string(c.channel);
    fresh.host.Main()["chkDifference_Data" + n].value = c.difference ? 1 : 0;

    Offset_Centering(fresh.host, static_cast<std::int16_t>(c.channel));
    EXPECT_EQ(fresh.host.Main()["txtOff_Data" + n].text, c.box);
    EXPECT_EQ(data.channels[static_cast<std::size_t>(c.channel)].Offset, c.offset);
    EXPECT_EQ(data.channels[static_cast<std::size_t>(c.channel)].Centred, kTrue);

    // A second press changes nothing.
    data.samples.at(6, 0, 1) = -100;
    data.samples.at(5, 1, 1) = -100;
    fresh.host.Main()["txtOff_Data" + n].text = "kept";
    Offset_Centering(fresh.host, static_cast<std::int16_t>(c.channel));
    EXPECT_EQ(fresh.host.Main()["txtOff_Data" + n].text, "kept");
  }
}

}  // namespace
}  // namespace drivara2
