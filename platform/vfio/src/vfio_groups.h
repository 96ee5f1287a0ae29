#pragma once
// The VFIO groups and containers of one backend instance. A group can be
// opened once per process, and cards behind one PCI bridge share a group, so
// the group and its container are opened with the first of its cards and
// closed with the last one.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/vfio/vfio_system.h"

namespace platform::vfio {

class VfioGroups {
 public:
  VfioGroups(std::shared_ptr<VfioSystem> system, std::string dev_root);
  ~VfioGroups();
  VfioGroups(const VfioGroups&) = delete;
  VfioGroups& operator=(const VfioGroups&) = delete;

  // The device's descriptor, or -1 with errno set (EBUSY: held by another
  // user, or already open here).
  int OpenDevice(int group, const std::string& device);
  void CloseDevice(int group, const std::string& device, int device_fd);

  // Whether the VFIO container device can be opened at all.
  bool Reachable();

  VfioSystem& system() { return *system_; }

 private:
  struct Group {
    int fd = -1;
    int container = -1;
    int users = 0;
  };
  bool OpenGroup(int number, Group& group);
  void CloseGroup(Group& group);

  const std::shared_ptr<VfioSystem> system_;
  const std::string vfio_dir_;
  std::mutex mutex_;
  std::map<int, Group> groups_;
  std::set<std::string> open_devices_;
};

}  // namespace platform::vfio
