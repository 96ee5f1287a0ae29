// Registration of user interrupt routines, by card number.
#include "Pelmor.h"
#include "callbacks.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "waits.h"

using namespace pelmor;

namespace {
// Shared by the setters below. A null routine is accepted just where `nullRemoves` is true, and
// there it empties the slot. The release order lets a thread that loads the slot with acquire see
// what was written before the registration.
std::int32_t Store(std::atomic<Routine>& slot, QMX_ISR_ROUTINE routine, std::uint16_t card, bool nullRemoves) {
  if (card >= kCards || (!routine && !nullRemoves)) return QMX_BAD_ARGUMENT;
  slot.store(routine, std::memory_order_release);
  return QMX_OK;
}
}  // namespace

PELMOR_API QMX_RESULT QMX_SetLIORoutine(QMX_ISR_ROUTINE routine, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The card is tested here as well as in Store, because lio[card] is indexed while the
    // arguments are formed, before Store's own test can run.
    return card < kCards ? Store(Routines().lio[card], routine, card, false) : QMX_BAD_ARGUMENT;
  });
}

PELMOR_API QMX_RESULT QMX_SetLIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // lioEx is a separate slot, so setting it leaves the routine in lio registered.
    return card < kCards ? Store(Routines().lioEx[card], routine, card, false) : QMX_BAD_ARGUMENT;
  });
}

PELMOR_API QMX_RESULT QMX_SetADCRoutine(QMX_ISR_ROUTINE routine, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return card < kCards ? Store(Routines().adc[card], routine, card, false) : QMX_BAD_ARGUMENT;
  });
}

PELMOR_API QMX_RESULT QMX_SetPCLRoutine(QMX_ISR_ROUTINE routine, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // This setter needs the library to be ready; the other ones here accept a routine earlier.
    if (!LibraryReady()) return QMX_NOT_READY;
    return card < kCards ? Store(Routines().pcl[card], routine, card, false) : QMX_BAD_ARGUMENT;
  });
}

PELMOR_API QMX_RESULT QMX_SetENCRoutine(QMX_ISR_ROUTINE routine, uint16_t channelGroup, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (card >= kCards) return QMX_BAD_ARGUMENT;
    // Zero selects enc012 and any other channelGroup selects enc345.
    return Store(channelGroup == 0 ? Routines().enc012[card] : Routines().enc345[card], routine, card, false);
  });
}

PELMOR_API QMX_RESULT QMX_SetENCRoutineEx(QMX_ISR_ROUTINE routine, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return card < kCards ? Store(Routines().encEx[card], routine, card, false) : QMX_BAD_ARGUMENT;
  });
}

PELMOR_API QMX_RESULT QMX_SetRIORoutine(QMX_ISR_ROUTINE routine, uint16_t set, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Unlike channelGroup above, a `set` beyond 1 is refused.
    if (set > 1 || card >= kCards) return QMX_BAD_ARGUMENT;
    // Null is allowed for the RIO slots and removes the routine.
    return Store(set == 0 ? Routines().rio0[card] : Routines().rio1[card], routine, card, true);
  });
}

PELMOR_API QMX_RESULT QMX_SetRIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Passing null clears rioEx[card] and leaves rio0 and rio1 alone.
    return card < kCards ? Store(Routines().rioEx[card], routine, card, true) : QMX_BAD_ARGUMENT;
  });
}
