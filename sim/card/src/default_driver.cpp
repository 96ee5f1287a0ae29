#include "marvek_sim/default_driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "marvek_sim/config_file.h"

namespace marvek_sim {
namespace {

std::shared_ptr<Bus> MakeDefaultBus() {
  BusConfig config;
  const char* path = std::getenv(kConfigVariable);
  if (path == nullptr || *path == '\0') return Bus::Create(config);
  std::string error;
  if (!LoadConfigFile(path, config, error)) {
    std::fprintf(stderr, "simulated card: %s\n", error.c_str());
    return Bus::CreateUnusable(error);
  }
  return Bus::Create(config);
}

}  // namespace

std::shared_ptr<Bus> DefaultBus() {
  // Never destroyed: interrupt threads of cards still open at exit keep using it.
  static auto* bus = new std::shared_ptr<Bus>(MakeDefaultBus());
  return *bus;
}

std::shared_ptr<platform::kdrv::KernelDriver> DefaultKernelDriver() { return DefaultBus(); }

}  // namespace marvek_sim

// The card driver loads this library as a module and asks it for its bus here.
extern "C" void marvek_sim_kernel_driver(std::shared_ptr<platform::kdrv::KernelDriver>* driver) {
  *driver = marvek_sim::DefaultKernelDriver();
}
