#pragma once
// The C boundary of both library builds: an export body never unwinds into
// its caller. Callers are C programs (or C++ built with another runtime), so
// an exception escaping an export would end the process; instead it becomes
// the export's failure value.
//
//   QMX_RESULT QMX_Foo(...) { return motion_common::GuardExport(QMX_FAILED, [&] { ... }); }
#include <type_traits>
#include <utility>

namespace motion_common {

template <class Result, class Body>
Result GuardExport(Result failure, Body&& body) noexcept {
  static_assert(!std::is_void_v<Result>);
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// Exports without a result: an exception is dropped at the boundary.
template <class Body>
void GuardExport(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace motion_common
