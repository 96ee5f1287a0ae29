/*
 * Takes a card from an empty table slot to open and running, and back again. InitCard reserves the
 * record, opens it through the kernel driver, stores the callbacks, enables interrupts and then
 * programs the chip. CloseCard takes the card out of service, stops interrupts, unregisters it and
 * empties the slot for a later init. The state field keeps the two apart: calls through OnCard are
 * refused until the open has succeeded and again once a close has begun.
 */
#include "card_lifecycle.h"

#include <cstring>

#include "card_open.h"
#include "interrupt_thread.h"
#include "kernel_driver_choice.h"
#include "platform/kernel_driver.h"

namespace ravo {
namespace {

constexpr std::uint32_t kResetRegister = 0x00;
constexpr std::uint32_t kIrqSelectRegister = 0x04;
constexpr std::uint32_t kInitRegister = 0x06;
constexpr unsigned kAllModules = 10;

}  // namespace

// The caller holds the card's lock. Modules count from 1, so module 10 pulses bit 9 (0x200), and 0
// would wrap the shift count. The second write takes the reset bit away again.
void PulseModuleReset(Card& card, unsigned module) {
  ChipWrite(card, kResetRegister, Bit(module - 1));
  ChipWrite(card, kResetRegister, 0);
}

bool SelectIrq(Card& card, unsigned short irq) {
  unsigned code = 0;
  switch (irq) {
    case 3: code = 1; break;
    case 5: code = 2; break;
    case 7: code = 3; break;
    case 10: code = 4; break;
    case 11: code = 5; break;
    case 12: code = 6; break;
    case 15: code = 7; break;
    default: return false;
  }
  std::uint16_t& shadow = card.shadows.irq_select;
  // The line becomes a single bit in the upper byte and the low byte of the shadow is kept: IRQ 5
  // has code 2, so a fresh shadow becomes 0x0400. An unsupported number has already returned,
  // leaving shadow and register as they were.
  shadow = static_cast<std::uint16_t>((0x100u << code) | (shadow & 0xFF));
  ChipWrite(card, kIrqSelectRegister, shadow);
  return true;
}

int InitCard(const CardModel& model, const CallbackSet& callbacks, unsigned short index) {
  Card* card = Cards().Reserve(index, model);
  if (!card) return 0;
  // The index serves twice: as the table slot and as the position among the cards of this model
  // that the scan finds. No lock is held, because a Reserved record belongs to this call alone.
  if (!OpenCardSlot(*card, model, ChooseDriver(), index)) {
    Cards().Release(*card);
    return 0;
  }
  {
    // Callbacks go in before the first interrupt can be delivered.
    std::lock_guard lock(card->mutex);
    card->callbacks = callbacks;
    // Starting lets sessions use the card while BeginClose still refuses it, so no close can
    // overlap the rest of the init.
    card->state = CardState::Starting;
  }
  // A card without interrupts stays open all the same.
  EnableCardInterrupt(*card);
  std::lock_guard lock(card->mutex);
  PulseModuleReset(*card, kAllModules);
  SelectIrq(*card, 3);
  ChipWrite(*card, kInitRegister, 3);
  card->state = CardState::Open;
  return 1;
}

int CloseCard(unsigned short index) {
  Card* card = Cards().BeginClose(index);
  if (!card) return 0;
  {
    std::lock_guard lock(card->mutex);
    PulseModuleReset(*card, kAllModules);
  }
  // Has to come before Release, which may clear the record only once the interrupt thread has
  // stopped. The lock is not held across this call.
  DisableCardInterrupt(*card);
  {
    std::lock_guard lock(card->mutex);
    PulseModuleReset(*card, kAllModules);
    // Goes through the handle, so it must precede Release, which destroys that handle.
    if (card->card_handle != 0) card->handle->UnregisterCard(card->card_handle);
  }
  Cards().Release(*card);
  return 1;
}

}  // namespace ravo

namespace {
ravo::CallbackSet Callbacks(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                            RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
                            RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl) {
  // All nine share one type, so a swapped pair would still compile; the order has to follow the
  // module list at kModuleCount.
  return {dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl};
}
}  // namespace

int RAVO4000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                  RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1, RAVO_ISR_FUNCTION adc,
                  RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl, unsigned short card) {
  return ravo::InitCard(ravo::kFourAxisModel, Callbacks(dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl),
                        card);
}

int RAVO6000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                  RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1, RAVO_ISR_FUNCTION adc,
                  RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl, unsigned short card) {
  return ravo::InitCard(ravo::kSixAxisModel, Callbacks(dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl),
                        card);
}

int DUVRA4000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                   RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1, RAVO_ISR_FUNCTION adc,
                   RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl, unsigned short card) {
  return RAVO4000_Init(dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl, card);
}

int DUVRA6000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                   RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1, RAVO_ISR_FUNCTION adc,
                   RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl, unsigned short card) {
  return RAVO6000_Init(dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl, card);
}

int RAVO_Init(RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION,
              RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION, RAVO_ISR_FUNCTION, unsigned short) {
  return 0;
}

int RAVO_Close(unsigned short card) { return ravo::CloseCard(card); }

int RAVO_ResetModule(unsigned short module, unsigned short card) {
  if (module < 1 || module > 10) return 0;
  return ravo::OnCard(card, [&](ravo::CardSession& s) { ravo::PulseModuleReset(s.card(), module); });
}

int RAVO_SetIRQNo(unsigned short irq, unsigned short card) {
  return ravo::OnCard(card, [&](ravo::CardSession& s) { return ravo::SelectIrq(s.card(), irq); });
}

int RAVO_GetVersion(char* buffer) {
  static constexpr char kVersion[] = "4.01";
  // Copies the terminator too, so the buffer needs room for 5 bytes although the returned length
  // is 4.
  std::memcpy(buffer, kVersion, sizeof kVersion);
  return static_cast<int>(sizeof kVersion - 1);
}
