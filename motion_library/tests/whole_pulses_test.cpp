// Lengths become whole pulses on the card: moves end on the whole pulse asked,
// and targets beyond the counters are refused (the arithmetic itself is
// motion_common's, tested there).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "conversions.h"
#include "library_state.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx {
namespace {

class WholePulsesOnCard : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryStateForTests(); }
  // Also called by hand between the cases of a table, so it must bear running twice in a row;
  // resetting an empty pointer does nothing.
  void TearDown() override {
    lib_.reset();
    ResetLibraryStateForTests();
  }
  // Uses EXPECT because the fatal ASSERT forms need a function returning void. The new library is
  // constructed before a previous one held in lib_ would be released, so tear down before opening
  // again.
  qmx_testing::SimulatedCardLibrary& OpenAt(std::uint32_t pulsesPerUnit) {
    lib_ = std::make_unique<qmx_testing::SimulatedCardLibrary>();
    MACH_PARAM record = qmx_testing::TestAxisRecord();
    record.dwPPR = pulsesPerUnit;
    EXPECT_EQ(lib_->Open(record), 0);
    EXPECT_GT(QMX_SetFeedSpeed(5.0, 0), 0.0);
    return *lib_;
  }
  std::unique_ptr<qmx_testing::SimulatedCardLibrary> lib_;
};

TEST_F(WholePulsesOnCard, MovesEndOnTheWholePulseAsked) {
  struct Case {
    std::string name;
    std::uint32_t perUnit;
    bool incremental;
    std::vector<double> moves;
    std::int32_t pulses;
  };
  // In binary, 1.005 x 1000 comes out just below 1005, and plain truncation would lose a pulse. By
  // contrast 1.0005 x 1000 is 1000.5, a true fraction, and ends at 1000. The incremental case adds
  // up: 1000 + 13000 = 14000.
  const Case cases[] = {
      {"1.005 units at 1000", 1000, false, {1.005}, 1005},
      {"98 pulses at 3000", 3000, false, {98.0 / 3000.0}, 98},
      {"+1000 then +13000 pulses at 3000", 3000, true, {1000.0 / 3000.0, 13000.0 / 3000.0}, 14000},
      {"a real fraction truncates", 1000, false, {1.0005}, 1000},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh library with its own scale, so the fixture is cycled by hand inside
    // the loop.
    SetUp();
    qmx_testing::SimulatedCardLibrary& lib = OpenAt(c.perUnit);
    if (c.incremental) {
      ASSERT_EQ(QMX_SetIncrease(0), 0);
    }
    for (double move : c.moves) {
      ASSERT_GE(QMX_LineX(move, 0), 0) << c.name;
      ASSERT_TRUE(lib.RunUntilStopped()) << c.name;
    }
    EXPECT_EQ(lib.Card().OutputCounter(0), c.pulses) << c.name;
    std::int32_t x = 0;
    // The library's own position must agree with the card's counter; null skips the channels not
    // asked for.
    ASSERT_EQ(QMX_GetPulsePos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(x, c.pulses) << c.name;
    TearDown();
  }
}

// A refused target leaves the group where it was: the next command is measured
// from the old target and moves only its own axis.
TEST_F(WholePulsesOnCard, CommandAfterARefusedTargetMovesItsAxisAlone) {
  qmx_testing::SimulatedCardLibrary& lib = OpenAt(1000);
  ASSERT_GE(QMX_LineX(0.5, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_EQ(QMX_LineX(1e300, 0), QMX_BAD_ARGUMENT);
  std::int32_t count = -1;
  ASSERT_EQ(QMX_GetCommandCount(&count, 0), 0);
  // The refused line must not have been queued.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.5);
  ASSERT_GE(QMX_PtPY(1.0, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  // X stays at 0.5 x 1000 = 500 pulses while Y alone travels its 1000.
  EXPECT_EQ(lib.Card().OutputCounter(0), 500);
  EXPECT_EQ(lib.Card().OutputCounter(1), 1000);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

TEST_F(WholePulsesOnCard, LineBeyondTheCountersAtAMillionPulsesPerUnitIsRefused) {
  OpenAt(1000000);
  // 2200 x 1000000 is 2.2e9 pulses, above the 2147483647 a signed 32-bit counter holds.
  EXPECT_EQ(QMX_LineX(2200.0, 0), QMX_BAD_ARGUMENT);
  std::int32_t count = -1;
  ASSERT_EQ(QMX_GetCommandCount(&count, 0), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.0);
}

}  // namespace
}  // namespace qmx
