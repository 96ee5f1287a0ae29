// The "fblock" control: "Float DSP32" blocks of built-in or given values.
#include "dsp_monitor_sim/float_block.h"

#include <gtest/gtest.h>

#include "dsp_monitor_sim/monitor_control.h"

namespace dsp_monitor_sim {
namespace {

std::string Sent(DspMonitorEngine& engine) {
  engine.Advance(0);
  return engine.TakeOutput();
}

TEST(FloatBlock, GivenValuesGoAsMarkerCountAndWords) {
  DspMonitorEngine engine;
  EXPECT_EQ(RunControlCommand(engine, "fblock values=1,-1,0.75"), "ok, 3 values\n");
  const std::string out = Sent(engine);
  ASSERT_GE(out.size(), 3u + 12u);
  EXPECT_EQ(out.substr(0, 3), std::string("\0\x0C\0", 3));
  EXPECT_EQ(out.substr(3, 12), std::string("\0\0\0\0" "\0\0\x80\xFF" "\0\0\x40\xFF", 12));
}

TEST(FloatBlock, BuiltInCurvesInterleaved) {
  const auto values = KnownCurves(3, 8);
  ASSERT_EQ(values.size(), 24u);
  EXPECT_DOUBLE_EQ(values[0], 0.0);      // V1 sine at 0
  EXPECT_DOUBLE_EQ(values[1], 500.0);    // V2 cosine at 0
  EXPECT_DOUBLE_EQ(values[3 * 5 + 2], 5.0);  // V3 ramp at instant 5
  EXPECT_NEAR(KnownCurveValue(1, 1, 8), 1000.0, 1e-9);  // a quarter turn of the first of two
  DspMonitorEngine engine;
  EXPECT_EQ(RunControlCommand(engine, "fblock"), "ok, 3000 values\n");
  EXPECT_EQ(Sent(engine).substr(0, 3), std::string("\0\xE0\x2E", 3));  // 12000 bytes
}

TEST(FloatBlock, RefusesWhatDoesNotFit) {
  DspMonitorEngine engine;
  EXPECT_EQ(RunControlCommand(engine, "fblock vars=6"), "vars takes 1 to 5\n");
  EXPECT_EQ(RunControlCommand(engine, "fblock vars=5 samples=4000"), "a block holds at most 16383 values\n");
  EXPECT_EQ(RunControlCommand(engine, "fblock speed=3"), "unknown fblock option speed=3\n");
  EXPECT_EQ(Sent(engine), "");
  EXPECT_NE(ControlHelp().find("fblock"), std::string::npos);
}

}  // namespace
}  // namespace dsp_monitor_sim
