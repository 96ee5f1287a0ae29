#include "library_state.h"

#include <memory>

namespace qmx {
namespace {
std::unique_ptr<LibraryState>& Holder() {
  static std::unique_ptr<LibraryState> state = std::make_unique<LibraryState>();
  return state;
}
LibraryState* g_state = Holder().get();
}  // namespace

LibraryState::LibraryState() {
  for (int g = 0; g < kGroups; ++g) {
    kernel[g].group = g;
    groupTable.state[g] = -1;
  }
}

LibraryState& State() { return *g_state; }

void ResetLibraryStateForTests() {
  Holder() = std::make_unique<LibraryState>();
  g_state = Holder().get();
}

CardAccess& Cards() {
  LibraryState& s = State();
  if (s.simulationMode) return s.idealCard;
  if (CardAccess* fake = s.driverOverride) return *fake;
  return DriverCards();
}

CardAccess& IdealCards() { return State().idealCard; }

}  // namespace qmx
