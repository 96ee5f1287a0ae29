// Control of the compensation tables: preload, read back, and the faults of
// the table read, from code and from drive_sim's control lines.
#include <gtest/gtest.h>

#include "engine_talk.h"
#include "kerv_sim/compensation_control.h"
#include "kerv_sim/sim_control.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

TEST(CompensationControl, PreloadReadBackAndReadFaults) {
  EngineTalk drive;
  // Points are kept as text, so 1.50 comes back with its trailing zero in both the point list and
  // the NKB answer.
  ASSERT_TRUE(PreloadCompensationTable(drive.engine, "B", {"1.50", "7", "-8"}));
  EXPECT_FALSE(PreloadCompensationTable(drive.engine, "Q", {"1"}));
  // One point more than the 600 a table holds is refused.
  EXPECT_FALSE(PreloadCompensationTable(drive.engine, "X", std::vector<std::string>(601, "1")));
  const std::vector<std::string> points = CompensationTablePoints(drive.engine, "B");
  ASSERT_EQ(points.size(), 600u);
  EXPECT_EQ(points[0], "1.50");
  EXPECT_EQ(points[2], "-8");
  EXPECT_EQ(points[3], "0");
  EXPECT_EQ(drive.Send("NKB 0 4\r"), "NKB 0 4 1.50 7 -8 0\r\n>");

  // This fault spoils the second value of the answer, which is why a read of one value shows no
  // change.
  SetTableReadFault(drive.engine, TableReadFault::kNonNumberElement);
  EXPECT_EQ(drive.Send("NKB 0 4\r"), "NKB 0 4 1.50 x7 -8 0\r\n>");
  EXPECT_EQ(drive.Send("NKB 0 1\r"), "NKB 0 1 1.50\r\n>");  // the pitch query stays whole
  SetTableReadFault(drive.engine, TableReadFault::kShortReply);
  // The short reply lacks ten of the 600 values: three are the preloaded ones and 587 are zeros of
  // two characters each (blank and digit). The final 3 counts CR, LF and the prompt. Without the
  // fault, 597 zeros follow.
  EXPECT_EQ(drive.Send("NKB 0 600\r").size(), std::string("NKB 0 600 1.50 7 -8").size() + 587 * 2 + 3);
  SetTableReadFault(drive.engine, TableReadFault::kNone);
  EXPECT_EQ(drive.Send("NKB 0 600\r").size(), std::string("NKB 0 600 1.50 7 -8").size() + 597 * 2 + 3);
}

TEST(CompensationControl, ControlLines) {
  EngineTalk drive;
  EXPECT_EQ(RunControlCommand(drive.engine, "table A 2.5 10 -20", nullptr), "table A loaded\n");
  // A table name without points shows the start of the table instead of loading it.
  EXPECT_EQ(RunControlCommand(drive.engine, "table A", nullptr), "2.5 10 -20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  EXPECT_EQ(RunControlCommand(drive.engine, "table-fault short", nullptr), "table read fault short\n");
  // A word or table name that is not known returns the usage text as the result.
  EXPECT_EQ(RunControlCommand(drive.engine, "table-fault maybe", nullptr), "table-fault short|nonnumber|off\n");
  EXPECT_EQ(RunControlCommand(drive.engine, "table Z 1", nullptr), "table X|Y|A|B with at most 600 points\n");
}

}  // namespace
}  // namespace kerv_sim
