#pragma once
// Finding a card through the kernel driver, registering it and mapping its
// address spaces. Every failure is shown to the user in the fixed order of
// the checks and leaves nothing registered and no handle open.
#include <memory>

#include "card_record.h"
#include "card_table.h"

namespace ravo {

bool OpenCardSlot(Card& card, const CardModel& model, const std::shared_ptr<platform::kdrv::KernelDriver>& driver,
                  unsigned short ordinal);

}  // namespace ravo
