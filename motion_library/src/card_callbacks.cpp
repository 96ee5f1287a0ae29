#include "card_callbacks.h"

#include "cycle.h"

namespace qmx {

IsrSet CallbacksOfPosition(int listPosition, bool cycleOnEveryCard) {
  IsrSet set{};
  if (listPosition == 0 || cycleOnEveryCard) set.dda = &CycleIsrEntry;
  return set;
}

}  // namespace qmx
