#pragma once
// Limit switch rules of the cycle: what the inputs say, when an axis is
// stopped, and which pulse sums may still go out.
#include <cmath>
#include <cstdint>

#include "codes.h"

namespace pelmor {

// Cycles between limit polls: trunc(5 ms / period), at least every cycle.
inline int LimitPollInterval(double period) { return static_cast<int>(std::trunc(5.0 / period)); }

// The - switch input of axis j: bit j + 4 on four-axis cards, j + 6 otherwise.
constexpr int DownSwitchBit(std::uint16_t cardType, int axis) {
  return axis + ((cardType == QMX_CARD_ISA_4 || cardType == QMX_CARD_PCI_4) ? 4 : 6);
}

// 0 none, 1 - switch, 2 + switch, 3 both.
constexpr int LimitHit(std::uint16_t upMode, std::uint16_t up, std::uint16_t downMode, std::uint16_t down) {
  int hit = (upMode <= 1 && up == 1) ? 2 : 0;
  if (downMode <= 1 && down == 1) hit = hit == 2 ? 3 : 1;
  return hit;
}

// moveDir: 0 standing, 1 toward -, 2 toward +.
constexpr bool LimitStops(std::uint8_t mode, int hit, int moveDir) {
  if (mode == static_cast<std::uint8_t>(LimitCheck::AnySwitch) && (hit == 1 || hit == 2)) return true;
  return (hit == 1 && moveDir == 1) || (hit == 2 && moveDir == 2);
}

// While a switch is active, mode 1 sends only sums that move away from it.
constexpr bool MaySend(std::uint8_t mode, int hit, std::uint16_t direction, std::int32_t sum) {
  if (mode == 0 || hit == 0) return true;
  if (mode != static_cast<std::uint8_t>(LimitCheck::IntoSwitch)) return false;
  const bool reversed = direction != 0;
  if (hit == 1) return reversed ? sum <= 0 : sum >= 0;
  if (hit == 2) return reversed ? sum >= 0 : sum <= 0;
  return false;
}

}  // namespace pelmor
