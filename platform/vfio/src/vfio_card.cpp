/*
 * Opens a PCI card through VFIO and serves its register accesses and INTx interrupts. Open takes
 * the device descriptor from the shared VfioGroups and asks VFIO where the BARs and the config
 * space lie in it; Read and Write then use a mapping or, where there is none, that descriptor. Run
 * turns a numbered transfer command into one such access, and IntWait uses it to acknowledge the
 * card. Until IntEnable has succeeded, IntWait just reports a stop; IntDisable wakes a wait in
 * progress. An ENODEV or an all-ones vendor ID marks the card as vanished, and nothing clears that
 * mark.
 */
#include "vfio_card.h"

#include <linux/vfio.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "vfio_addresses.h"

namespace platform::vfio {
namespace kd = platform::kdrv;
namespace {

std::uint16_t AllOnes(unsigned width) { return width == 1 ? 0xFF : 0xFFFF; }


}  // namespace

VfioCard::VfioCard(VfioGroups& groups, const CardDescription& d, unsigned index, int wait_slice_ms)
    : groups_(groups),
      system_(groups.system()),
      name_(d.name),
      group_(d.group),
      index_(index),
      wait_slice_ms_(wait_slice_ms),
      bars_(d.bars),
      bases_(d.bases) {}

std::unique_ptr<VfioCard> VfioCard::Open(VfioGroups& groups, const CardDescription& d, unsigned index,
                                         int wait_slice_ms) {
  std::unique_ptr<VfioCard> card(new VfioCard(groups, d, index, wait_slice_ms));
  card->device_ = groups.OpenDevice(d.group, d.name);
  if (card->device_ < 0) return nullptr;
  if (!card->OpenRegions()) {
    // Release makes system calls of its own, so the errno the caller is promised is kept aside and
    // put back.
    const int error = errno;
    card->Release();
    errno = error;
    return nullptr;
  }
  return card;
}

bool VfioCard::OpenRegions() {
  for (unsigned bar = 0; bar < 6; ++bar) {
    if (!bars_[bar].Present()) continue;
    vfio_region_info info{};
    info.argsz = sizeof info;
    info.index = VFIO_PCI_BAR0_REGION_INDEX + bar;
    if (system_.Ioctl(device_, VFIO_DEVICE_GET_REGION_INFO, reinterpret_cast<std::uintptr_t>(&info)) != 0)
      return false;
    Region& r = regions_[bar];
    r.present = true;
    r.memory = bars_[bar].memory;
    // Accesses are bounded by the smaller of the size VFIO reports and the size in the card
    // description.
    r.bytes = std::min<std::uint64_t>(info.size, bars_[bar].bytes);
    r.file_offset = info.offset;
    r.port = bars_[bar].io ? bases_[bar] : 0;
    if (r.memory && (info.flags & VFIO_REGION_INFO_FLAG_MMAP) && info.size > 0) {
      // The whole region is mapped even if fewer bytes may be accessed; map_bytes keeps the full
      // length for the unmapping.
      void* map = system_.Map(info.size, PROT_READ | PROT_WRITE, device_, static_cast<off_t>(info.offset));
      // A region that cannot be mapped is still reachable through the descriptor.
      if (map != MAP_FAILED) {
        r.map = static_cast<volatile std::uint8_t*>(map);
        r.map_bytes = info.size;
      }
    }
  }
  vfio_region_info config{};
  config.argsz = sizeof config;
  config.index = VFIO_PCI_CONFIG_REGION_INDEX;
  if (system_.Ioctl(device_, VFIO_DEVICE_GET_REGION_INFO, reinterpret_cast<std::uintptr_t>(&config)) != 0)
    return false;
  config_offset_ = config.offset;
  return true;
}

VfioCard::~VfioCard() { Release(); }

void VfioCard::Release() {
  // The interrupt goes first because detaching it needs the device descriptor, which is closed
  // last. Every step leaves its member empty, so the destructor's call after a failed Open finds
  // nothing more to close.
  IntDisable();
  CloseEventFds();
  for (Region& r : regions_) {
    if (r.map) system_.Unmap(const_cast<std::uint8_t*>(r.map), r.map_bytes);
    r = Region{};
  }
  if (device_ >= 0) groups_.CloseDevice(group_, name_, device_);
  device_ = -1;
}

void VfioCard::CloseEventFds() {
  if (irq_fd_ >= 0) system_.Close(irq_fd_);
  if (stop_fd_ >= 0) system_.Close(stop_fd_);
  irq_fd_ = stop_fd_ = -1;
}

void VfioCard::Failed(int error) {
  // Only ENODEV means the card is gone; other errors fail just the access at hand.
  if (error == ENODEV) vanished_.store(true, std::memory_order_relaxed);
}

// ---- Register access ----------------------------------------------------------

std::uint16_t VfioCard::Read(unsigned bar, std::uint64_t offset, unsigned width) {
  if (bar >= 6 || (width != 1 && width != 2)) return 0xFFFF;
  const Region& r = regions_[bar];
  // The last byte touched must lie inside the region, and words must be aligned. With 0x4D
  // accessible bytes, a byte at 0x4C passes (0x4C + 1 = 0x4D), while a word there would end at
  // 0x4E and reads as 0xFFFF.
  if (!r.present || offset + width > r.bytes || (width == 2 && (offset & 1))) return AllOnes(width);
  if (r.map) {
    if (width == 1) return r.map[offset];
    // A single 16-bit volatile load, so the register sees one word access and not two byte
    // accesses.
    return *reinterpret_cast<volatile const std::uint16_t*>(r.map + offset);
  }
  std::uint8_t raw[2] = {};
  if (system_.PRead(device_, raw, width, static_cast<off_t>(r.file_offset + offset)) != static_cast<ssize_t>(width)) {
    Failed(errno);
    return AllOnes(width);
  }
  // The descriptor delivers the bytes in little-endian order: 0x34, 0x12 becomes 0x1234.
  return static_cast<std::uint16_t>(raw[0] | (width == 2 ? raw[1] << 8 : 0));
}

void VfioCard::Write(unsigned bar, std::uint64_t offset, unsigned width, std::uint16_t value) {
  if (bar >= 6 || (width != 1 && width != 2)) return;
  const Region& r = regions_[bar];
  if (!r.present || offset + width > r.bytes || (width == 2 && (offset & 1))) return;
  if (r.map) {
    if (width == 1) r.map[offset] = static_cast<std::uint8_t>(value);
    else *reinterpret_cast<volatile std::uint16_t*>(r.map + offset) = value;
    return;
  }
  const std::uint8_t raw[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  if (system_.PWrite(device_, raw, width, static_cast<off_t>(r.file_offset + offset)) != static_cast<ssize_t>(width))
    Failed(errno);
}

bool VfioCard::OwnsPort(std::uint64_t port) const {
  for (const Region& r : regions_) {
    // Comparing the distance from the first port avoids computing an end address. With base 0xD000
    // and 0x80 bytes, 0xD07F belongs to the card and 0xD080 does not.
    if (r.present && !r.memory && port >= r.port && port - r.port < r.bytes) return true;
  }
  return false;
}

bool VfioCard::Run(kd::Transfer& t) {
  const auto command = static_cast<std::uint32_t>(t.command);
  // The last decimal digit selects the access: 0 reads a byte, 1 reads a word, 3 writes a byte, 4
  // writes a word. Commands from 30 up address memory, lower ones ports, so 31 is a word read from
  // memory and 13 a byte write to a port.
  const unsigned kind = command % 10;
  // One element per request: the interface carries one value.
  if (command < 10 || command > 34 || (kind != 0 && kind != 1 && kind != 3 && kind != 4)) return false;
  const unsigned width = (kind == 1 || kind == 4) ? 2 : 1;
  const bool write = kind >= 3;
  unsigned bar = 6;
  std::uint64_t offset = 0;
  if (command >= 30) {
    const auto target = DecodeAddress(AddressKind::Transfer, t.address);
    // The address carries a card index, so one encoded for another card of the handle is refused
    // here instead of reaching this card's registers.
    if (!target || target->card != index_ || !IsMemory(target->bar)) return false;
    bar = target->bar;
    offset = target->offset;
  } else {
    for (unsigned b = 0; b < 6; ++b) {
      const Region& r = regions_[b];
      if (r.present && !r.memory && t.address >= r.port && t.address - r.port < r.bytes) {
        bar = b;
        offset = t.address - r.port;
        break;
      }
    }
    if (bar == 6) return false;
  }
  if (write) Write(bar, offset, width, static_cast<std::uint16_t>(t.data));
  else t.data = Read(bar, offset, width);
  return true;
}

// ---- Interrupts -----------------------------------------------------------------

bool VfioCard::SetTrigger(int eventfd) {
  // The request with room for one eventfd after it.
  constexpr std::size_t kData = offsetof(vfio_irq_set, data);
  // vfio_irq_set ends in a flexible array, so the descriptor is placed in raw bytes behind the
  // header. The buffer has the struct's alignment because it is accessed through a vfio_irq_set
  // pointer.
  alignas(vfio_irq_set) std::uint8_t buffer[kData + sizeof(std::int32_t)] = {};
  auto* set = reinterpret_cast<vfio_irq_set*>(buffer);
  set->argsz = static_cast<std::uint32_t>(eventfd >= 0 ? sizeof buffer : kData);
  set->flags = (eventfd >= 0 ? VFIO_IRQ_SET_DATA_EVENTFD : VFIO_IRQ_SET_DATA_NONE) | VFIO_IRQ_SET_ACTION_TRIGGER;
  set->index = VFIO_PCI_INTX_IRQ_INDEX;
  set->start = 0;
  // A trigger request with no data and a count of 0 is VFIO's way to detach the eventfd and turn
  // the interrupt off.
  set->count = eventfd >= 0 ? 1 : 0;
  const std::int32_t fd = eventfd;
  if (eventfd >= 0) std::memcpy(buffer + kData, &fd, sizeof fd);
  if (system_.Ioctl(device_, VFIO_DEVICE_SET_IRQS, reinterpret_cast<std::uintptr_t>(buffer)) == 0) return true;
  Failed(errno);
  return false;
}

// VFIO masks INTx each time it signals the eventfd, so without this call no further interrupt
// would arrive.
bool VfioCard::Unmask() {
  vfio_irq_set set{};
  set.argsz = sizeof set;
  set.flags = VFIO_IRQ_SET_DATA_NONE | VFIO_IRQ_SET_ACTION_UNMASK;
  set.index = VFIO_PCI_INTX_IRQ_INDEX;
  set.start = 0;
  set.count = 1;
  if (system_.Ioctl(device_, VFIO_DEVICE_SET_IRQS, reinterpret_cast<std::uintptr_t>(&set)) == 0) return true;
  Failed(errno);
  return false;
}

bool VfioCard::IntEnable(const kd::InterruptDescription& d) {
  if (enabled_.load() || device_ < 0 || d.ack_count > kMaxAckCommands || (d.ack_count > 0 && !d.ack_commands))
    return false;
  vfio_irq_info info{};
  info.argsz = sizeof info;
  info.index = VFIO_PCI_INTX_IRQ_INDEX;
  if (system_.Ioctl(device_, VFIO_DEVICE_GET_IRQ_INFO, reinterpret_cast<std::uintptr_t>(&info)) != 0 ||
      info.count == 0 || !(info.flags & VFIO_IRQ_INFO_EVENTFD)) {
    Failed(errno);
    return false;
  }
  irq_fd_ = system_.EventFd();
  stop_fd_ = system_.EventFd();
  // An older bridge without INTx masking on a shared line cannot be enabled.
  if (irq_fd_ < 0 || stop_fd_ < 0 || !SetTrigger(irq_fd_)) {
    CloseEventFds();
    return false;
  }
  options_ = d.options;
  ack_count_ = d.ack_count;
  // The commands are copied, so IntWait works on its own set and not on the caller's array. All of
  // this is in place before enabled_ is set, which is what lets a wait go ahead; an interrupt
  // raised since SetTrigger stays pending in the eventfd meanwhile.
  for (std::uint32_t i = 0; i < ack_count_; ++i) ack_[i] = d.ack_commands[i];
  count_ = lost_ = 0;
  enabled_.store(true);
  return true;
}

void VfioCard::IntDisable() {
  // The exchange lets one caller through, so Release may call this whether or not interrupts are
  // on. Clearing the flag before the wake-up means a woken wait already sees it as false.
  if (!enabled_.exchange(false)) return;
  SetTrigger(-1);
  const std::uint64_t one = 1;
  system_.Write(stop_fd_, &one, sizeof one);
}

// The vendor ID reads all ones once the card is gone.
bool VfioCard::Present() {
  if (vanished_.load(std::memory_order_relaxed)) return false;
  std::uint8_t raw[2] = {};
  if (system_.PRead(device_, raw, 2, static_cast<off_t>(config_offset_)) != 2) {
    Failed(errno);
    // A failed read alone does not prove the card gone; that takes the ENODEV that Failed looks
    // for.
    return !vanished_.load(std::memory_order_relaxed);
  }
  if (raw[0] == 0xFF && raw[1] == 0xFF) vanished_.store(true, std::memory_order_relaxed);
  return !vanished_.load(std::memory_order_relaxed);
}

void VfioCard::IntWait(kd::InterruptDescription& d) {
  auto finish = [&](std::uint32_t stopped) {
    d.count = count_;
    d.lost = lost_;
    d.stopped = stopped;
  };
  if (!enabled_.load() || vanished_.load(std::memory_order_relaxed)) return finish(kd::kIntStopped);
  pollfd fds[2] = {{irq_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  const int ready = system_.Poll(fds, 2, wait_slice_ms_);
  if (ready < 0) return finish(errno == EINTR ? kd::kIntWaitAgain : kd::kIntStopped);
  // The stop descriptor is checked before the interrupt, so a disable wins when both are ready.
  // IntWait does not read it, so it stays readable for later waits too.
  if (fds[1].revents != 0 || !enabled_.load()) return finish(kd::kIntStopped);
  // A quiet line: look whether the card is still there rather than wait on it forever.
  if (ready == 0) return finish(Present() ? kd::kIntWaitAgain : kd::kIntStopped);
  if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return finish(kd::kIntStopped);
  std::uint64_t raised = 0;
  if (system_.Read(irq_fd_, &raised, sizeof raised) != static_cast<ssize_t>(sizeof raised) || raised == 0)
    return finish(kd::kIntWaitAgain);
  // The eventfd value is the number of signals since the last read. If it is 3, count_ grows by 3
  // and lost_ by 2, since this one pass handles them together.
  count_ += static_cast<std::uint32_t>(raised);
  lost_ += static_cast<std::uint32_t>(raised - 1);

  // What a kernel driver does in its handler: acknowledge at the card, then
  // let the line interrupt again.
  for (std::uint32_t i = 0; i < ack_count_; ++i) Run(ack_[i]);
  if ((options_ & kd::kIntCopyResults) && d.ack_commands) {
    // The array passed to the wait may be shorter than the one given to IntEnable, so both counts
    // limit the copy.
    for (std::uint32_t i = 0; i < ack_count_ && i < d.ack_count; ++i) d.ack_commands[i].data = ack_[i].data;
  }
  // INTx is level-triggered: unmasked before the acknowledgement, a line still asserted would
  // interrupt again at once.
  Unmask();
  finish(vanished_.load(std::memory_order_relaxed) ? kd::kIntStopped : kd::kIntRunning);
}

}  // namespace platform::vfio
