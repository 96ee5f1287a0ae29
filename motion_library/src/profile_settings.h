#pragma once
// Acceleration and deceleration profiles of a group's commands: shapes and
// lengths in interpolation cycles ("steps").
#include <cstdint>

namespace qmx {

// 1 for 'S' or 's' (S-curve), 0 for 'T' or 't' (trapezoid), -1 for anything else.
int ShapeOfLetter(std::int8_t letter);
// Steps rounded up to even; -1 when the count is not above 0 or the rounded
// count leaves the i32 range.
std::int32_t EvenSteps(long long steps);
// ceil(ms / period) in force; -1 when that is not above 0 or leaves the i32 range.
long long StepsOfTime(double ms);
double TimeOfSteps(std::int32_t steps);

}  // namespace qmx
