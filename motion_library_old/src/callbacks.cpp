/*
 * Connects the card driver's interrupts to the cycle, the homing latch and the user's routines.
 * The driver passes only a flag block, so each handler is a template instance with its card number
 * compiled in, and CallbackSet picks the instances for one card. A handler does the library's own
 * work first, then calls the plain user routine, then the Ex routine with a repacked block. User
 * routines run inside a CallbackScope that says whether the card is the one carrying the cycle.
 */
#include "callbacks.h"

#include <utility>

#include "cycle.h"
#include "driver_calls.h"
#include "library_state.h"
#include "motion_common/interrupt_context.h"

namespace pelmor {
namespace {

// Waits from a user routine serve the cycle inline only on the cycle's card.
int MarkerPosition(int card) {
  // Gives 0 for the card at list position 0 and 1 for any other, including when the list is empty.
  const Library& l = L();
  return l.cardListCount > 0 && l.cardListNumber[0] == card ? 0 : 1;
}

void CallRoutine(std::atomic<Routine>& slot, int card, char* flags) {
  // The slot is read once into r, so clearing it from another thread between the test and the call
  // cannot produce a null call.
  if (Routine r = slot.load(std::memory_order_acquire)) {
    motion_common::CallbackScope marker(MarkerPosition(card));
    r(flags);
  }
}

template <std::size_t N>
void CallPacked(std::atomic<Routine>& slot, int card, std::uint8_t (&block)[N]) {
  CallRoutine(slot, card, reinterpret_cast<char*>(block));
}

void CycleIsrEntry(char*) {
  motion_common::CallbackScope marker(0);
  InterpolationCycle(0);
}

template <int K>
void AdcIsr(char* flags) {
  CallRoutine(Routines().adc[K], K, flags);
}
template <int K>
void PclIsr(char* flags) {
  CallRoutine(Routines().pcl[K], K, flags);
}
template <int K>
void LioIsr(char* flags) {
  // The cycle runs before the user routine, and its marker scope closes before CallRoutine opens
  // another.
  if (K == 0 && L().timerMode.Load() && flags[15]) {
    motion_common::CallbackScope marker(0);
    InterpolationCycle(1);
  }
  CallRoutine(Routines().lio[K], K, flags);
  std::uint8_t block[8];
  PackLioEx(flags, block);
  CallPacked(Routines().lioEx[K], K, block);
}
template <int K, int Set>
void RioIsr(char* flags) {
  CallRoutine(Set == 0 ? Routines().rio0[K] : Routines().rio1[K], K, flags);
  std::uint8_t block[10];
  PackRioEx(flags, Set, block);
  CallPacked(Routines().rioEx[K], K, block);
}
template <int K, int Group>
void EncIsr(char* flags) {
  // One scope covers both the latching and the two user routines, which is why they are called
  // directly and not through CallRoutine.
  motion_common::CallbackScope marker(MarkerPosition(K));
  LatchHomeIndex(flags, Group, K);
  if (Routine r = (Group == 0 ? Routines().enc012[K] : Routines().enc345[K]).load()) r(flags);
  std::uint8_t block[12];
  PackEncEx(flags, Group, block);
  if (Routine r = Routines().encEx[K].load()) r(reinterpret_cast<char*>(block));
}

template <std::size_t... K>
motion_common::IsrSet MakeSet(int card, std::index_sequence<K...>) {
  // One row per card number, built once; card must be 0 to 11. The null entries are the cycle
  // callback, which CallbackSet may fill in its copy, and the unused third encoder group.
  static const motion_common::IsrSet sets[] = {
      {nullptr, &EncIsr<K, 0>, &EncIsr<K, 1>, nullptr, &RioIsr<K, 0>, &RioIsr<K, 1>, &AdcIsr<K>, &LioIsr<K>,
       &PclIsr<K>}...};
  return sets[card];
}

}  // namespace

UserRoutines& Routines() {
  static UserRoutines routines;
  return routines;
}

HomingLatch& Latch() {
  static HomingLatch latch;
  return latch;
}

motion_common::IsrSet CallbackSet(int card, bool withCycle) {
  motion_common::IsrSet set = MakeSet(card, std::make_index_sequence<12>{});
  if (withCycle) set.dda = &CycleIsrEntry;
  return set;
}

void PackLioEx(const char* flags, std::uint8_t out[8]) {
  // Flags 0 to 6 keep their places and flag 15 moves to byte 7; flags 7 to 14 are dropped.
  for (int i = 0; i < 7; ++i) out[i] = flags[i] ? 1 : 0;
  out[7] = flags[15] ? 1 : 0;
}

void PackRioEx(const char* flags, int set, std::uint8_t out[10]) {
  for (int i = 0; i < 10; ++i) out[i] = 0;
  // Set 1 fills the upper half: flags 0 to 3 land in bytes 5 to 8 and flag 12 in byte 9, while
  // bytes 0 to 4 stay 0.
  const int base = set == 0 ? 0 : 5;
  for (int i = 0; i < 4; ++i) out[base + i] = flags[i] ? 1 : 0;
  out[base + 4] = flags[12] ? 1 : 0;
}

void PackEncEx(const char* flags, int channelGroup, std::uint8_t out[12]) {
  for (int i = 0; i < 12; ++i) out[i] = 0;
  const int base = channelGroup == 0 ? 0 : 3;
  for (int i = 0; i < 3; ++i) {
    out[base + i] = flags[i] ? 1 : 0;
    // Index flags form the second half of the block: for the second channel group, flag 3 goes to
    // byte 9.
    out[6 + base + i] = flags[3 + i] ? 1 : 0;
  }
}

void LatchHomeIndex(const char* flags, int channelGroup, int interruptCard) {
  HomingLatch& h = Latch();
  const int card = h.homingCard;
  // Index pulses of other cards are not the homing card's.
  if (interruptCard != card) return;
  const int base = channelGroup == 0 ? 0 : 3;
  for (int i = 0; i < 3; ++i) {
    if (!flags[3 + i]) continue;
    const int c = base + i;
    int value = 0;
    Cards().EncGetLatchValue(static_cast<std::uint16_t>(c), &value, static_cast<std::uint16_t>(card));
    const int mode = h.homeMode[card * 6 + c];
    // Once the search is done, only modes 0 and 2 still take an index.
    if (h.searchDone && mode != 0 && mode != 2) continue;
    const bool counting = mode == 5 || mode == 6 || mode == 7 || mode == 8 || mode == 10 || mode == 11 ||
                          mode == 13 || mode == 14 || mode == 15;
    if (counting) {
      // An accept permits a single index; it is used up here and must be set again before the next
      // one counts.
      if (h.indexAccept[c] == 0) continue;
      h.indexAccept[c] = 0;
      h.latchValue[c] = value;
      const int count = ++h.indexCount[c];
      // A record never given a skip (0 at load) takes the first index.
      const int skip = L().homeIndexSkip[card * 6 + c].Load();
      // With a skip of 3 the first two accepted indexes only update latchValue and the third
      // raises latchDone. The value is stored first, so whoever sees the flag finds a value in
      // place.
      if (count == (skip == 0 ? 1 : skip)) h.latchDone[c] = kRaised;
    } else {
      h.latchValue[c] = value;
      h.latchDone[c] = kRaised;
    }
  }
}

}  // namespace pelmor
