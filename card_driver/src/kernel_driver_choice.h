#pragma once
#include <memory>

#include "platform/kernel_driver.h"

namespace ravo {

// The kernel driver a card open uses: the installed one, else the one chosen
// once per process (MARVEK_BACKEND, a card bound to vfio-pci, or the
// simulated card module beside this library). Null when none can be had.
std::shared_ptr<platform::kdrv::KernelDriver> ChooseDriver();

}  // namespace ravo
