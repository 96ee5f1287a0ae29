// The position readings follow the drive's signs times the sensors'
// mounting; the alignment makes "FF" differ from NPS by the set offsets.
#include <gtest/gtest.h>

#include "engine_talk.h"
#include "kerv_sim/sim_control.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

// A reading is the position times the drive's sign from PX times the sensor's mounting. X1 first
// gives 1000 * 1 * -1 = -1000, and once PX holds -1 it gives 1000 * -1 * -1 = 1000.
TEST(SensorReadings, DriveSignsTimesMountingAndARiseOnceTheSignsAreLearnt) {
  EngineTalk drive;
  drive.engine.SetSensorDirections({-1, 1, -1});  // X1 and Y mounted reversed
  drive.Send("PR 1000 250\r");
  EXPECT_EQ(drive.Send("DR\r"), "DR -1000 1000 -250\r\n>");
  EXPECT_EQ(drive.Send("PX -1 1 -1\r"), "PX -1 1 -1\r\n>");
  EXPECT_EQ(drive.Send("DR\r"), "DR 1000 1000 250\r\n>");
  // Three values were written to a group of four, so the last one must keep its default.
  EXPECT_EQ(drive.engine.Parameters().Values("PX").at(3), "640");  // the pitch is no sign
  EXPECT_EQ(drive.Send("DR 1\r"), "DR 1?\r\n>");
}

TEST(SensorReadings, FFEqualsNPSUntilAnAlignmentEndsOK) {
  EngineTalk drive;
  drive.engine.SetSubPeriodOffsets({-4, 5, 0.5});
  // A failed alignment must leave the offsets unused, so this run comes before the successful one.
  drive.engine.SetProcedure("SL", {1000, Outcome::kSensorFault});
  EXPECT_EQ(drive.Send("FF\r"), "FF 100 200 300\r\n>");
  EXPECT_EQ(drive.Send("SL\r"), "SL");
  EXPECT_EQ(drive.Wait(1000), " - Not correct Hall sensor signales ! \r\n>");
  EXPECT_FALSE(drive.engine.Aligned());
  EXPECT_EQ(drive.Send("FF\r"), "FF 100 200 300\r\n>");
  drive.engine.SetProcedure("SL", {1000, Outcome::kOk});
  drive.Send("SL\r");
  EXPECT_EQ(drive.Wait(1000), " OK\r\n>");
  EXPECT_TRUE(drive.engine.Aligned());
  // The offsets are now added to the earlier readings: 100 - 4, 200 + 5 and 300 + 0.5.
  EXPECT_EQ(drive.Send("FF\r"), "FF 96 205 300.5\r\n>");
}

TEST(SensorReadings, ControlCommands) {
  // The control commands need no clock or serial text, so a bare engine is enough.
  DriveEngine e;
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"sensors -1 1 -1", "sensors -1 1 -1\n"},
      {"sensors 1 2 1", "bad value 2 (1 or -1)\n"},
      {"sensors 1 1", "usage: sensors X1 X2 Y\n"},
      {"ff-offset 4 -5 0", "ff-offset 4 -5 0\n"},
      {"ff-offset 4 x 0", "bad value x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunControlCommand(e, c.line), c.shown) << c.line;
  // The refused lines came after the good ones, so these values also show that a bad or incomplete
  // line changes nothing.
  EXPECT_EQ(e.Config().sensor_direction, (std::array<int, 3>{-1, 1, -1}));
  EXPECT_EQ(e.Config().sub_period_offset, (std::array<double, 3>{4, -5, 0}));
  EXPECT_NE(ControlHelp().find("ff-offset X1 X2 Y"), std::string::npos);
}

}  // namespace
}  // namespace kerv_sim
