// Exports that register the routines called on card module interrupts. They
// only store the routine; the interrupts are enabled through the card I/O
// exports. No ready state is needed.
#include "QMXLPCI_50.h"
#include "library_state.h"
#include "motion_common/export_guard.h"

using namespace qmx;

namespace {

// A null routine removes a local or remote I/O routine; the other tables refuse it.
std::int32_t Store(Shared<UserRoutine> (UserRoutines::*table)[kCards], QMX_ISR_ROUTINE routine, uint16_t position,
                   bool nullAllowed) {
  // Both checks come before the table is indexed, because position picks one of its kCards entries
  // directly. It is unsigned, so the upper bound is enough. The member pointer selects the table,
  // which lets one function serve every kind of interrupt; a refused call leaves the stored
  // routine as it was.
  if (position >= kCards || (!routine && !nullAllowed)) return QMX_BAD_ARGUMENT;
  (State().userRoutines.*table)[position].Store(routine);
  return QMX_OK;
}

}  // namespace

QMX_API QMX_RESULT QMX_SetENCRoutine(QMX_ISR_ROUTINE routine, uint16_t which, uint16_t position) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // Only 0 selects enc012; every other value, not just 1, lands in enc345. Null is refused here,
    // so a registered routine can be replaced by another but not removed through this export.
    return Store(which == 0 ? &UserRoutines::enc012 : &UserRoutines::enc345, routine, position, false);
  });
}

QMX_API QMX_RESULT QMX_SetENCRoutineEx(QMX_ISR_ROUTINE routine, uint16_t position) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Store(&UserRoutines::encEx, routine, position, false); });
}

QMX_API QMX_RESULT QMX_SetADCRoutine(QMX_ISR_ROUTINE routine, uint16_t position) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Store(&UserRoutines::adc, routine, position, false); });
}

QMX_API QMX_RESULT QMX_SetPCLRoutine(QMX_ISR_ROUTINE routine, uint16_t position) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Store(&UserRoutines::pcl, routine, position, false); });
}

QMX_API QMX_RESULT QMX_SetLIORoutine(QMX_ISR_ROUTINE routine, uint16_t position) {
  // The true lets null through to the table, where it overwrites the routine stored for this
  // position.
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Store(&UserRoutines::lio, routine, position, true); });
}

QMX_API QMX_RESULT QMX_SetLIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t position) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Store(&UserRoutines::lioEx, routine, position, true); });
}

QMX_API QMX_RESULT QMX_SetRIORoutine(QMX_ISR_ROUTINE routine, uint16_t set, uint16_t position) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // Without this check a set of 2 or more would fall into the rio1 branch below and overwrite
    // that routine. The check runs before Store, so a bad set is refused whatever the position is.
    if (set > 1) return QMX_BAD_ARGUMENT;
    return Store(set == 0 ? &UserRoutines::rio0 : &UserRoutines::rio1, routine, position, true);
  });
}

QMX_API QMX_RESULT QMX_SetRIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t position) {
  // This table is separate from rio0 and rio1, so storing or removing a routine here leaves those
  // two as they are.
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Store(&UserRoutines::rioEx, routine, position, true); });
}
