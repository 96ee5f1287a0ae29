#pragma once
// One open handle of the simulated kernel driver.
#include <memory>

#include "bus_internal.h"

namespace marvek_sim {

class DriverHandle final : public platform::kdrv::DriverHandle {
 public:
  explicit DriverHandle(std::shared_ptr<Bus> bus);
  // Closing a handle releases its registrations and ends the interrupt
  // handling it started, as closing the device does.
  ~DriverHandle() override;

  std::uint32_t Version() override;
  std::vector<platform::kdrv::PciCardId> ScanPci(std::uint32_t vendor, std::uint32_t device) override;
  bool GetCardInfo(const platform::kdrv::PciSlot& slot, platform::kdrv::CardResources& resources) override;
  bool ReadConfigDword(const platform::kdrv::PciSlot& slot, std::uint32_t offset, std::uint32_t& value) override;
  std::uint32_t RegisterCard(const platform::kdrv::CardResources& resources, bool lock_check_only) override;
  void UnregisterCard(std::uint32_t card_handle) override;
  void RunTransfer(platform::kdrv::Transfer& transfer) override;
  std::uint16_t MemRead(std::uint64_t mapped_address, unsigned width) override;
  void MemWrite(std::uint64_t mapped_address, unsigned width, std::uint16_t value) override;
  bool IntEnable(platform::kdrv::InterruptDescription& description) override;
  void IntWait(platform::kdrv::InterruptDescription& description) override;
  void IntDisable(platform::kdrv::InterruptDescription& description) override;

 private:
  std::shared_ptr<Bus> bus_;
  std::uint32_t id_;
};

}  // namespace marvek_sim
