#pragma once
// What a handle learnt of a card when it reported its resources.
#include <array>
#include <cstdint>
#include <string>

#include "pci_sysfs.h"

namespace platform::vfio {

struct CardDescription {
  std::string name;  // "0000:02:04.0"
  int group = -1;
  std::array<BarResource, 6> bars{};
  std::array<std::uint64_t, 6> bases{};  // BAR values: physical address or first port
  bool complete = false;                 // its resource list was reported
};

}  // namespace platform::vfio
