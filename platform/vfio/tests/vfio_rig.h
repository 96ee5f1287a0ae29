#pragma once
// A VFIO backend over a fake sysfs tree and the in-process VFIO stand-in.
#include <memory>
#include <string>

#include "platform/kernel_driver.h"
#include "platform/vfio/fake_sysfs.h"
#include "platform/vfio/fake_vfio.h"
#include "platform/vfio/vfio_driver.h"

namespace platform::vfio::testing {

inline constexpr const char* kDevRoot = "/fake-dev";
inline constexpr std::uint32_t kVendor = 0x16A4;
inline constexpr std::uint32_t kFourAxis = 0x4000;
inline constexpr std::uint32_t kSixAxis = 0x6000;

struct VfioRig {
  FakeSysfs sysfs;
  std::shared_ptr<FakeVfio> vfio = std::make_shared<FakeVfio>(kDevRoot);
  std::shared_ptr<kdrv::KernelDriver> driver = MakeVfioDriver({sysfs.root(), kDevRoot, vfio, 50});

  // A Marvek card on the bus and behind VFIO: BAR 0 bridge (memory), BAR 1
  // bridge (ports), BAR 2 chip (memory); memory BARs mappable or not.
  void AddCard(const std::string& name, int group, unsigned ordinal, bool mappable = true,
               std::uint16_t device = kFourAxis) {
    sysfs.Add(MarvekFunction(name, device, group, ordinal));
    vfio->AddGroup(group);
    vfio->AddDevice(name, group, kVendor, device, {{0, 0x80, mappable}, {1, 0x80, false}, {2, 0x200, mappable}});
  }
};

// A handle with one card described and registered.
struct Registered {
  std::unique_ptr<kdrv::DriverHandle> handle;
  kdrv::CardResources resources;
  std::uint32_t card = 0;

  const kdrv::ResourceItem& Item(kdrv::ItemType type, unsigned nth = 0) const {
    for (std::uint32_t i = 0; i < resources.count; ++i) {
      if (resources.items[i].type == type && nth-- == 0) return resources.items[i];
    }
    static const kdrv::ResourceItem none;
    return none;
  }
};

inline Registered Register(kdrv::KernelDriver& driver, const kdrv::PciSlot& slot) {
  Registered r;
  r.handle = driver.Open();
  if (!r.handle || !r.handle->GetCardInfo(slot, r.resources)) return r;
  r.card = r.handle->RegisterCard(r.resources, false);
  return r;
}

}  // namespace platform::vfio::testing
