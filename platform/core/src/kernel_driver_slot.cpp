/*
 * Keeps one process-wide driver behind a mutex. Readers get their own shared_ptr, so a driver
 * replaced meanwhile lives on until its last holder lets go.
 */
#include <mutex>

#include "platform/kernel_driver.h"

namespace platform::kdrv {
namespace {
std::mutex& SlotMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<KernelDriver>& Slot() {
  static std::shared_ptr<KernelDriver> driver;
  return driver;
}
}  // namespace

std::shared_ptr<KernelDriver> InstalledKernelDriver() {
  std::lock_guard lock(SlotMutex());
  return Slot();
}

void InstallKernelDriver(std::shared_ptr<KernelDriver> driver) {
  std::lock_guard lock(SlotMutex());
  Slot() = std::move(driver);
}

}  // namespace platform::kdrv
