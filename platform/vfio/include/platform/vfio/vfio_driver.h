#pragma once
// A real Marvek card through Linux's user-space PCI access (VFIO), behind our
// kernel-driver interface. The card must be bound to vfio-pci (README,
// "Running on a real card").
//
// Scan and card information come from sysfs; registration opens the card's
// VFIO group (shared by the cards behind one bridge) and the card's device;
// register accesses go to mapped BARs or through the device descriptor; the
// interrupt wait runs the card driver's acknowledge program itself and then
// unmasks INTx.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel_driver.h"
#include "platform/vfio/vfio_system.h"

namespace platform::vfio {

// The version the backend reports: above what the card driver refuses.
inline constexpr std::uint32_t kVfioDriverVersion = 700;

struct VfioOptions {
  std::string sysfs_root = "/sys";
  std::string dev_root = "/dev";
  std::shared_ptr<VfioSystem> system;  // null: the real system calls
  // How long one interrupt wait blocks before it looks whether the card is
  // still there (the card driver then simply waits again).
  int wait_slice_ms = 500;
};

std::shared_ptr<kdrv::KernelDriver> MakeVfioDriver(VfioOptions options);

struct PciId {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
};

// Whether a PCI function with one of these IDs is bound to vfio-pci.
bool VfioCardBound(const std::string& sysfs_root, const std::vector<PciId>& ids);

}  // namespace platform::vfio
