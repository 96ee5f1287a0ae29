#pragma once
// One card registered through VFIO: its device descriptor, its BAR regions
// (mapped where VFIO allows it, else read and written through the
// descriptor) and its INTx delivery through an eventfd.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "card_description.h"
#include "platform/kernel_driver.h"
#include "vfio_groups.h"

namespace platform::vfio {

class VfioCard {
 public:
  // Nullptr with errno set when the card cannot be opened; nothing is left open then.
  static std::unique_ptr<VfioCard> Open(VfioGroups& groups, const CardDescription& description, unsigned index,
                                        int wait_slice_ms);
  ~VfioCard();
  VfioCard(const VfioCard&) = delete;
  VfioCard& operator=(const VfioCard&) = delete;

  // One 8- or 16-bit access; outside the region or on a failed access a read gives all ones.
  std::uint16_t Read(unsigned bar, std::uint64_t offset, unsigned width);
  void Write(unsigned bar, std::uint64_t offset, unsigned width, std::uint16_t value);
  bool IsMemory(unsigned bar) const { return bar < 6 && regions_[bar].memory; }
  // Runs one transfer command on this card's spaces; false when its address is not this card's.
  bool Run(kdrv::Transfer& transfer);
  bool OwnsPort(std::uint64_t port) const;

  bool IntEnable(const kdrv::InterruptDescription& description);
  void IntWait(kdrv::InterruptDescription& description);
  void IntDisable();

 private:
  struct Region {
    bool present = false;
    bool memory = false;
    std::uint64_t bytes = 0;        // what may be accessed
    std::uint64_t file_offset = 0;  // of the region in the device descriptor
    std::uint64_t port = 0;         // first port of an I/O region
    volatile std::uint8_t* map = nullptr;
    std::size_t map_bytes = 0;
  };
  static constexpr std::uint32_t kMaxAckCommands = 8;

  VfioCard(VfioGroups& groups, const CardDescription& description, unsigned index, int wait_slice_ms);
  bool OpenRegions();
  void Release();
  void Failed(int error);
  bool Present();
  bool Unmask();
  bool SetTrigger(int eventfd);
  void CloseEventFds();

  VfioGroups& groups_;
  VfioSystem& system_;
  const std::string name_;
  const int group_;
  const unsigned index_;
  const int wait_slice_ms_;
  const std::array<BarResource, 6> bars_;
  const std::array<std::uint64_t, 6> bases_;
  int device_ = -1;
  std::array<Region, 6> regions_{};
  std::uint64_t config_offset_ = 0;
  std::atomic<bool> vanished_{false};

  // Interrupts: the wait runs on the card driver's interrupt thread, the
  // disable on the closing thread; only the flags cross between them.
  int irq_fd_ = -1;
  int stop_fd_ = -1;
  std::atomic<bool> enabled_{false};
  std::uint32_t options_ = 0;
  std::array<kdrv::Transfer, kMaxAckCommands> ack_{};
  std::uint32_t ack_count_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t lost_ = 0;
};

}  // namespace platform::vfio
