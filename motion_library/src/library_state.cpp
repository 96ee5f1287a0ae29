/*
 * Owns the single LibraryState, creates it at load and picks the card access in force.
 */
#include "library_state.h"

#include <memory>

namespace qmx {
namespace {
std::unique_ptr<LibraryState>& Holder() {
  static std::unique_ptr<LibraryState> state = std::make_unique<LibraryState>();
  return state;
}
}  // namespace

namespace detail {
LibraryState* g_state = nullptr;

LibraryState& FirstState() {
  g_state = Holder().get();
  return *g_state;
}

// The state exists from load on, not from its first use.
const bool g_stateMade = (FirstState(), true);
}  // namespace detail

LibraryState::LibraryState() {
  for (int g = 0; g < kGroups; ++g) {
    kernel[g].group = g;
    groupTable.state[g] = -1;
  }
}

void ResetLibraryStateForTests() {
  // The old state is destroyed here, so references taken from State() earlier no longer hold, and
  // g_state has to be pointed at the new object.
  Holder() = std::make_unique<LibraryState>();
  detail::g_state = Holder().get();
}

CardAccess& Cards() {
  LibraryState& s = State();
  // Simulation mode wins over a driver override.
  if (s.simulationMode.Load()) return s.idealCard;
  if (CardAccess* fake = s.driverOverride.Load()) return *fake;
  return motion_common::DriverCards();
}

}  // namespace qmx
