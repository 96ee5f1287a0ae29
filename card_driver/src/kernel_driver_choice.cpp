#include "kernel_driver_choice.h"

#include <dlfcn.h>

#include <string>

#include "card_record.h"
#include "platform/vfio/backend_choice.h"

namespace ravo {
namespace {

// The folder this library was loaded from: the simulated card module sits beside it.
std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return ".";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::shared_ptr<platform::kdrv::KernelDriver> ChooseOnce() {
  return platform::vfio::ChooseKernelDriver(
      LibraryFolder(), {{kFourAxisModel.vendor, kFourAxisModel.device}, {kSixAxisModel.vendor, kSixAxisModel.device}});
}

}  // namespace

std::shared_ptr<platform::kdrv::KernelDriver> ChooseDriver() {
  if (auto installed = platform::kdrv::InstalledKernelDriver()) return installed;
  // Never destroyed: cards still open at exit keep using it.
  static auto* const chosen = new std::shared_ptr<platform::kdrv::KernelDriver>(ChooseOnce());
  return *chosen;
}

}  // namespace ravo
