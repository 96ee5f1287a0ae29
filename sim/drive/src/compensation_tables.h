#pragma once
// The drive's four error-compensation tables (X forward, Y forward, X
// backward, Y backward): point 0 the pitch, points 1..599 values -127..127.
// "NKx a n" reads n points from a; "TKx a n" announces n points from a, which
// then arrive as lines of values without a keyword.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kerv_sim/compensation_control.h"

namespace kerv_sim {

inline constexpr int kCompensationPoints = 600;

class CompensationTables {
 public:
  CompensationTables();

  // Table 0..3 from the keyword's last letter (X, Y, A, B); -1 otherwise.
  static int TableOf(const std::string& keyword);

  // " v v ... v" of n points from `first`, or nothing when out of range.
  std::optional<std::string> Read(int table, long first, long count) const;

  // Announce: false when the range is bad.
  bool BeginUpload(int table, long first, long count);
  bool Uploading() const { return remaining_ > 0; }
  // One value line; false refuses it (a value that is no number or out of
  // range) and ends the upload. Values beyond the announced count are ignored.
  bool TakeValues(const std::vector<std::string>& words);

  const std::string& Point(int table, int point) const { return points_[table][point]; }

  // Simulator controls.
  void Preload(int table, const std::vector<std::string>& points);
  void SetReadFault(TableReadFault fault) { read_fault_ = fault; }

 private:
  std::array<std::array<std::string, kCompensationPoints>, 4> points_;
  int table_ = 0;
  long next_ = 0;
  long remaining_ = 0;
  TableReadFault read_fault_ = TableReadFault::kNone;
};

}  // namespace kerv_sim
