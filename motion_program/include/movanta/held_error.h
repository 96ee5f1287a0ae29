#pragma once
// Why the library refuses every move and jog: the group holds an error (a
// limit switch or software limit met), which only Reset clears.
#include <cstdint>
#include <string>

namespace movanta {

// The box's text for a refusal while the group holds `error_code`: what
// happened, that Reset frees the axes and that Reset zeroes every axis's
// counters. Empty for 0 (no error held: the refusal has another cause).
std::string HeldErrorNotice(const std::string& refused, std::int32_t error_code);

}  // namespace movanta
