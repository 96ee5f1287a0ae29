#pragma once
// Pitch compensation: the stored records callers set, the working tables the
// cycle reads, and the lookup that turns them into extra pulses per slot.
#include <cstdint>

#include "Pelmor.h"
#include "codes.h"

namespace pelmor {

inline constexpr int kCompPoints = 256;

struct CompTables {
  std::int32_t interval[kAxisRecords];  // 0: the axis is not compensated
  std::int32_t origin[kAxisRecords];
  std::int32_t forward[kAxisRecords][kCompPoints];
  std::int32_t backward[kAxisRecords][kCompPoints];
};

// Stores one axis's record (callers; before the open too).
void StoreCompRecord(const COMP_PARAM& record, int card, int axis);
// Hands every stored record to the cycle, which takes them over in one step:
// 0, or -3 when the cycle did not take them within 500 polls.
std::int32_t UpdateCompTables();

// Cycle side.
// Takes over tables an update posted (start of the output step).
void TakeCompUpdate();
// Compensation off, every active slot at direction 1 and nothing sent.
void CompensationReset();
// The slot's correction sent so far is forgotten (its position became 0).
void CompensationOrigin(int group, int slot);
// True when a slot of the group has an axis with a nonzero interval.
bool GroupCompensated(int group);
// Extra pulses per slot so that what was sent equals the table's correction
// at the slot's present position; writes only slots with a compensable axis.
void CompensationLookup(std::int32_t out[kAxes], int group);

// Tests read the working tables.
const CompTables& WorkingCompTables();

}  // namespace pelmor
