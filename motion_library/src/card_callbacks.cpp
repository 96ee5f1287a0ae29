/*
 * Takes the user routines' callbacks for a position and sets the cycle entry over their dda where
 * it applies.
 */
#include "card_callbacks.h"

#include "cycle.h"
#include "user_routines.h"

namespace qmx {

IsrSet CallbacksOfPosition(int listPosition, bool cycleOnEveryCard) {
  IsrSet set = UserRoutineCallbacks(listPosition);
  if (listPosition == 0 || cycleOnEveryCard) set.dda = &CycleIsrEntry;
  return set;
}

}  // namespace qmx
