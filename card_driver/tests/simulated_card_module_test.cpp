// With no kernel driver installed and MARVEK_BACKEND unset, on a machine
// without a card bound to vfio-pci, the card driver opens the simulated card
// from its module beside the library (which it does not link).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RAVODrv.h"
#include "platform/vfio/backend_choice.h"

namespace {

TEST(SimulatedCardModule, OpensCardZeroWhenNothingElseIsChosen) {
  unsetenv(platform::vfio::kBackendVariable);  // before the first open: the choice is made once
  if (platform::vfio::VfioCardBound("/sys", {{0x16A4, 0x4000}, {0x16A4, 0x6000}}))
    GTEST_SKIP() << "a card is bound to vfio-pci on this machine";
  const std::string module = std::string(RAVODRV_LIBRARY_DIR) + "/" + platform::vfio::kSimulatedCardModule;
  ASSERT_EQ(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded before the open";

  ASSERT_EQ(RAVO4000_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 1);
  void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded) dlclose(loaded);
  EXPECT_EQ(RAVO_Close(0), 1);
}

}  // namespace
