#pragma once
// The simulated Marvek card behind our kernel-driver interface: what the card
// driver library opens when no other kernel driver was installed.
#include <memory>

#include "platform/kernel_driver.h"

namespace marvek_sim {

// The process-wide simulated PCI bus with its installed cards.
std::shared_ptr<platform::kdrv::KernelDriver> DefaultKernelDriver();

}  // namespace marvek_sim
