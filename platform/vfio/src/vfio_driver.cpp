/*
 * Provides the VFIO backend's driver object and a check whether a wanted card is bound to
 * vfio-pci. The driver keeps one VfioGroups and passes it to every handle it opens, so cards of
 * one group can be used through different handles without opening the group twice.
 */
#include "platform/vfio/vfio_driver.h"

#include "pci_sysfs.h"
#include "vfio_groups.h"
#include "vfio_handle.h"

namespace platform::vfio {
namespace {

class VfioDriver final : public kdrv::KernelDriver {
 public:
  // Without a VfioSystem in the options, the one from SystemCalls() is used.
  explicit VfioDriver(VfioOptions options)
      : sysfs_root_(std::move(options.sysfs_root)),
        wait_slice_ms_(options.wait_slice_ms),
        groups_(std::make_shared<VfioGroups>(options.system ? options.system : SystemCalls(),
                                             std::move(options.dev_root))) {}

  // A handle only where VFIO itself can be opened.
  std::unique_ptr<kdrv::DriverHandle> Open() override {
    if (!groups_->Reachable()) return nullptr;
    return std::make_unique<VfioHandle>(groups_, sysfs_root_, wait_slice_ms_);
  }

 private:
  const std::string sysfs_root_;
  const int wait_slice_ms_;
  const std::shared_ptr<VfioGroups> groups_;
};

}  // namespace

std::shared_ptr<kdrv::KernelDriver> MakeVfioDriver(VfioOptions options) {
  return std::make_shared<VfioDriver>(std::move(options));
}

bool VfioCardBound(const std::string& sysfs_root, const std::vector<PciId>& ids) {
  const PciSysfs sysfs(sysfs_root);
  for (const PciFunction& f : sysfs.Functions()) {
    for (const PciId& id : ids) {
      // One function with a listed ID is enough, but it must be bound to vfio-pci itself.
      if (f.vendor_id == id.vendor && f.device_id == id.device && sysfs.Driver(f.name) == "vfio-pci") return true;
    }
  }
  return false;
}

}  // namespace platform::vfio
