/*
 * Declares the calls through which driver-handle code reaches a Bus. The struct keeps no state of
 * its own: the functions are static and take the bus as their first argument, so what they work on
 * lives there. As a nested type of Bus it may also use the bus's private members.
 */
#pragma once
// What a kernel-driver handle asks of its bus.
#include <cstdint>
#include <vector>

#include "marvek_sim/bus.h"

namespace marvek_sim {

struct Bus::HandleApi {
  static std::uint32_t NewHandleId(Bus& bus);
  // Reports the configured number as it stands, so the driver_version key of a configuration file
  // decides what a handle sees.
  static std::uint32_t Version(Bus& bus) { return bus.config_.driver_version; }
  static std::vector<platform::kdrv::PciCardId> Scan(Bus& bus, std::uint32_t vendor, std::uint32_t device);
  static bool CardInfo(Bus& bus, const platform::kdrv::PciSlot& slot, platform::kdrv::CardResources& resources);
  static bool ConfigDword(Bus& bus, const platform::kdrv::PciSlot& slot, std::uint32_t offset, std::uint32_t& value);
  static std::uint32_t Register(Bus& bus, std::uint32_t handle, const platform::kdrv::CardResources& resources,
                                bool lock_check_only);
  static void Unregister(Bus& bus, std::uint32_t handle, std::uint32_t card_handle);
  static void ReleaseHandle(Bus& bus, std::uint32_t handle);
  static void Transfer(Bus& bus, platform::kdrv::Transfer& transfer);
  static std::uint16_t MemRead(Bus& bus, std::uint64_t mapped_address, unsigned width);
  static void MemWrite(Bus& bus, std::uint64_t mapped_address, unsigned width, std::uint16_t value);
  static bool IntEnable(Bus& bus, std::uint32_t handle, platform::kdrv::InterruptDescription& description);
  static void IntWait(Bus& bus, platform::kdrv::InterruptDescription& description);
  static void IntDisable(Bus& bus, platform::kdrv::InterruptDescription& description);
};

}  // namespace marvek_sim
