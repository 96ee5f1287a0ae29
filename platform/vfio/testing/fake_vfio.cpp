/*
 * Emulates VFIO's container, group and device protocol inside the process. Open objects are real
 * descriptors recorded in objects_, and Ioctl() picks its behaviour from the recorded kind. A
 * caller opens a container and a group, attaches the group, sets the IOMMU type and can then get a
 * device descriptor. Offsets on that descriptor carry the region index in their upper bits, which
 * Reach() decodes for PRead(), PWrite() and Map(). mutex_ guards the shared tables, while the real
 * poll, read and write run without it.
 */
#include "platform/vfio/fake_vfio.h"

#include <fcntl.h>
#include <linux/vfio.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform::vfio::testing {
namespace {

// A device offset is the region index shifted left by 40 plus the position inside the region: byte
// 0x10 of region 2 is 0x20000000010. DeviceIoctl() hands out these offsets and Reach() takes them
// apart, so both must use the same shift.
constexpr unsigned kRegionShift = 40;
constexpr std::uint64_t kWithinMask = (std::uint64_t{1} << kRegionShift) - 1;
constexpr std::uint64_t kConfigBytes = 256;

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// The kernel refuses a request whose argsz does not cover the fields it reads
// (and, for an interrupt set, the data those fields announce) with EINVAL.
template <typename Request>
bool ShortRequest(std::uintptr_t argument, std::size_t needed) {
  return reinterpret_cast<const Request*>(argument)->argsz < needed;
}

// Gives the size of the payload behind the header. One eventfd adds 4 bytes, so argsz must be at
// least 24 with the 20-byte header; a request without data needs just the header.
std::size_t IrqSetDataBytes(const vfio_irq_set& set) {
  if (set.flags & VFIO_IRQ_SET_DATA_EVENTFD) return std::size_t{set.count} * sizeof(std::int32_t);
  if (set.flags & VFIO_IRQ_SET_DATA_BOOL) return std::size_t{set.count} * sizeof(std::uint8_t);
  return 0;
}

// Backing each region with a file lets descriptor reads, mappings, Peek() and Poke() all see the
// same bytes. ftruncate extends the new file with zeros, so a region starts out cleared.
int NewFile(std::uint64_t bytes) {
  const int fd = memfd_create("fake-vfio-region", MFD_CLOEXEC);
  if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FakeVfio::FakeVfio(std::string dev_root) : vfio_dir_(std::move(dev_root) + "/vfio") {}

FakeVfio::~FakeVfio() {
  // Releases what the user never gave back, using the raw calls because the bookkeeping goes away
  // with the object.
  for (auto& [address, bytes] : maps_) munmap(address, bytes);
  for (auto& [fd, object] : objects_) close(fd);
  for (auto& [name, device] : devices_) {
    for (auto& [index, region] : device.regions) close(region.file);
  }
}

// Sets errno and returns -1 together, so a caller can write "return Fail(...)" and look like a
// failed system call.
int FakeVfio::Fail(int error) {
  errno = error;
  return -1;
}

// ---- Set-up ---------------------------------------------------------------------

void FakeVfio::AddGroup(int number, bool no_iommu) {
  std::lock_guard lock(mutex_);
  groups_[number].no_iommu = no_iommu;
}

void FakeVfio::AddDevice(const std::string& name, int group, std::uint16_t vendor, std::uint16_t device_id,
                         std::vector<FakeRegion> regions, unsigned intx_count) {
  std::lock_guard lock(mutex_);
  Device& device = devices_[name];
  device.group = group;
  device.intx_count = intx_count;
  // Regions are keyed by VFIO region index rather than by BAR number, because that is what Reach()
  // gets out of an offset.
  for (const FakeRegion& shape : regions) device.regions[VFIO_PCI_BAR0_REGION_INDEX + shape.bar] = {shape, NewFile(shape.bytes)};
  // Configuration space is kept as one more region, not mappable, so the same lookup serves it.
  // Just the vendor and device IDs are filled in, low byte first; the rest reads as zero.
  Region config{{0, kConfigBytes, false}, NewFile(kConfigBytes)};
  const std::uint8_t ids[4] = {static_cast<std::uint8_t>(vendor), static_cast<std::uint8_t>(vendor >> 8),
                               static_cast<std::uint8_t>(device_id), static_cast<std::uint8_t>(device_id >> 8)};
  if (pwrite(config.file, ids, sizeof ids, 0) != sizeof ids) std::perror("fake vfio");
  device.regions[VFIO_PCI_CONFIG_REGION_INDEX] = config;
}

void FakeVfio::SetGroupHeldElsewhere(int group) {
  std::lock_guard lock(mutex_);
  // Indexing creates a group that was not declared yet, so naming an unknown number here also
  // makes it exist for Open().
  groups_[group].held_elsewhere = true;
}

void FakeVfio::SetDeviceHeldElsewhere(const std::string& device) {
  std::lock_guard lock(mutex_);
  devices_[device].held_elsewhere = true;
}

void FakeVfio::SetGroupNotViable(int group) {
  std::lock_guard lock(mutex_);
  groups_[group].viable = false;
}

void FakeVfio::FailOpen(const std::string& path, int error) {
  std::lock_guard lock(mutex_);
  failed_opens_[path] = error;
}

void FakeVfio::FailRequest(unsigned long request, int error, int after) {
  std::lock_guard lock(mutex_);
  failed_requests_[request] = {error, after};
}

void FakeVfio::FailMaps(int error) {
  std::lock_guard lock(mutex_);
  failed_maps_ = error;
}

void FakeVfio::Vanish(const std::string& name) {
  std::lock_guard lock(mutex_);
  Device& device = devices_[name];
  // The flag makes later PWrite() calls fail, which keeps the ones written below in place.
  // Mappings made earlier stay valid and still show the old BAR contents.
  device.vanished = true;
  std::uint8_t all[kConfigBytes];
  std::memset(all, 0xFF, sizeof all);
  if (pwrite(device.regions[VFIO_PCI_CONFIG_REGION_INDEX].file, all, sizeof all, 0) != sizeof all)
    std::perror("fake vfio");
}

void FakeVfio::TimeOutPolls(int count) {
  std::lock_guard lock(mutex_);
  // Counts add up: calls with 2 and then 3 make the next five polls time out.
  timeouts_ += count;
}

// ---- The card's side ----------------------------------------------------------

std::uint16_t FakeVfio::Peek(const std::string& name, unsigned bar, std::uint64_t offset, unsigned width) {
  std::lock_guard lock(mutex_);
  // The buffer holds two bytes, so width must be 1 or 2. The access bypasses the log and the
  // vanished flag, and a short or failed read gives 0xFFFF.
  std::uint8_t raw[2] = {};
  if (pread(devices_[name].regions[VFIO_PCI_BAR0_REGION_INDEX + bar].file, raw, width, static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(width))
    return 0xFFFF;
  return static_cast<std::uint16_t>(raw[0] | (width == 2 ? raw[1] << 8 : 0));
}

void FakeVfio::Poke(const std::string& name, unsigned bar, std::uint64_t offset, unsigned width, std::uint16_t value) {
  std::lock_guard lock(mutex_);
  // Low byte first, so a width of 1 stores just the low half of value; a width above 2 would read
  // past the array.
  const std::uint8_t raw[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  if (pwrite(devices_[name].regions[VFIO_PCI_BAR0_REGION_INDEX + bar].file, raw, width, static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(width))
    std::perror("fake vfio");
}

bool FakeVfio::RaiseInterrupt(const std::string& name, std::uint64_t times) {
  std::lock_guard lock(mutex_);
  const int trigger = devices_[name].trigger;
  // An eventfd adds each write to its counter, so raising 3 times at once is collected by a single
  // read that returns 3.
  return trigger >= 0 && write(trigger, &times, sizeof times) == sizeof times;
}

bool FakeVfio::InterruptArmed(const std::string& name) {
  std::lock_guard lock(mutex_);
  return devices_[name].trigger >= 0;
}

std::vector<std::string> FakeVfio::Log(const std::string& name) {
  std::lock_guard lock(mutex_);
  return devices_[name].log;
}

void FakeVfio::ClearLog(const std::string& name) {
  std::lock_guard lock(mutex_);
  devices_[name].log.clear();
}

int FakeVfio::LiveDescriptors() {
  std::lock_guard lock(mutex_);
  // Covers containers, groups, devices and eventfds alike, since all of them are entered in
  // objects_. The region files are not counted.
  return static_cast<int>(objects_.size());
}

int FakeVfio::LiveMappings() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(maps_.size());
}

int FakeVfio::GroupOpens(int group) {
  std::lock_guard lock(mutex_);
  return groups_[group].opens;
}

// ---- System calls -------------------------------------------------------------

int FakeVfio::NewToken(Object object) {
  // A real descriptor, so that numbers never clash with the backend's eventfds.
  const int fd = eventfd(0, EFD_CLOEXEC);
  // Callers already hold mutex_, which is not recursive, so this method must not lock it again.
  if (fd >= 0) objects_[fd] = std::move(object);
  return fd;
}

int FakeVfio::Open(const std::string& path, int) {
  std::lock_guard lock(mutex_);
  // Checked before any lookup, so an injected error wins even for a path that would open.
  if (const auto failed = failed_opens_.find(path); failed != failed_opens_.end()) return Fail(failed->second);
  if (path == vfio_dir_ + "/vfio") {
    const int fd = NewToken({Kind::Container, -1, {}});
    if (fd >= 0) containers_[fd] = Container{};
    return fd;
  }
  for (auto& [number, group] : groups_) {
    // A group answers to one name: number 5 is "noiommu-5" when it has no IOMMU and plain "5"
    // otherwise.
    const std::string name = (group.no_iommu ? "noiommu-" : "") + std::to_string(number);
    if (path != vfio_dir_ + "/" + name) continue;
    // A group can be open once at a time; a second open gets EBUSY until Close() clears the flag.
    if (group.held_elsewhere || group.open) return Fail(EBUSY);
    group.open = true;
    ++group.opens;
    return NewToken({Kind::Group, number, {}});
  }
  return Fail(ENOENT);
}

int FakeVfio::Close(int fd) {
  std::lock_guard lock(mutex_);
  const auto found = objects_.find(fd);
  if (found == objects_.end()) return Fail(EBADF);
  // Copied because the erase destroys the entry, while the kind and names are still needed below.
  const Object object = found->second;
  objects_.erase(found);
  close(fd);
  switch (object.kind) {
    case Kind::Group: {
      Group& group = groups_[object.group];
      group.open = false;
      // The group leaves its container's set, so the container no longer judges IOMMU types by it.
      // The lookup finds nothing if the group was never attached.
      if (const auto c = containers_.find(group.container); c != containers_.end()) c->second.groups.erase(object.group);
      group.container = -1;
      break;
    }
    case Kind::Container: containers_.erase(fd); break;
    case Kind::Device: --devices_[object.device].opens; break;
    case Kind::Event:
      for (auto& [name, device] : devices_) {
        // Disarms devices that used this eventfd, so RaiseInterrupt() cannot write to a number the
        // kernel may since have given to something else.
        if (device.trigger == fd) device.trigger = -1;
      }
      break;
  }
  return 0;
}

int FakeVfio::Ioctl(int fd, unsigned long request, std::uintptr_t argument) {
  std::lock_guard lock(mutex_);
  const auto found = objects_.find(fd);
  if (found == objects_.end()) return Fail(EBADF);
  if (const auto failed = failed_requests_.find(request); failed != failed_requests_.end()) {
    // With after = 2 the first two requests of this kind go through and the third and later ones
    // fail. The count is shared by all descriptors, and it drops even if the request then fails
    // for another reason.
    if (failed->second.after == 0) return Fail(failed->second.error);
    --failed->second.after;
  }
  const Object& object = found->second;
  switch (object.kind) {
    case Kind::Container: {
      Container& container = containers_[fd];
      if (request == VFIO_GET_API_VERSION) return VFIO_API_VERSION;
      if (request == VFIO_CHECK_EXTENSION)
        return argument == VFIO_TYPE1_IOMMU || argument == VFIO_TYPE1v2_IOMMU || argument == VFIO_NOIOMMU_IOMMU;
      if (request == VFIO_SET_IOMMU) {
        // The type can be set once a group is attached, because the group decides which types fit:
        // VFIO_NOIOMMU_IOMMU is accepted for a no-IOMMU group and refused for an ordinary one, and
        // other types the reverse.
        if (container.groups.empty()) return Fail(EINVAL);
        const bool no_iommu = groups_[*container.groups.begin()].no_iommu;
        if ((argument == VFIO_NOIOMMU_IOMMU) != no_iommu) return Fail(EINVAL);
        container.iommu_set = true;
        return 0;
      }
      return Fail(ENOTTY);
    }
    case Kind::Group: {
      Group& group = groups_[object.group];
      if (request == VFIO_GROUP_GET_STATUS) {
        if (ShortRequest<vfio_group_status>(argument, offsetof(vfio_group_status, flags) + sizeof(std::uint32_t)))
          return Fail(EINVAL);
        auto* status = reinterpret_cast<vfio_group_status*>(argument);
        // This flag is the one sign of a group that is not viable. Attaching it to a container
        // still succeeds, so the caller has to check the status itself.
        status->flags = (group.viable ? VFIO_GROUP_FLAGS_VIABLE : 0) | (group.container >= 0 ? VFIO_GROUP_FLAGS_CONTAINER_SET : 0);
        return 0;
      }
      if (request == VFIO_GROUP_SET_CONTAINER) {
        const int container = *reinterpret_cast<const int*>(argument);
        // The container must be open and the group not yet attached; moving a group means closing
        // it and opening it again.
        if (group.container >= 0 || containers_.count(container) == 0) return Fail(EINVAL);
        group.container = container;
        containers_[container].groups.insert(object.group);
        return 0;
      }
      if (request == VFIO_GROUP_GET_DEVICE_FD) {
        const std::string name = reinterpret_cast<const char*>(argument);
        const auto device = devices_.find(name);
        // A device is reachable through its own group alone; asking another group gives the same
        // ENODEV as an unknown name.
        if (device == devices_.end() || device->second.group != object.group) return Fail(ENODEV);
        // The container needs its IOMMU type before a device is handed out, so asking too early
        // gives EINVAL even if the device is free.
        if (group.container < 0 || !containers_[group.container].iommu_set) return Fail(EINVAL);
        if (device->second.vanished) return Fail(ENODEV);
        if (device->second.held_elsewhere) return Fail(EBUSY);
        ++device->second.opens;
        return NewToken({Kind::Device, object.group, name});
      }
      return Fail(ENOTTY);
    }
    case Kind::Device: return DeviceIoctl(devices_[object.device], request, argument);
    case Kind::Event: return Fail(ENOTTY);
  }
  return Fail(ENOTTY);
}

int FakeVfio::DeviceIoctl(Device& device, unsigned long request, std::uintptr_t argument) {
  if (device.vanished) return Fail(ENODEV);
  if (request == VFIO_DEVICE_GET_REGION_INFO) {
    // The check reaches to the end of offset, the last field filled in below; a shorter structure
    // would be written past its end.
    if (ShortRequest<vfio_region_info>(argument, offsetof(vfio_region_info, offset) + sizeof(std::uint64_t)))
      return Fail(EINVAL);
    auto* info = reinterpret_cast<vfio_region_info*>(argument);
    if (info->index >= VFIO_PCI_NUM_REGIONS) return Fail(EINVAL);
    // Set before the region lookup, so an index without a region also succeeds, with size 0
    // telling the caller that nothing is there.
    info->offset = static_cast<std::uint64_t>(info->index) << kRegionShift;
    const auto region = device.regions.find(info->index);
    if (region == device.regions.end()) {
      info->size = 0;
      info->flags = 0;
      return 0;
    }
    info->size = region->second.shape.bytes;
    info->flags = VFIO_REGION_INFO_FLAG_READ | VFIO_REGION_INFO_FLAG_WRITE |
                  (region->second.shape.mmap ? VFIO_REGION_INFO_FLAG_MMAP : 0);
    return 0;
  }
  if (request == VFIO_DEVICE_GET_IRQ_INFO) {
    if (ShortRequest<vfio_irq_info>(argument, offsetof(vfio_irq_info, count) + sizeof(std::uint32_t)))
      return Fail(EINVAL);
    auto* info = reinterpret_cast<vfio_irq_info*>(argument);
    if (info->index != VFIO_PCI_INTX_IRQ_INDEX) return Fail(EINVAL);
    info->count = device.intx_count;
    // A device without INTx is reported by a count and flags of 0, not by an error.
    info->flags = device.intx_count > 0 ? VFIO_IRQ_INFO_EVENTFD | VFIO_IRQ_INFO_MASKABLE | VFIO_IRQ_INFO_AUTOMASKED : 0;
    return 0;
  }
  if (request == VFIO_DEVICE_SET_IRQS) {
    const auto* set = reinterpret_cast<const vfio_irq_set*>(argument);
    if (ShortRequest<vfio_irq_set>(argument, offsetof(vfio_irq_set, data) + IrqSetDataBytes(*set))) return Fail(EINVAL);
    if (set->index != VFIO_PCI_INTX_IRQ_INDEX || device.intx_count == 0) return Fail(EINVAL);
    if (set->flags == (VFIO_IRQ_SET_DATA_EVENTFD | VFIO_IRQ_SET_ACTION_TRIGGER) && set->count == 1) {
      std::int32_t eventfd = -1;
      std::memcpy(&eventfd, set->data, sizeof eventfd);
      // The number must be in objects_, so an eventfd made outside EventFd() is refused.
      if (objects_.count(eventfd) == 0) return Fail(EBADF);
      device.trigger = eventfd;
      return 0;
    }
    // A trigger request with no data and a count of 0 disarms the interrupt; RaiseInterrupt() then
    // returns false.
    if (set->flags == (VFIO_IRQ_SET_DATA_NONE | VFIO_IRQ_SET_ACTION_TRIGGER) && set->count == 0) {
      device.trigger = -1;
      return 0;
    }
    // No mask state is kept: the request is just logged, and RaiseInterrupt() signals whether or
    // not an unmask came first.
    if (set->flags == (VFIO_IRQ_SET_DATA_NONE | VFIO_IRQ_SET_ACTION_UNMASK)) {
      device.log.push_back("unmask");
      return 0;
    }
    return Fail(EINVAL);
  }
  return Fail(ENOTTY);
}

bool FakeVfio::Reach(int fd, off_t offset, std::size_t bytes, Place& place) {
  const auto found = objects_.find(fd);
  if (found == objects_.end() || found->second.kind != Kind::Device) {
    errno = EBADF;
    return false;
  }
  // The pointers stay valid while other map entries come and go, but callers use them under
  // mutex_, which they hold before calling.
  place.device = &devices_[found->second.device];
  const auto index = static_cast<unsigned>(static_cast<std::uint64_t>(offset) >> kRegionShift);
  place.within = static_cast<std::uint64_t>(offset) & kWithinMask;
  place.config = index == VFIO_PCI_CONFIG_REGION_INDEX;
  const auto region = place.device->regions.find(index);
  // The whole access must fit: 4 bytes at 0x1FE of a 0x200-byte region end at 0x202 and are
  // refused with EINVAL. Exactly reaching the end is allowed.
  if (region == place.device->regions.end() || place.within + bytes > region->second.shape.bytes) {
    errno = EINVAL;
    return false;
  }
  place.region = &region->second;
  return true;
}

ssize_t FakeVfio::PRead(int fd, void* buffer, std::size_t bytes, off_t offset) {
  std::lock_guard lock(mutex_);
  Place p;
  if (!Reach(fd, offset, bytes, p)) return -1;
  // A vanished card's configuration space still reads, as all ones.
  if (p.device->vanished && !p.config) return Fail(ENODEV);
  const ssize_t done = pread(p.region->file, buffer, bytes, static_cast<off_t>(p.within));
  // A 2-byte read at 0x10 of BAR 2 is logged as "read 2 10 2". Configuration reads leave no entry.
  if (!p.config) p.device->log.push_back("read " + Hex(p.region->shape.bar) + " " + Hex(p.within) + " " + Hex(bytes));
  return done;
}

ssize_t FakeVfio::PWrite(int fd, const void* buffer, std::size_t bytes, off_t offset) {
  std::lock_guard lock(mutex_);
  Place p;
  if (!Reach(fd, offset, bytes, p)) return -1;
  if (p.device->vanished) return Fail(ENODEV);
  std::uint16_t value = 0;
  // At most two bytes are copied, so one-byte writes keep a zero upper half and wider writes are
  // logged by their first two bytes.
  std::memcpy(&value, buffer, bytes < 2 ? bytes : 2);
  p.device->log.push_back("write " + Hex(p.region->shape.bar) + " " + Hex(p.within) + " " + Hex(bytes) + " " +
                          Hex(value));
  return pwrite(p.region->file, buffer, bytes, static_cast<off_t>(p.within));
}

void* FakeVfio::Map(std::size_t bytes, int protection, int fd, off_t offset) {
  std::lock_guard lock(mutex_);
  if (failed_maps_ != 0) {
    errno = failed_maps_;
    return MAP_FAILED;
  }
  Place p;
  if (!Reach(fd, offset, bytes, p)) return MAP_FAILED;
  // A mapping must start at the region's first byte, though it may be shorter than the region, and
  // the region must have been declared mappable.
  if (p.within != 0 || !p.region->shape.mmap) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  void* address = mmap(nullptr, bytes, protection, MAP_SHARED, p.region->file, 0);
  // The length is kept because Unmap() accepts just the same address and length; a partial unmap
  // gets EINVAL and leaves the mapping live.
  if (address != MAP_FAILED) maps_[address] = bytes;
  return address;
}

int FakeVfio::Unmap(void* address, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  const auto found = maps_.find(address);
  if (found == maps_.end() || found->second != bytes) return Fail(EINVAL);
  maps_.erase(found);
  return munmap(address, bytes);
}

int FakeVfio::EventFd() {
  std::lock_guard lock(mutex_);
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Recording the eventfd lets Close() find it, LiveDescriptors() count it and the interrupt
  // set-up accept it.
  if (fd >= 0) objects_[fd] = Object{Kind::Event, -1, {}};
  return fd;
}

int FakeVfio::Poll(pollfd* fds, nfds_t count, int timeout_ms) {
  {
    // The inner block releases the lock before the real poll. Holding it while waiting would block
    // RaiseInterrupt(), the very call that should wake the poll.
    std::lock_guard lock(mutex_);
    if (timeouts_ > 0) {
      --timeouts_;
      // A timed-out poll reports no events, so stale revents from an earlier call must not
      // survive. It returns at once, without waiting timeout_ms.
      for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
      return 0;
    }
  }
  return poll(fds, count, timeout_ms);
}

// No fake state is touched, so the call goes straight to the kernel and a blocking read cannot
// hold up other methods.
ssize_t FakeVfio::Read(int fd, void* buffer, std::size_t bytes) { return read(fd, buffer, bytes); }
ssize_t FakeVfio::Write(int fd, const void* buffer, std::size_t bytes) { return write(fd, buffer, bytes); }

}  // namespace platform::vfio::testing
