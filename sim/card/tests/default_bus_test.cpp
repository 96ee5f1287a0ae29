// The bus a machine without a card opens.
#include <gtest/gtest.h>

#include <cstdlib>

#include "card_rig.h"
#include "marvek_sim/config_file.h"
#include "marvek_sim/default_driver.h"

namespace marvek_sim {
namespace {

TEST(DefaultBus, OneFourAxisCardInRealTimeWithReleasedSwitchesInactive) {
  if (std::getenv(kConfigVariable) != nullptr) GTEST_SKIP() << kConfigVariable << " is set";
  const auto bus = DefaultBus();
  EXPECT_EQ(DefaultKernelDriver(), std::static_pointer_cast<platform::kdrv::KernelDriver>(bus));
  EXPECT_EQ(bus->Config().time_mode, TimeMode::RealTime);
  ASSERT_EQ(bus->CardCount(), 1u);
  EXPECT_EQ(bus->card(0).Model(), CardModel::FourAxis);

  // As the operator program reads them by default: a switch is active when
  // its input equals 0 (normally open); the stop button when its bit is 1.
  testing::CardRig rig(bus, 0);
  const std::uint32_t ldi = rig.Read32(reg::kLocalLow);
  const std::uint32_t dfi = rig.Read32(reg::kLocalControl);
  EXPECT_EQ(ldi & 0x0FFF, 0x0FFFu) << "limit switches and home sensors released";
  EXPECT_EQ((dfi >> 11) & 1u, 0u) << "emergency stop released";
  EXPECT_EQ((dfi >> 17) & 1u, 1u) << "24 V present";
}

}  // namespace
}  // namespace marvek_sim
