// Which backend the card driver gets when none was installed.
#include <gtest/gtest.h>

#include "platform/vfio/backend_choice.h"
#include "vfio_rig.h"

namespace platform::vfio {
namespace {

TEST(BackendChoice, TheVariableWinsElseABoundCardElseTheSimulatedCard) {
  struct Case {
    const char* variable;
    bool bound;
    Backend chosen;
  };
  // Unset and empty both leave the choice to the bound flag. A recognised value overrides it, so
  // "vfio" wins even with no card bound. Matching is exact: "VFIO" gives Unknown instead of
  // falling back.
  const Case cases[] = {
      {nullptr, false, Backend::Simulated}, {nullptr, true, Backend::Vfio},   {"", true, Backend::Vfio},
      {"sim", true, Backend::Simulated},    {"vfio", false, Backend::Vfio},   {"VFIO", false, Backend::Unknown},
      {"simulated", false, Backend::Unknown},
  };
  for (const Case& c : cases) {
    // A null pointer cannot be shown as text, so the unset case gets a label.
    SCOPED_TRACE(c.variable ? c.variable : "(unset)");
    EXPECT_EQ(ChooseBackend(c.variable, c.bound), c.chosen);
  }
}

TEST(BackendChoice, ACardCountsAsBoundOnlyWhenVfioPciHasIt) {
  testing::FakeSysfs sysfs;
  const std::vector<PciId> ids = {{0x16A4, 0x4000}, {0x16A4, 0x6000}};
  EXPECT_FALSE(VfioCardBound(sysfs.root(), ids));
  testing::FakePciFunction host = testing::MarvekFunction("0000:02:04.0", 0x6000, 1, 0);
  // The IDs match here but the driver does not; the next card has the default vfio-pci driver but
  // an unlisted device ID. Neither may count alone.
  host.driver = "some_host_driver";
  sysfs.Add(host);
  testing::FakePciFunction other = testing::MarvekFunction("0000:02:05.0", 0x5000, 2, 1);
  sysfs.Add(other);
  EXPECT_FALSE(VfioCardBound(sysfs.root(), ids));
  // Meets both conditions, and the two cards that do not count must not hide it.
  sysfs.Add(testing::MarvekFunction("0000:03:00.0", 0x6000, 3, 2));
  EXPECT_TRUE(VfioCardBound(sysfs.root(), ids));
}

TEST(BackendChoice, AMissingSimulatedCardModuleGivesNoDriver) {
  EXPECT_EQ(LoadSimulatedCard("/nonexistent-folder"), nullptr);
}

}  // namespace
}  // namespace platform::vfio
