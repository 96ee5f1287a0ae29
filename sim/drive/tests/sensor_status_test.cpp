// Calibration and alignment data measured into their groups, fixed sensor
// signals, error codes and their reset with a persistent alarm, each set by
// the control commands.
#include <gtest/gtest.h>

#include "engine_talk.h"
#include "kerv_sim/sim_control.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

// Channel 0 and channel 3 are read after the same CL run: 3 takes the values the control command
// gave it, 0 takes the simulator's own default ones.
TEST(SensorStatus, CalibrationAndAlignmentFillTheirGroupsOnlyWhenTheyEndWell) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("NN3\r"), "NN3 -3 1.02\r\n>");
  RunControlCommand(drive.engine, "sensor 3 2048 2.31");
  // Send brings back only the echo here. The answer comes when the calibration ends, so Wait has
  // to run the clock on before the groups are read.
  drive.Send("CL\r");
  EXPECT_EQ(drive.Wait(2000), " OK\r\n>");
  EXPECT_EQ(drive.Send("NN0\r"), "NN0 12 2.01\r\n>");  // in range by default
  EXPECT_EQ(drive.Send("NN3\r"), "NN3 2048 2.31\r\n>");

  RunControlCommand(drive.engine, "sub-period 1 2 3");
  // The run below ends badly, so NPS must still show the 100 200 300 it held before and not the 1
  // 2 3 already lined up for it.
  RunControlCommand(drive.engine, "outcome NP bad");
  drive.Send("NP\r");
  EXPECT_EQ(drive.Wait(3000), " bad\r\n>");
  EXPECT_EQ(drive.Send("NPS\r"), "NPS 100 200 300\r\n>");
  // The sub-period isn't given again: the failed run has not used it up, and the next good run
  // stores it.
  RunControlCommand(drive.engine, "outcome NP ok");
  drive.Send("NP\r");
  drive.Wait(3000);
  EXPECT_EQ(drive.Send("NPS\r"), "NPS 1 2 3\r\n>");
  EXPECT_EQ(drive.Send("FF\r"), "FF 1 2 3\r\n>");
}

TEST(SensorStatus, FixedSignalsEachFollowedByABlank) {
  EngineTalk drive;
  EXPECT_EQ(RunControlCommand(drive.engine, "signals 2047 2048 -2048 -2049 0 5"), "signals fixed\n");
  // The blank after the last value is part of the answer. 2048 and -2049 lie one step outside the
  // signed 12-bit range and must come back unclamped.
  EXPECT_EQ(drive.Send("G\r"), "G 2047 2048 -2048 -2049 0 5 \r\n>");
  RunControlCommand(drive.engine, "signals off");
  // With the signals no longer fixed the values aren't known here, so only the start of the answer
  // is compared.
  EXPECT_EQ(drive.Send("G\r").rfind("G ", 0), 0u);
}

TEST(SensorStatus, ResetClearsTheCodesUnlessTheAlarmPersists) {
  EngineTalk drive;
  RunControlCommand(drive.engine, "codes 0000 0012 0000");
  RunControlCommand(drive.engine, "homing 1 0");
  EXPECT_EQ(drive.Send("DE\r"), "DE 0000 0012 0000\r\n>");
  EXPECT_EQ(drive.Send("FR\r"), "FR 1 0\r\n>");
  // Non-zero codes alone raise no alarm: a bare CR still gets just the line end and the prompt.
  EXPECT_EQ(drive.Send("\r"), "\r\n>");
  drive.Send("BF 0\r");
  EXPECT_EQ(drive.Send("DE\r"), "DE 0000 0000 0000\r\n>");

  RunControlCommand(drive.engine, "codes 0100 0000 0000");
  EXPECT_EQ(RunControlCommand(drive.engine, "persist-alarm X over current"), "persistent alarm on\n");
  // The count starts over at the reset: after BF 0 the first CR is answered plainly, the second
  // and later ones with the alarm.
  RunControlCommand(drive.engine, "alarm-from-cr 2");
  drive.Send("BF 0\r");
  EXPECT_EQ(drive.Send("\r"), "\r\n>");
  EXPECT_EQ(drive.Send("\r"), "ALARM X over current\r\n>");
  EXPECT_EQ(drive.Send("\r"), "ALARM X over current\r\n>");
  // The reset was sent while the alarm persists, so the code 0100 is still there. Once the alarm
  // is off, the same BF 0 clears it.
  EXPECT_EQ(drive.Send("DE\r"), "DE 0100 0000 0000\r\n>");
  RunControlCommand(drive.engine, "persist-alarm off");
  drive.Send("BF 0\r");
  EXPECT_EQ(drive.Send("\r"), "\r\n>");
  EXPECT_EQ(drive.Send("DE\r"), "DE 0000 0000 0000\r\n>");
}

TEST(SensorStatus, BadControlLinesAreRefused) {
  EngineTalk drive;
  // Each line breaks one rule, such as a channel past 5, a word in place of a number or a value
  // too few, and all get the same message.
  for (const char* line : {"sensor 6 1 2", "sensor 0 x 2", "sub-period 1 2", "homing a b", "alarm-from-cr x"})
    EXPECT_EQ(RunControlCommand(drive.engine, line), "unknown control command (try help)\n") << line;
}

}  // namespace
}  // namespace kerv_sim
