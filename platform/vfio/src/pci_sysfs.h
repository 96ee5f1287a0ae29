#pragma once
// What the VFIO backend reads of a PCI function under a sysfs root:
// bus/pci/devices/<domain:bus:device.function>/{vendor,device,resource,config},
// and the iommu_group and driver links. Nothing read here is trusted for size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel_driver.h"

namespace platform::vfio {

struct PciAddress {
  std::uint32_t domain = 0;
  std::uint32_t bus = 0;
  std::uint32_t device = 0;
  std::uint32_t function = 0;
  friend auto operator<=>(const PciAddress&, const PciAddress&) = default;
};

struct PciFunction {
  std::string name;  // as sysfs and VFIO name it: "0000:02:04.0"
  PciAddress address;
  std::uint32_t vendor_id = 0;
  std::uint32_t device_id = 0;
};

// One base address register as the resource file gives it.
struct BarResource {
  bool io = false;
  bool memory = false;
  std::uint64_t bytes = 0;
  bool Present() const { return (io || memory) && bytes > 0; }
};

std::optional<PciAddress> ParseFunctionName(const std::string& name);
std::string FunctionName(const PciAddress& address);

// The interface's slot carries no domain: it travels in the bus number's high bits.
kdrv::PciSlot SlotOf(const PciAddress& address);
PciAddress AddressOf(const kdrv::PciSlot& slot);

class PciSysfs {
 public:
  explicit PciSysfs(std::string sysfs_root);

  // Every PCI function with readable IDs, in domain/bus/device/function order.
  std::vector<PciFunction> Functions() const;
  bool Exists(const std::string& name) const;
  // BARs 0-5; nullopt when a line of the resource file does not parse or
  // there are fewer than six.
  std::optional<std::array<BarResource, 6>> Bars(const std::string& name) const;
  // Little-endian read of 1, 2 or 4 bytes of configuration space.
  std::optional<std::uint32_t> ReadConfig(const std::string& name, std::uint32_t offset, unsigned bytes) const;
  // The number of the function's IOMMU group; nullopt without one.
  std::optional<int> IommuGroup(const std::string& name) const;
  // The name of the bound driver; empty when none.
  std::string Driver(const std::string& name) const;

 private:
  std::string Dir(const std::string& name) const;
  std::string devices_;
};

}  // namespace platform::vfio
