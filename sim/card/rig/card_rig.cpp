/*
 * Opens one card on a bus, gives plain register access to it and runs a thread that serves its
 * interrupts. Opening has to finish first, because registers answer only while the card is
 * registered. Register calls meet in Access, which picks memory or port access from the resource
 * item. Interrupts go from IntWait, or from the inline handler, into Serve and on to the caller's
 * handler.
 */
#include "card_rig.h"

#include <stdexcept>

namespace marvek_sim::testing {

namespace kdrv = platform::kdrv;

CardRig::CardRig(const BusConfig& config, int card) : bus_(Bus::Create(config)), card_(card) { Open(); }
CardRig::CardRig(std::shared_ptr<Bus> bus, int card) : bus_(std::move(bus)), card_(card) { Open(); }

// Device 0 accepts either card model. The cast turns a negative card number into a huge one, so it
// fails the same range check. Each throw comes before a successful registration, so only the
// handle is left to release, and its unique_ptr does that.
void CardRig::Open() {
  handle_ = bus_->Open();
  if (!handle_) throw std::runtime_error("the bus would not open");
  const auto cards = handle_->ScanPci(0x16A4, 0);
  if (static_cast<std::size_t>(card_) >= cards.size()) throw std::runtime_error("no such card");
  if (!handle_->GetCardInfo(cards[card_].slot, resources_)) throw std::runtime_error("no card information");
  card_handle_ = handle_->RegisterCard(resources_, false);
  if (card_handle_ == 0) throw std::runtime_error("the card would not register");
}

CardRig::~CardRig() {
  // The interrupt thread still uses the registers, so it must end before the card is unregistered.
  StopInterrupts();
  if (handle_ && card_handle_) handle_->UnregisterCard(card_handle_);
}

std::uint16_t CardRig::Access(int item, std::uint32_t offset, unsigned width, bool write, std::uint16_t value) {
  const kdrv::ResourceItem& space = resources_.items[item];
  if (space.type == kdrv::ItemType::Memory) {
    if (write) {
      handle_->MemWrite(space.mapped_address + offset, width, value);
      return 0;
    }
    return handle_->MemRead(space.mapped_address + offset, width);
  }
  kdrv::Transfer t;
  t.address = space.port_address + offset;
  t.bytes = width;
  t.auto_increment = 1;
  t.data = value;
  t.command = width == 2 ? (write ? kdrv::TransferCommand::WritePortWordString : kdrv::TransferCommand::ReadPortWordString)
                         : (write ? kdrv::TransferCommand::WritePortByteString : kdrv::TransferCommand::ReadPortByteString);
  handle_->RunTransfer(t);
  return static_cast<std::uint16_t>(t.data);
}

// Resource items come bridge (space 1) first, chip (space 2) second.
std::uint16_t CardRig::Read(std::uint32_t offset) { return Access(1, offset, 2, false, 0); }
void CardRig::Write(std::uint32_t offset, std::uint16_t value) { Access(1, offset, 2, true, value); }
std::uint8_t CardRig::ReadBridge(std::uint32_t offset) {
  return static_cast<std::uint8_t>(Access(0, offset, 1, false, 0));
}
void CardRig::WriteBridge(std::uint32_t offset, std::uint8_t value) { Access(0, offset, 1, true, value); }
std::uint32_t CardRig::Read32(std::uint32_t low_offset) {
  const std::uint32_t low = Read(low_offset);
  return low | (std::uint32_t{Read(low_offset + 2)} << 16);
}

void CardRig::StartInterrupts(SourceHandler handler, Delivery delivery) {
  handler_ = std::move(handler);
  const kdrv::ResourceItem& bridge = resources_.items[0];
  const std::uint8_t csr = ReadBridge(reg::kBridgeIntCsr);
  if (bridge.type == kdrv::ItemType::Memory) {
    ack_[0].address = ack_[1].address = bridge.transfer_address + reg::kBridgeIntCsr;
    ack_[0].command = kdrv::TransferCommand::ReadMemByte;
    ack_[1].command = kdrv::TransferCommand::WriteMemByte;
  } else {
    ack_[0].address = ack_[1].address = bridge.port_address + reg::kBridgeIntCsr;
    ack_[0].command = kdrv::TransferCommand::ReadPortWord;
    ack_[1].command = kdrv::TransferCommand::WritePortWord;
  }
  // Mask 0xBF drops the PCI enable, bit 6, and keeps the rest: 0x41 becomes 0x01. This holds the
  // level-sensitive line off until Serve sets the bit again.
  ack_[1].data = csr & 0xBF;
  interrupt_.interrupt_handle = resources_.items[2].interrupt_handle;
  interrupt_.options = kdrv::kIntLevelSensitive | kdrv::kIntCopyResults;
  interrupt_.ack_commands = ack_;
  interrupt_.ack_count = 2;
  const bool inline_delivery = delivery == Delivery::Inline;
  interrupt_.inline_handler = inline_delivery ? &CardRig::ServeInline : nullptr;
  interrupt_.inline_context = inline_delivery ? this : nullptr;
  if (!handle_->IntEnable(interrupt_)) throw std::runtime_error("interrupts would not enable");
  thread_ = std::thread([this] { InterruptLoop(); });
  // Comes last, so that the acknowledge commands, the handler and the thread are set up before the
  // bridge lets a request through.
  WriteBridge(reg::kBridgeIntCsr, static_cast<std::uint8_t>(ReadBridge(reg::kBridgeIntCsr) | 0x41));
}

void CardRig::StopInterrupts() {
  // Covers both never started and already stopped, so the destructor may call this after an
  // explicit stop.
  if (!thread_.joinable()) return;
  handle_->IntDisable(interrupt_);
  thread_.join();
}

void CardRig::InterruptLoop() {
  thread_id_ = std::this_thread::get_id();
  for (;;) {
    handle_->IntWait(interrupt_);
    if (interrupt_.stopped == kdrv::kIntStopped) return;
    if (interrupt_.stopped == kdrv::kIntWaitAgain) continue;
    Serve();
  }
}

void CardRig::Serve() {
  // Cleared before the sources are read, so an event that arrives during the loop raises a new
  // request instead of being wiped. The loop ends only when the source register reads 0; a handler
  // that leaves a condition set keeps it running.
  Write(reg::kRequestClear, 0);
  WriteBridge(reg::kBridgeIntCsr, static_cast<std::uint8_t>(ReadBridge(reg::kBridgeIntCsr) | 0x41));
  for (std::uint16_t source = Read(reg::kResetAndSource); source != 0; source = Read(reg::kResetAndSource)) {
    ++passes_;
    handler_(source);
  }
}

void CardRig::ServeInline(void* rig) { static_cast<CardRig*>(rig)->Serve(); }

std::uint16_t CardRig::ServeAll(std::uint16_t source) {
  // Indexed by source bit number, so the order must follow reg::Source. Source 0x0041 has bits 0
  // and 6 set and reads kDdaCondition and kAdcInterrupt.
  static constexpr std::uint32_t kCondition[reg::kSourceCount] = {
      reg::kDdaCondition,         reg::EncoderGroup(0),   reg::EncoderGroup(1),
      reg::EncoderGroup(2),       reg::RemoteControl(0, 1), reg::RemoteControl(1, 1),
      reg::kAdcInterrupt,         reg::kDfiInterrupt,     reg::kLoopInterrupt};
  for (int s = 0; s < reg::kSourceCount; ++s) {
    if (!(source & (1u << s))) continue;
    Read(kCondition[s]);
    ++served_[s];
  }
  return source;
}

}  // namespace marvek_sim::testing
