#pragma once
// The module callbacks handed to the card driver for each card-list position.
#include "motion_common/card_access.h"

namespace qmx {

using motion_common::IsrSet;

// The cycle callback goes to position 0 only, or to every card when the cards
// are opened by groups.
IsrSet CallbacksOfPosition(int listPosition, bool cycleOnEveryCard);

}  // namespace qmx
