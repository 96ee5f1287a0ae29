// What the Hall-sensor tool relies on: lower-case commands ended by LF, the
// "oa" pair, and calibration readings that follow the drive's position.
#include <gtest/gtest.h>

#include "engine_talk.h"
#include "kerv_sim/sensor_status.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

TEST(SensorToolCommands, OaStoresTwoNumbersAndAnswersThem) {
  EngineTalk drive;
  // The echo keeps the case the host typed but not its LF, and the answer ends in CR LF whichever
  // line end was sent. Before anything is stored the pair reads 0 0.
  EXPECT_EQ(drive.Send("oa\n"), "oa 0 0\r\n>");
  EXPECT_EQ(drive.Send("oa 12 -3.5\n"), "oa 12 -3.5\r\n>");
  EXPECT_EQ(drive.Send("OA\r"), "OA 12 -3.5\r\n>");
  // The echo is the line without its LF, so substr from size - 1 skips it: for "oa 1\n" the first
  // 4 characters go and "?" must follow.
  for (const char* refused : {"oa 1\n", "oa 1 2 3\n", "oa x 2\n"})
    EXPECT_EQ(drive.Send(refused).substr(std::string(refused).size() - 1), "?\r\n>") << refused;
  EXPECT_EQ(drive.Send("oa\n"), "oa 12 -3.5\r\n>");
}

// The expected values are the offset plus the whole tens of the position within 640. At 639 that
// is 12 + 63 = 75, at 640 it starts again at 12, and -50 wraps to 590, giving -8 + 59 = 51.
TEST(SensorToolCommands, CalibrationOffsetsFollowThePositionWithinThePitch) {
  const struct {
    const char* offset;
    double position;
    const char* expected;
  } cases[] = {
      {"12", 0, "12"},     {"12", 50, "17"},    {"12", 639, "75"},  {"12", 640, "12"},
      {"-8", -50, "51"},   {"5", 1285, "5"},    {"7", 12.6, "8"},   {"1.5", 100, "11.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalibratedOffset(c.offset, c.position), c.expected) << c.offset << " at " << c.position;
}

TEST(SensorToolCommands, ClStoresEachChannelAtTheAxisItsSensorWatches) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("pa 150 320\n"), "pa 150 320\r\n>");
  drive.Send("cl\n");
  EXPECT_EQ(drive.Wait(2000), " OK\r\n>");
  // X channels shift by 150 div 10, Y channels by 320 div 10.
  EXPECT_EQ(drive.Send("nn0\n"), "nn0 27 2.01\r\n>");
  EXPECT_EQ(drive.Send("nn3\n"), "nn3 12 1.96\r\n>");
  EXPECT_EQ(drive.Send("nn4\n"), "nn4 39 2\r\n>");
  EXPECT_EQ(drive.Send("nn5\n"), "nn5 21 1.99\r\n>");
  // A relative move takes Y from 320 to 300, so after the next calibration channel 5 shifts by 30
  // instead of 32 and reads 19 instead of 21. The doubled blank comes back in the echo as typed.
  EXPECT_EQ(drive.Send("pr  0 -20\n"), "pr  0 -20\r\n>");
  drive.Send("cl\n");
  drive.Wait(2000);
  EXPECT_EQ(drive.Send("nn1\n"), "nn1 7 1.98\r\n>");
  EXPECT_EQ(drive.Send("nn5\n"), "nn5 19 1.99\r\n>");
}

}  // namespace
}  // namespace kerv_sim
