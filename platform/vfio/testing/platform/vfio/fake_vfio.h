#pragma once
// An in-process stand-in for the kernel's VFIO behind the backend's
// system-call seam. Groups and devices are declared by the test; each BAR and
// the configuration space of a device is a memfd (tmpfs) file that the
// backend reads and writes through the device descriptor or maps; INTx is the
// eventfd the backend hands over, which the test signals. It counts the
// descriptors and mappings it gave out and not yet got back.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/vfio/vfio_system.h"

namespace platform::vfio::testing {

struct FakeRegion {
  unsigned bar = 0;
  std::uint64_t bytes = 0;
  bool mmap = false;  // VFIO lets this region be mapped
};

class FakeVfio final : public VfioSystem {
 public:
  explicit FakeVfio(std::string dev_root);
  ~FakeVfio() override;

  // ---- What the "kernel" offers ----
  void AddGroup(int number, bool no_iommu = false);
  void AddDevice(const std::string& name, int group, std::uint16_t vendor, std::uint16_t device,
                 std::vector<FakeRegion> regions, unsigned intx_count = 1);
  void SetGroupHeldElsewhere(int group);        // opening it fails with EBUSY
  void SetDeviceHeldElsewhere(const std::string& device);
  void SetGroupNotViable(int group);
  void FailOpen(const std::string& path, int error);  // every later open of the path
  // Every ioctl of the kind after the next `after` ones fails.
  void FailRequest(unsigned long request, int error, int after = 0);
  void FailMaps(int error);
  // The card is gone: configuration space reads all ones, requests fail with ENODEV.
  void Vanish(const std::string& device);
  // The next polls time out at once.
  void TimeOutPolls(int count);

  // ---- The card's side ----
  std::uint16_t Peek(const std::string& device, unsigned bar, std::uint64_t offset, unsigned width);
  void Poke(const std::string& device, unsigned bar, std::uint64_t offset, unsigned width, std::uint16_t value);
  // Signals the device's INTx eventfd; false when the backend armed none.
  bool RaiseInterrupt(const std::string& device, std::uint64_t times = 1);
  bool InterruptArmed(const std::string& device);

  // ---- What the backend did ----
  // "read <bar> <offset> <width>", "write <bar> <offset> <width> <value>"
  // (descriptor accesses of BARs, hexadecimal) and "unmask".
  std::vector<std::string> Log(const std::string& device);
  void ClearLog(const std::string& device);
  int LiveDescriptors();
  int LiveMappings();
  int GroupOpens(int group);

  // ---- VfioSystem ----
  int Open(const std::string& path, int flags) override;
  int Close(int fd) override;
  int Ioctl(int fd, unsigned long request, std::uintptr_t argument) override;
  ssize_t PRead(int fd, void* buffer, std::size_t bytes, off_t offset) override;
  ssize_t PWrite(int fd, const void* buffer, std::size_t bytes, off_t offset) override;
  void* Map(std::size_t bytes, int protection, int fd, off_t offset) override;
  int Unmap(void* address, std::size_t bytes) override;
  int EventFd() override;
  int Poll(pollfd* fds, nfds_t count, int timeout_ms) override;
  ssize_t Read(int fd, void* buffer, std::size_t bytes) override;
  ssize_t Write(int fd, const void* buffer, std::size_t bytes) override;

 private:
  enum class Kind { Container, Group, Device, Event };
  struct Object {
    Kind kind = Kind::Event;
    int group = -1;
    std::string device;
  };
  struct Region {
    FakeRegion shape;
    int file = -1;
  };
  struct Device {
    int group = -1;
    std::map<unsigned, Region> regions;  // by VFIO region index; the configuration space included
    unsigned intx_count = 1;
    bool held_elsewhere = false;
    bool vanished = false;
    int opens = 0;
    int trigger = -1;
    std::vector<std::string> log;
  };
  struct Group {
    bool no_iommu = false;
    bool held_elsewhere = false;
    bool viable = true;
    bool open = false;
    int container = -1;
    int opens = 0;
  };
  struct Container {
    std::set<int> groups;
    bool iommu_set = false;
  };

  int NewToken(Object object);
  int DeviceIoctl(Device& device, unsigned long request, std::uintptr_t argument);
  // Where an access through a device descriptor lands; errno set when nowhere.
  struct Place {
    Device* device = nullptr;
    Region* region = nullptr;
    std::uint64_t within = 0;
    bool config = false;
  };
  bool Reach(int fd, off_t offset, std::size_t bytes, Place& place);
  static int Fail(int error);

  const std::string vfio_dir_;
  std::mutex mutex_;
  std::map<int, Group> groups_;
  std::map<std::string, Device> devices_;
  std::map<int, Object> objects_;  // every descriptor handed out
  std::map<int, Container> containers_;
  std::map<void*, std::size_t> maps_;
  std::map<std::string, int> failed_opens_;
  struct RequestFault {
    int error = 0;
    int after = 0;
  };
  std::map<unsigned long, RequestFault> failed_requests_;
  int failed_maps_ = 0;
  int timeouts_ = 0;
};

}  // namespace platform::vfio::testing
