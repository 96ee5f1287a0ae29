#pragma once
// Bringing the cards and the cycle kernel into service.
#include <cstdint>

#include "library_state.h"

namespace pelmor {

// What the open hands to the bring-up.
struct CardSetup {
  std::uint16_t count = 0;
  std::uint16_t type[kCards]{};
  double period = 0.0;
  AxisHardwareTables axes{};
  std::uint16_t homeMode[kAxisRecords]{};
};

// Opens the listed cards and starts the cycle; the period the first card
// really runs, or 0.0 when a card or its cycle time failed.
double CardBringUp(const CardSetup& setup, bool viaPci);
// Writes the per-axis settings to every listed card.
void ApplyAxisHardware(const AxisHardwareTables& t);
// Fills the axis tables from the stored axis records.
void FillAxisTables(AxisHardwareTables& t);

}  // namespace pelmor
