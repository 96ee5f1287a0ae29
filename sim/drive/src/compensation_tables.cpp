/*
 * Keeps four tables of number texts and serves them as range reads and line-by-line uploads.
 * BeginUpload sets a cursor that TakeValues moves on over as many lines as the host sends, so it
 * has to succeed first. Points stored before a refused value stay stored.
 */
#include "compensation_tables.h"

#include <cmath>

#include "kerv_sim/parameter_store.h"

namespace kerv_sim {

CompensationTables::CompensationTables() {
  for (auto& table : points_) {
    table.fill("0");
    table[0].assign(1, '1');  // the pitch
  }
}

int CompensationTables::TableOf(const std::string& keyword) {
  if (keyword.size() != 3) return -1;
  switch (keyword[2]) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'A': return 2;
    case 'B': return 3;
    default: return -1;
  }
}

std::optional<std::string> CompensationTables::Read(int table, long first, long count) const {
  // With 600 points, first 590 and count 10 passes while count 11 is refused. The -1 that TableOf
  // gives for an unknown letter ends here too.
  if (table < 0 || first < 0 || count < 1 || first + count > kCompensationPoints) return std::nullopt;
  std::string out;
  for (long p = first; p < first + count; ++p) {
    out += ' ';
    out += points_[table][p];
  }
  // Faults of a table read; the one-point pitch query stays whole.
  if (count > 1 && read_fault_ == TableReadFault::kShortReply) {
    // Each pass cuts from the last blank, so ten elements go and a read of ten or fewer comes out
    // empty.
    for (int dropped = 0; dropped < 10 && !out.empty(); ++dropped) out.erase(out.rfind(' '));
  } else if (count > 1 && read_fault_ == TableReadFault::kNonNumberElement) {
    // Built by appending: GCC 12 at -O3 misreads an insert as overlapping copies.
    const std::size_t second = out.find(' ', 1) + 1;
    // " 1 0 0" turns into " 1 x0 0".
    std::string marked = out.substr(0, second);
    marked += 'x';
    marked.append(out, second, std::string::npos);
    out = std::move(marked);
  }
  return out;
}

void CompensationTables::Preload(int table, const std::vector<std::string>& points) {
  points_[table].fill("0");
  for (std::size_t p = 0; p < points.size() && p < points_[table].size(); ++p) points_[table][p] = points[p];
}

bool CompensationTables::BeginUpload(int table, long first, long count) {
  if (table < 0 || first < 0 || count < 0 || first + count > kCompensationPoints) return false;
  table_ = table;
  next_ = first;
  remaining_ = count;
  return true;
}

bool CompensationTables::TakeValues(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (remaining_ == 0) break;
    const std::optional<double> v = NumberValue(w);
    const bool is_pitch = next_ == 0;
    // A NaN is refused as well, since it never equals its own floor.
    if (!v || (!is_pitch && (*v != std::floor(*v) || *v < -127 || *v > 127))) {
      remaining_ = 0;
      return false;
    }
    // The pitch keeps its text; the points are whole numbers.
    points_[table_][next_] = is_pitch ? w : std::to_string(static_cast<long>(*v));
    ++next_;
    --remaining_;
  }
  return true;
}

}  // namespace kerv_sim
