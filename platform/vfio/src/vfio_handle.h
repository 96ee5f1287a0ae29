/*
 * Declares the handle that ties card descriptions to open VFIO cards. Both live in a fixed array
 * of slots whose index is part of the addresses and handles given out, so a card keeps its slot
 * for the life of the handle. Describing fills a slot, registering adds the open card, and
 * unregistering removes that card but leaves the description for a later registration.
 */
#pragma once
// One open handle of the VFIO backend: the cards it described and registered.
#include <array>
#include <atomic>
#include <memory>

#include "card_description.h"
#include "pci_sysfs.h"
#include "platform/kernel_driver.h"
#include "vfio_addresses.h"
#include "vfio_card.h"
#include "vfio_groups.h"

namespace platform::vfio {

class VfioHandle final : public kdrv::DriverHandle {
 public:
  VfioHandle(std::shared_ptr<VfioGroups> groups, std::string sysfs_root, int wait_slice_ms);
  ~VfioHandle() override;

  std::uint32_t Version() override;
  std::vector<kdrv::PciCardId> ScanPci(std::uint32_t vendor, std::uint32_t device) override;
  bool GetCardInfo(const kdrv::PciSlot& slot, kdrv::CardResources& resources) override;
  bool ReadConfigDword(const kdrv::PciSlot& slot, std::uint32_t offset, std::uint32_t& value) override;
  std::uint32_t RegisterCard(const kdrv::CardResources& resources, bool lock_check_only) override;
  void UnregisterCard(std::uint32_t card_handle) override;
  void RunTransfer(kdrv::Transfer& transfer) override;
  std::uint16_t MemRead(std::uint64_t mapped_address, unsigned width) override;
  void MemWrite(std::uint64_t mapped_address, unsigned width, std::uint16_t value) override;
  bool IntEnable(kdrv::InterruptDescription& description) override;
  void IntWait(kdrv::InterruptDescription& description) override;
  void IntDisable(kdrv::InterruptDescription& description) override;

 private:
  // The card pointer may be followed only while live is true; it is set after the card is stored
  // and cleared before the card is destroyed.
  struct Slot {
    CardDescription description;
    std::unique_ptr<VfioCard> card;
    std::atomic<bool> live{false};
  };
  // Index of the card the resource list names; -1 when it names none or several.
  int CardNamedBy(const kdrv::CardResources& resources) const;
  bool Describe(const std::string& name, unsigned index, kdrv::CardResources& resources);
  VfioCard* LiveCard(unsigned index);
  VfioCard* CardOfInterrupt(const kdrv::InterruptDescription& description);

  // Shared with the driver and its other handles, so the groups outlast every card opened here.
  const std::shared_ptr<VfioGroups> groups_;
  const PciSysfs sysfs_;
  const int wait_slice_ms_;
  std::array<Slot, kMaxCardsPerHandle> slots_;
  std::atomic<unsigned> described_{0};  // slots in use; only the describing thread adds
};

}  // namespace platform::vfio
