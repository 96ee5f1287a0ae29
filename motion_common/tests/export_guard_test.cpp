// The C boundary: whatever an export body throws ends as the export's failure
// value (or, for an export without one, is dropped), never as an unwinding
// into a C caller.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "motion_common/export_guard.h"

namespace motion_common {
namespace {

constexpr int kFailed = -14;

TEST(ExportGuard, ABodyThatThrowsAnythingGivesTheFailureValue) {
  static_assert(noexcept(GuardExport(kFailed, [] { return 0; })));
  static_assert(noexcept(GuardExport([] {})));

  EXPECT_EQ(GuardExport(kFailed, [] { return 7; }), 7);
  EXPECT_EQ(GuardExport(kFailed, []() -> int { throw std::bad_alloc(); }), kFailed);
  EXPECT_EQ(GuardExport(kFailed, []() -> int { throw std::runtime_error("refused"); }), kFailed);
  EXPECT_EQ(GuardExport(kFailed, []() -> int { throw 42; }), kFailed) << "not only std::exception";
  EXPECT_EQ(GuardExport(-1.0, []() -> double { throw std::length_error("too long"); }), -1.0);

  int ran = 0;
  GuardExport([&] { ++ran; });
  GuardExport([&] {
    ++ran;
    throw std::bad_alloc();
  });
  EXPECT_EQ(ran, 2) << "both bodies ran; the second one's exception stopped at the boundary";
}

}  // namespace
}  // namespace motion_common
