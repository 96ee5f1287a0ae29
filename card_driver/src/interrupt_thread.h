#pragma once
// One interrupt thread per open card: the kernel driver acknowledges each card
// interrupt at the PCI bridge and wakes the thread, which asks the card which
// modules want service and hands their conditions to the module callbacks.
// A kernel driver that runs the card's time on its caller's thread (the
// simulated card in lockstep) may instead serve the interrupt there with the
// same handler, saving two thread switches per interrupt.
#include "card_record.h"

namespace ravo {

// Passes of the dispatch loop per interrupt. A source the callbacks never
// clear would otherwise keep the thread in one interrupt for ever; after the
// bound the thread goes back to the kernel driver, which delivers a
// still-pending level interrupt again.
inline constexpr unsigned kMaxDispatchPasses = 16;
// Only these source bits keep the loop going: stray bits 9-15 end it at once.
inline constexpr std::uint16_t kDispatchedSources = 0x01FF;

// Starts interrupt delivery and the card's thread; false when the card has no
// bridge space to acknowledge at, the thread already runs or the kernel
// driver refuses. The caller does not hold the card's lock.
bool EnableCardInterrupt(Card& card);
// Whether the calling thread is serving this card's interrupt: its
// interrupt thread, or a kernel-driver thread serving it inline. The caller
// holds the card's lock.
bool ServingCardInterrupt(const Card& card);
// Stops delivery and waits until the thread has ended and no inline call runs.
void DisableCardInterrupt(Card& card);

}  // namespace ravo
