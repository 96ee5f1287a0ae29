#pragma once
// A temporary sysfs tree of PCI functions for the VFIO backend:
// bus/pci/devices/<name>/{vendor,device,resource,config} and the
// iommu_group and driver links. Removed again with the object.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::vfio::testing {

struct FakeBar {
  bool io = false;
  std::uint64_t start = 0;
  std::uint64_t bytes = 0;
};

struct FakePciFunction {
  std::string name;  // "0000:02:04.0"
  std::uint16_t vendor = 0x16A4;
  std::uint16_t device = 0x4000;
  std::array<std::optional<FakeBar>, 6> bars{};
  std::uint8_t interrupt_pin = 1;  // INTA
  std::optional<int> iommu_group = 0;
  std::string driver = "vfio-pci";
  std::optional<std::string> resource_text;  // in place of the generated resource file
};

// A Marvek card as it looks on the bus: BAR 0 the bridge registers in memory,
// BAR 1 the same registers as ports, BAR 2 the chip registers in memory.
FakePciFunction MarvekFunction(const std::string& name, std::uint16_t device, int group, unsigned ordinal);

class FakeSysfs {
 public:
  FakeSysfs();
  ~FakeSysfs();
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  const std::string& root() const { return root_; }
  void Add(const FakePciFunction& function);
  void WriteConfig(const std::string& name, std::uint32_t offset, unsigned bytes, std::uint32_t value);

 private:
  std::string root_;
};

}  // namespace platform::vfio::testing
