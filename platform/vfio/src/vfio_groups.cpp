/*
 * Opens VFIO groups on demand and hands out device descriptors from them. OpenDevice brings up the
 * group with the first device and counts its users; CloseDevice counts down and closes the group
 * with the last. The kernel dictates the order in OpenGroup: container, group, viability check,
 * attaching the group, then the IOMMU model, and only after that a device descriptor. One mutex
 * covers the group map and the set of open devices.
 */
#include "vfio_groups.h"

#include <fcntl.h>
#include <linux/vfio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::vfio {
namespace {

// Tells the operator why a card cannot be used; being held elsewhere is
// what the card driver's own message says.
void Report(const std::string& what, int error) {
  if (error != EBUSY) std::fprintf(stderr, "vfio: %s: %s\n", what.c_str(), std::strerror(error));
}

}  // namespace

VfioGroups::VfioGroups(std::shared_ptr<VfioSystem> system, std::string dev_root)
    : system_(std::move(system)), vfio_dir_(std::move(dev_root) + "/vfio") {}

VfioGroups::~VfioGroups() {
  for (auto& [number, group] : groups_) CloseGroup(group);
}

bool VfioGroups::Reachable() {
  const int container = system_->Open(vfio_dir_ + "/vfio", O_RDWR);
  if (container < 0) {
    Report(vfio_dir_ + "/vfio", errno);
    return false;
  }
  // A container that opens but speaks another API version also counts as unreachable.
  const bool known = system_->Ioctl(container, VFIO_GET_API_VERSION, 0) == VFIO_API_VERSION;
  system_->Close(container);
  return known;
}

bool VfioGroups::OpenGroup(int number, Group& group) {
  const std::string container_path = vfio_dir_ + "/vfio";
  group.container = system_->Open(container_path, O_RDWR);
  if (group.container < 0) {
    Report(container_path, errno);
    return false;
  }
  // Without an IOMMU the kernel offers the group under another name.
  std::string path = vfio_dir_ + "/" + std::to_string(number);
  bool no_iommu = false;
  group.fd = system_->Open(path, O_RDWR);
  // Only a missing node leads to the second name; a busy or forbidden group keeps its own error.
  if (group.fd < 0 && errno == ENOENT) {
    path = vfio_dir_ + "/noiommu-" + std::to_string(number);
    no_iommu = true;
    group.fd = system_->Open(path, O_RDWR);
  }
  int error = errno;
  bool ok = group.fd >= 0;
  if (ok) {
    vfio_group_status status{};
    status.argsz = sizeof status;
    ok = system_->Ioctl(group.fd, VFIO_GROUP_GET_STATUS, reinterpret_cast<std::uintptr_t>(&status)) == 0;
    error = errno;
    if (ok && !(status.flags & VFIO_GROUP_FLAGS_VIABLE)) {
      // Another device of the group is still bound to a host driver.
      std::fprintf(stderr, "vfio: %s: not every device of the group is bound to vfio-pci\n", path.c_str());
      ok = false;
      // EBUSY also keeps Report silent below, as the message above has already given the reason.
      error = EBUSY;
    }
  }
  if (ok) {
    // The container must hold a group before the kernel accepts an IOMMU model for it.
    ok = system_->Ioctl(group.fd, VFIO_GROUP_SET_CONTAINER, reinterpret_cast<std::uintptr_t>(&group.container)) == 0;
    error = errno;
  }
  if (ok) {
    // The card does no DMA; the IOMMU model only has to be one the kernel offers.
    int model = VFIO_NOIOMMU_IOMMU;
    if (!no_iommu) {
      model = system_->Ioctl(group.container, VFIO_CHECK_EXTENSION, VFIO_TYPE1v2_IOMMU) > 0 ? VFIO_TYPE1v2_IOMMU
                                                                                          : VFIO_TYPE1_IOMMU;
    }
    ok = system_->Ioctl(group.container, VFIO_SET_IOMMU, static_cast<std::uintptr_t>(model)) == 0;
    error = errno;
  }
  if (!ok) {
    Report(path, error);
    CloseGroup(group);
    // Reporting and closing may change errno, and the caller passes it on.
    errno = error;
  }
  return ok;
}

void VfioGroups::CloseGroup(Group& group) {
  if (group.fd >= 0) system_->Close(group.fd);
  if (group.container >= 0) system_->Close(group.container);
  group = Group{};
}

int VfioGroups::OpenDevice(int number, const std::string& device) {
  std::lock_guard lock(mutex_);
  // The set spans all handles sharing this object, so a second open of the same device fails here
  // without asking the kernel.
  if (open_devices_.count(device) != 0) {
    errno = EBUSY;
    return -1;
  }
  auto found = groups_.find(number);
  if (found == groups_.end()) {
    Group group;
    if (!OpenGroup(number, group)) return -1;
    found = groups_.emplace(number, group).first;
  }
  Group& group = found->second;
  const int fd = system_->Ioctl(group.fd, VFIO_GROUP_GET_DEVICE_FD, reinterpret_cast<std::uintptr_t>(device.c_str()));
  const int error = errno;
  if (fd < 0) {
    Report(device, error);
    // No users means this very call opened the group, so it must not stay behind.
    if (group.users == 0) {
      CloseGroup(group);
      groups_.erase(found);
    }
    errno = error;
    return -1;
  }
  ++group.users;
  open_devices_.insert(device);
  return fd;
}

void VfioGroups::CloseDevice(int number, const std::string& device, int device_fd) {
  std::lock_guard lock(mutex_);
  system_->Close(device_fd);
  open_devices_.erase(device);
  const auto found = groups_.find(number);
  if (found == groups_.end()) return;
  // With two cards in a group, closing the first leaves users at 1 and the group open; closing the
  // second brings it to 0 and closes it.
  if (--found->second.users <= 0) {
    CloseGroup(found->second);
    groups_.erase(found);
  }
}

}  // namespace platform::vfio
