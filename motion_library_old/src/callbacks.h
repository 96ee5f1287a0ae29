#pragma once
// The card driver's module callbacks and the user routines they hand over to.
#include <atomic>
#include <cstdint>

#include "motion_common/card_access.h"

namespace pelmor {

using Routine = void (*)(char* flags);

// The callbacks of one card, in the driver's order; the cycle callback only
// where asked.
motion_common::IsrSet CallbackSet(int card, bool withCycle);

// User routine tables, one entry per card number; null at load.
struct UserRoutines {
  std::atomic<Routine> lio[12]{}, lioEx[12]{}, adc[12]{}, pcl[12]{}, enc012[12]{}, enc345[12]{}, encEx[12]{},
      rio0[12]{}, rio1[12]{}, rioEx[12]{};
};
UserRoutines& Routines();

// Homing latch records the encoder callbacks fill for the homing engine.
struct HomingLatch {
  std::atomic<std::uint16_t> homingCard{0};
  std::atomic<bool> searchDone{false};
  std::atomic<std::int32_t> latchValue[6]{};
  std::atomic<std::uint8_t> latchDone[6]{};
  std::atomic<std::uint8_t> indexCount[6]{};
  std::atomic<std::uint8_t> indexAccept[6]{};
  std::atomic<std::uint16_t> homeMode[72]{};
};
HomingLatch& Latch();

// Repacking of the Ex routines' flag blocks.
void PackLioEx(const char* flags, std::uint8_t out[8]);
void PackRioEx(const char* flags, int set, std::uint8_t out[10]);
void PackEncEx(const char* flags, int channelGroup, std::uint8_t out[12]);
void LatchHomeIndex(const char* flags, int channelGroup, int interruptCard);

}  // namespace pelmor
