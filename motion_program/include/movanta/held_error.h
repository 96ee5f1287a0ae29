#pragma once
// Why the library refuses a move, jog or homing: the group holds an error (a
// limit switch or software limit met), which only Reset clears; the library
// cannot say (not ready, no group); or a continuous jog would run from its
// limit the wrong way.
#include <cstdint>
#include <optional>
#include <string>

#include "movanta/io_status_lamps.h"

namespace movanta {

// The box's text for a refusal while the group error query answers
// `error_code`. A held error: what happened (for a limit switch, the side
// `side` when one is known), that Reset frees the axes and that Reset zeroes
// every axis's counters. A negative answer: what the library's code means,
// without Reset, which frees nothing then. Empty for 0 (no error held: the
// refusal has another cause).
std::string HeldErrorNotice(const std::string& refused, std::int32_t error_code,
                            std::optional<LimitSide> side = std::nullopt);

// The box's text for a continuous jog of `axis` (0 = X) toward `direction`
// (+1 or -1) that the library refused because the axis stands at or beyond
// its software limit on that side.
std::string JogAtLimitNotice(int axis, int direction);

}  // namespace movanta
