#include <algorithm>
#include <cmath>

#include "drive_compensation/graph_view.h"
#include "drive_compensation/number_forms.h"

namespace drivara2::compensation {

void Auto_Scale_TKX(double count, const CompensationTable& store, FormState& form) {
  double peak = 0;
  const long n = std::lround(std::nearbyint(count));
  for (int t = 1; t <= kTableCount; ++t) {
    if (store.TableShown[t] != kTrue) continue;
    for (long i = 1; i <= n && i <= kMaxPoints; ++i) {
      const double w = ValueOf(store.TableText[t][static_cast<std::size_t>(i)]);
      if (std::fabs(w) > std::fabs(peak)) peak = w;
    }
  }
  if (peak == 0) peak = 127;
  // A table of fewer than two values would give a zero-width or mirrored
  // scale: the box's own lower bound holds here too.
  form["XMax"].text = NumberText(std::max(count, 2.0));
  form["YMax"].text = NumberText(std::fabs(peak));
  form["YMin"].text = NumberText(-std::fabs(peak));
}

}  // namespace drivara2::compensation
