/*
 * Converts profile letters and times into the shape codes and interpolation step counts used for
 * profiles, with -1 for input that has no valid value.
 */
#include "profile_settings.h"

#include <cmath>
#include <limits>

#include "library_state.h"

namespace qmx {

int ShapeOfLetter(std::int8_t letter) {
  if (letter == 'S' || letter == 's') return 1;
  if (letter == 'T' || letter == 't') return 0;
  return -1;
}

// Rounds up to an even count: 5 gives 6, 6 stays 6. The largest 32-bit value would round beyond
// the range and gives -1.
std::int32_t EvenSteps(long long steps) {
  if (steps <= 0) return -1;
  const long long even = 2 * ((steps + 1) / 2);
  return even > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(even);
}

long long StepsOfTime(double ms) {
  const double steps = std::ceil(ms / State().interpolationPeriod.Load());
  // Written as a negated comparison so that NaN is refused too.
  if (!(steps > 0.0) || steps > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<long long>(steps);
}

double TimeOfSteps(std::int32_t steps) { return steps * State().interpolationPeriod.Load(); }

}  // namespace qmx
