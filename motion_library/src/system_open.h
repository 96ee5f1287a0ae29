#pragma once
// Opening and closing the cards of the system, and applying the axis records
// to them.
#include <cstdint>

#include "records.h"

namespace qmx {

struct CardSetup {
  double periodAsked = 0.0;
  int count = 0;  // entries of the CARD_CONFIG array
  std::uint16_t type[kCards]{};
};

// Lists the groups in use; with none, defines group 0 on card 0 with
// `defaultChannels` channels and returns true.
bool ListDefinedGroups(int defaultChannels);
// The cycle time in ms, 0.0 when the open failed (the caller closes the cards).
double OpenCards(const CardSetup& setup, bool openByGroups);
void CloseCards();
void ApplyAxisRecords();
// Copies of the axis records that the cycle reads.
void TakeAxisCopies(bool withSensorModes);

}  // namespace qmx
