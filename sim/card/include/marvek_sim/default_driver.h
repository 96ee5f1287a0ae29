#pragma once
// The simulated Marvek card behind our kernel-driver interface: what the card
// driver library opens when no other kernel driver was installed.
#include <memory>

#include "marvek_sim/bus.h"
#include "platform/kernel_driver.h"

namespace marvek_sim {

// The process-wide simulated PCI bus with its installed cards, configured
// once from the file that MARVEK_SIM_CONFIG names (default: one four-axis
// card, ideal stage, real time). It lives until the process ends.
std::shared_ptr<Bus> DefaultBus();
std::shared_ptr<platform::kdrv::KernelDriver> DefaultKernelDriver();

}  // namespace marvek_sim

// The entry the card driver looks up when it loads this library as a module:
// stores DefaultKernelDriver() in *driver.
extern "C" void marvek_sim_kernel_driver(std::shared_ptr<platform::kdrv::KernelDriver>* driver);
