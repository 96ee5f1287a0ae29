/*
 * Picks the kernel driver from the environment variable or, without one, from whether a card is
 * bound to vfio-pci. ChooseBackend decides from its arguments alone, and ChooseKernelDriver
 * gathers those arguments and builds the result. A null pointer means failure, with the reason
 * printed on stderr.
 */
#include "platform/vfio/backend_choice.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::vfio {

Backend ChooseBackend(const char* variable, bool card_bound_to_vfio) {
  if (variable == nullptr || *variable == '\0') return card_bound_to_vfio ? Backend::Vfio : Backend::Simulated;
  if (std::strcmp(variable, "vfio") == 0) return Backend::Vfio;
  if (std::strcmp(variable, "sim") == 0) return Backend::Simulated;
  // The comparison is exact, so "VFIO" or "sim " also ends here instead of falling back to a
  // default.
  return Backend::Unknown;
}

std::shared_ptr<kdrv::KernelDriver> LoadSimulatedCard(const std::string& folder) {
  const std::string path = folder + "/" + kSimulatedCardModule;
  // Never unloaded: the simulated bus lives until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "simulated card: %s\n", dlerror());
    return nullptr;
  }
  using Entry = void (*)(std::shared_ptr<kdrv::KernelDriver>*);
  const auto entry = reinterpret_cast<Entry>(dlsym(module, kSimulatedCardEntry));
  if (!entry) {
    std::fprintf(stderr, "simulated card: %s has no %s\n", path.c_str(), kSimulatedCardEntry);
    return nullptr;
  }
  std::shared_ptr<kdrv::KernelDriver> driver;
  // The module hands its driver over through the pointer; if it sets nothing, the caller gets
  // null.
  entry(&driver);
  return driver;
}

std::shared_ptr<kdrv::KernelDriver> ChooseKernelDriver(const std::string& module_folder,
                                                       const std::vector<PciId>& card_ids) {
  const char* variable = std::getenv(kBackendVariable);
  const bool asked = variable != nullptr && *variable != '\0';
  // Asked for by name, the sysfs tree need not be looked at.
  switch (ChooseBackend(variable, !asked && VfioCardBound("/sys", card_ids))) {
    case Backend::Vfio: return MakeVfioDriver(VfioOptions{});
    case Backend::Simulated: return LoadSimulatedCard(module_folder);
    case Backend::Unknown: break;
  }
  // Unknown arises just from a non-empty value, so variable is not null when printed.
  std::fprintf(stderr, "%s=%s: expected vfio or sim\n", kBackendVariable, variable);
  return nullptr;
}

}  // namespace platform::vfio
