#pragma once
// The settings a load or a parameter file must not bring in unchecked: the
// mechanical pitch, the interrupt time, the force directions, the soft limits
// and the power-on mask. A loaded value out of bounds is repaired in the
// table and, after a load from the drive, written to the drive at once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "drive_link/parameter_table.h"
#include "platform/ui/message_service.h"

namespace drivara2 {

using BoxFunction = std::function<void(std::string_view text, platform::ui::MessageIcon icon)>;
// Sends one repair line; false when it failed (after its own message).
using RepairSender = std::function<bool(const std::string& line)>;

enum class PlausibilityResult {
  kAccepted,      // every rule holds or every repair was made
  kRepairFailed,  // a repair line could not be written (later rules unchecked)
  kGroupShort,    // a checked group lacks the element a rule tests
};

// The element of a group, or the empty text past its end.
const std::string& GroupElement(const ParameterGroup* group, std::size_t index);

// -1 (after its message) when the power-on mask in RP 1 sets close and open
// loop together, or open loop with automatic homing or alignment; else 0.
std::int16_t PowerOn_Setting_Check(const ParameterTable& table, const BoxFunction& box);

// Applies the rules in order. With a sender (a load from the drive) each
// repair goes to the drive, MX as one line with one confirmation; without one
// (a parameter file) the repairs stay in the table and each MX element has its
// own confirmation.
PlausibilityResult CheckPlausibility(ParameterTable& table, const BoxFunction& box,
                                     const RepairSender& send);

}  // namespace drivara2
