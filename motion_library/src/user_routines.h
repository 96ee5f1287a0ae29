#pragma once
// The routines a caller registers for the interrupts of card modules, one slot
// per card-list position, and the callbacks that call them on the card's
// interrupt thread.
#include <cstdint>

#include "motion_common/card_access.h"
#include "motion_common/shared_word.h"
#include "records.h"

namespace qmx {

using motion_common::IsrFunction;
using motion_common::IsrSet;
using motion_common::Shared;

using UserRoutine = IsrFunction;

// Empty when the library is loaded; never cleared by the library, so a
// registration outlives a close and the next open.
struct UserRoutines {
  Shared<UserRoutine> enc012[kCards]{};
  Shared<UserRoutine> enc345[kCards]{};
  Shared<UserRoutine> encEx[kCards]{};
  Shared<UserRoutine> adc[kCards]{};
  Shared<UserRoutine> lio[kCards]{};
  Shared<UserRoutine> lioEx[kCards]{};
  Shared<UserRoutine> pcl[kCards]{};
  Shared<UserRoutine> rio0[kCards]{};
  Shared<UserRoutine> rio1[kCards]{};
  Shared<UserRoutine> rioEx[kCards]{};
};

// The module callbacks of one card-list position (0-11) that lead to the
// user's routines; the cycle and encoder 6-8 entries are left empty.
IsrSet UserRoutineCallbacks(int listPosition);

// Sizes of the repacked flag arrays handed to the Ex routines.
inline constexpr int kLioExBytes = 8;
inline constexpr int kRioExBytes = 10;
inline constexpr int kEncExBytes = 12;

}  // namespace qmx
