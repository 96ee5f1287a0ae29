#include "interrupt_thread.h"

#include <system_error>

#include "card_table.h"
#include "interrupt_conditions.h"
#include "platform/realtime_scheduling.h"
#include "register_access.h"

namespace ravo {
namespace kd = platform::kdrv;
namespace {

constexpr std::uint32_t kInterruptStartRegister = 0x08;

// The card whose interrupt this thread is serving for the kernel driver
// (inline delivery), so that a callback cannot close its own card.
thread_local const Card* t_inline_card = nullptr;

// Bit 0 and bit 6 of the bridge byte let card interrupts through.
void EnableBridgeInterrupt(Card& card) { WriteBridgeIntCsr(card, ReadBridgeIntCsr(card) | 0x41); }

void Dispatch(Card& card, unsigned module) {
  char flags[kMaxConditionFlags] = {};
  RAVO_ISR_FUNCTION callback = nullptr;
  {
    std::lock_guard lock(card.mutex);
    if (!IsUsable(card)) return;
    ReadConditions(card, module, flags);
    callback = card.callbacks[module];
  }
  if (callback) callback(flags);
}

void HandleInterrupt(Card& card) {
  {
    std::lock_guard lock(card.mutex);
    if (!IsUsable(card)) return;
    ChipWrite(card, kInterruptStartRegister, 0);
    EnableBridgeInterrupt(card);
  }
  for (unsigned pass = 0; pass < kMaxDispatchPasses; ++pass) {
    std::uint16_t source = 0;
    {
      std::lock_guard lock(card.mutex);
      if (!IsUsable(card)) return;
      source = ChipRead(card, kIntSourceRegister);
    }
    if ((source & kDispatchedSources) == 0) return;
    for (unsigned module = 0; module < kModuleCount; ++module) {
      if (source & (1u << module)) Dispatch(card, module);
    }
  }
}

// Called by a kernel driver that serves the interrupt on its own thread; the
// close waits for it in IntDisable as it joins the thread.
void HandleInterruptInline(void* context) {
  Card& card = *static_cast<Card*>(context);
  const Card* outer = t_inline_card;
  t_inline_card = &card;
  HandleInterrupt(card);
  t_inline_card = outer;
}

// The handle and the description live until the close has joined this thread.
void InterruptThread(Card* card) {
  platform::UseCardThreadScheduling();
  for (;;) {
    card->handle->IntWait(card->interrupt);
    if (card->interrupt.stopped == kd::kIntStopped) return;
    if (card->interrupt.stopped == kd::kIntWaitAgain) continue;
    HandleInterrupt(*card);
  }
}

}  // namespace

bool EnableCardInterrupt(Card& card) {
  std::unique_lock lock(card.mutex);
  if (!IsUsable(card) || !card.handle) return false;
  const std::uint8_t csr = ReadBridgeIntCsr(card);
  if (card.thread.joinable()) return false;

  // Without a bridge space the acknowledge would land on an unrelated address.
  const AddrSpace& bridge = card.spaces[kBridgeSpace];
  if (!bridge.active) return false;
  const kd::ResourceItem& item = card.resources.items[bridge.item];

  // At every interrupt the kernel side reads the bridge byte and writes it
  // back with bit 6 clear, masking the card until the handler sets it again.
  // One byte each way: a wider write would clobber the neighbouring byte.
  card.acknowledge = {};
  kd::Transfer& read = card.acknowledge[0];
  kd::Transfer& write = card.acknowledge[1];
  if (bridge.is_memory) {
    read.address = write.address = item.transfer_address + kBridgeIntCsr;
    read.command = kd::TransferCommand::ReadMemByte;
    write.command = kd::TransferCommand::WriteMemByte;
  } else {
    read.address = write.address = item.port_address + kBridgeIntCsr;
    read.command = kd::TransferCommand::ReadPortByte;
    write.command = kd::TransferCommand::WritePortByte;
  }
  write.data = csr & 0xBF;

  card.interrupt.options |= kd::kIntLevelSensitive | kd::kIntCopyResults;
  card.interrupt.ack_commands = card.acknowledge.data();
  card.interrupt.ack_count = 2;
  // The thread below still starts: a kernel driver may serve some interrupts
  // inline and leave the others to it.
  card.interrupt.inline_handler = &HandleInterruptInline;
  card.interrupt.inline_context = &card;

  if (!card.handle->IntEnable(card.interrupt)) return false;
  try {
    card.thread = std::thread(InterruptThread, &card);
  } catch (const std::system_error&) {
    // IntDisable waits for a handler served inline, which takes this lock.
    lock.unlock();
    card.handle->IntDisable(card.interrupt);
    return false;
  }
  EnableBridgeInterrupt(card);
  return true;
}

bool ServingCardInterrupt(const Card& card) {
  return card.thread.get_id() == std::this_thread::get_id() || t_inline_card == &card;
}

void DisableCardInterrupt(Card& card) {
  std::thread thread;
  {
    std::lock_guard lock(card.mutex);
    if (!card.thread.joinable()) return;
    thread = std::move(card.thread);
  }
  card.handle->IntDisable(card.interrupt);
  thread.join();
}

}  // namespace ravo
