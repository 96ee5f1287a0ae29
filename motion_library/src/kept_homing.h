#pragma once
// Homing values kept per axis record beside the record itself: what
// QMX_SetHomeConfig stored last, which QMX_SetMachParam sends again and homing
// reads. They live as long as the library is loaded.
#include <cstdint>

#include "motion_common/shared_word.h"

namespace qmx {

using motion_common::Shared;

struct KeptHoming {
  Shared<double> findSpeed{0.0};
  Shared<double> leaveSpeed{0.0};
  Shared<double> accTime{0.0};  // ms
  Shared<double> decTime{0.0};  // ms
  // The index skip count + 1, in 8 bits (0 = never set).
  Shared<std::uint8_t> indexSkipPlusOne{0};
};

}  // namespace qmx
