/*
 * Gives each curve kCurveCapacity zeros at once, so later writes by index need no resizing.
 */
#include "comtera/graph/curve_table.h"

namespace comtera {

CurveTable::CurveTable() {
  for (auto& c : curves_) c.assign(kCurveCapacity, 0.0);
}

}  // namespace comtera
