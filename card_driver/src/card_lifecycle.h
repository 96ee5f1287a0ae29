#pragma once
// Opening a card into its slot and closing it again.
#include <array>

#include "exports.h"
#include "card_table.h"

namespace ravo {

using CallbackSet = std::array<RAVO_ISR_FUNCTION, kModuleCount>;

// 1 when the index-th card of the model is open in slot index with its
// interrupt thread running; 0 otherwise.
int InitCard(const CardModel& model, const CallbackSet& callbacks, unsigned short index);
// 1 when the open card was closed; 0 when it was not open or when called on
// the card's own interrupt thread.
int CloseCard(unsigned short index);

// Reset register writes shared by the init call, the close and RAVO_ResetModule.
void PulseModuleReset(Card& card, unsigned module);
// IRQ line select; false for a number that is not a line of the card.
bool SelectIrq(Card& card, unsigned short irq);

}  // namespace ravo
