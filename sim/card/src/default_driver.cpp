#include "marvek_sim/default_driver.h"

namespace marvek_sim {
namespace {
// Placeholder bus: the driver opens, but no card is installed yet.
class EmptyBus final : public platform::kdrv::KernelDriver {
  std::unique_ptr<platform::kdrv::DriverHandle> Open() override { return nullptr; }
};
}  // namespace

std::shared_ptr<platform::kdrv::KernelDriver> DefaultKernelDriver() {
  static auto bus = std::make_shared<EmptyBus>();
  return bus;
}

}  // namespace marvek_sim
