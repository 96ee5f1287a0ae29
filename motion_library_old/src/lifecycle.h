#pragma once
#include <cstdint>

#include "Pelmor.h"

namespace pelmor {

std::int32_t InitCore(double period, const CARD_CONFIG* cards, std::uint16_t count);
std::int32_t CloseSystem();
std::int32_t ResetMotion();
// Points the group at a card; its channels follow with SetGroupChannel.
void DefineGroup(int group, int card);
void SetGroupChannel(int group, int slot, int channel);
// Builds the function-local objects the close uses.
void TouchCloseDependencies();
// Axis record defaults for records no caller stored.
void ApplyAxisDefaults();

}  // namespace pelmor
