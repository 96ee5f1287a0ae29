/*
 * Forwards the kernel driver interface to a shared simulated bus, adding this handle's id where
 * the bus ties work to one handle: registering and unregistering cards and enabling interrupts.
 * The remaining calls carry only the bus and their own arguments.
 */
#include "driver_handle.h"

namespace marvek_sim {

using Api = Bus::HandleApi;
namespace kdrv = platform::kdrv;

// The bus must not be null, since it is dereferenced here. bus_ is declared before id_ and so
// initialized first; swapping the members would use bus_ before its construction.
DriverHandle::DriverHandle(std::shared_ptr<Bus> bus) : bus_(std::move(bus)), id_(Api::NewHandleId(*bus_)) {}
// The body runs before the members are destroyed, so bus_ still keeps the bus alive during the
// release.
DriverHandle::~DriverHandle() { Api::ReleaseHandle(*bus_, id_); }

std::uint32_t DriverHandle::Version() { return Api::Version(*bus_); }
std::vector<kdrv::PciCardId> DriverHandle::ScanPci(std::uint32_t vendor, std::uint32_t device) {
  return Api::Scan(*bus_, vendor, device);
}
bool DriverHandle::GetCardInfo(const kdrv::PciSlot& slot, kdrv::CardResources& resources) {
  return Api::CardInfo(*bus_, slot, resources);
}
bool DriverHandle::ReadConfigDword(const kdrv::PciSlot& slot, std::uint32_t offset, std::uint32_t& value) {
  return Api::ConfigDword(*bus_, slot, offset, value);
}
std::uint32_t DriverHandle::RegisterCard(const kdrv::CardResources& resources, bool lock_check_only) {
  return Api::Register(*bus_, id_, resources, lock_check_only);
}
void DriverHandle::UnregisterCard(std::uint32_t card_handle) { Api::Unregister(*bus_, id_, card_handle); }
void DriverHandle::RunTransfer(kdrv::Transfer& transfer) { Api::Transfer(*bus_, transfer); }
std::uint16_t DriverHandle::MemRead(std::uint64_t mapped_address, unsigned width) {
  return Api::MemRead(*bus_, mapped_address, width);
}
void DriverHandle::MemWrite(std::uint64_t mapped_address, unsigned width, std::uint16_t value) {
  Api::MemWrite(*bus_, mapped_address, width, value);
}
bool DriverHandle::IntEnable(kdrv::InterruptDescription& description) {
  return Api::IntEnable(*bus_, id_, description);
}
// No id is passed here or to IntDisable, so the description alone must tell the bus which
// interrupt is meant.
void DriverHandle::IntWait(kdrv::InterruptDescription& description) { Api::IntWait(*bus_, description); }
void DriverHandle::IntDisable(kdrv::InterruptDescription& description) { Api::IntDisable(*bus_, description); }

}  // namespace marvek_sim
