#pragma once
// Entries of the homing engine the cycle calls, and the request the start
// exports post to it (taken over on the first homing cycle of a run).
#include <cstdint>

#include "motion_common/shared_word.h"

namespace pelmor {

using motion_common::Shared;

// Written by the start exports only; the engine reads them when a run begins.
struct HomingRequest {
  Shared<std::uint16_t> card{0};
  Shared<std::uint8_t> order[6]{Shared<std::uint8_t>(255), Shared<std::uint8_t>(255), Shared<std::uint8_t>(255),
                                Shared<std::uint8_t>(255), Shared<std::uint8_t>(255), Shared<std::uint8_t>(255)};  // none homed
  Shared<std::uint16_t> mode[6]{};
  Shared<std::int8_t> findDir[6]{};
  Shared<std::int8_t> leaveDir[6]{};
  Shared<std::uint16_t> sensorLogic[6]{};
  Shared<std::uint8_t> started{0};
  Shared<std::uint8_t> failed{0};  // set by the engine when a run ends without an origin
  Shared<std::int32_t> statusLast{-1};
};
HomingRequest& HomeRequest();

void HomingAbortStart();
// True while a homing abort is still winding down (it runs instead of the reset).
bool HomingAbortStep();
void HomingCycle();
void HomingReset();

}  // namespace pelmor
