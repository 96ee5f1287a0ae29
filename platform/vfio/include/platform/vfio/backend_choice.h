#pragma once
// Which kernel driver the card driver uses when no program or test installed
// one: the one MARVEK_BACKEND names ("vfio" or "sim"); without it the VFIO
// backend where a card is bound to vfio-pci, otherwise the simulated card.
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel_driver.h"
#include "platform/vfio/vfio_driver.h"

namespace platform::vfio {

inline constexpr const char* kBackendVariable = "MARVEK_BACKEND";
// The simulated card as a module, looked for beside the card driver library.
inline constexpr const char* kSimulatedCardModule = "libmarvek_sim.so";
inline constexpr const char* kSimulatedCardEntry = "marvek_sim_kernel_driver";

enum class Backend { Vfio, Simulated, Unknown };

// variable: MARVEK_BACKEND's value (null or empty when unset).
Backend ChooseBackend(const char* variable, bool card_bound_to_vfio);

// The simulated card from the module in this folder; null (with a line on
// stderr) when it cannot be loaded.
std::shared_ptr<kdrv::KernelDriver> LoadSimulatedCard(const std::string& folder);

// The whole choice, made from the environment and the machine's sysfs.
std::shared_ptr<kdrv::KernelDriver> ChooseKernelDriver(const std::string& module_folder,
                                                       const std::vector<PciId>& card_ids);

}  // namespace platform::vfio
