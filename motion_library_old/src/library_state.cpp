#include "library_state.h"

#include "callbacks.h"
#include "driver_calls.h"
#include "lifecycle.h"

namespace pelmor {
namespace {
std::unique_ptr<Library> g_library = std::make_unique<Library>();

// Exit or unload while open closes the system first, so that no callback
// runs on tables that are gone. Defined after the tables: it goes first.
struct ExitGuard {
  // What the close uses is built before the guard, so it is still there
  // when the guard runs.
  ExitGuard() { TouchCloseDependencies(); }
  ~ExitGuard() {
    if (g_library && g_library->systemOpen.Load() == kOpen) CloseSystem();
  }
} g_exitGuard;
}  // namespace

Library::Library() {
  for (int g = 0; g < kGroups; ++g) {
    groupDefined[g] = -1;
    for (int i = 0; i < kAxes; ++i) group[g].overTravelCheck[i].Store(1);
    for (int i = 0; i < kAxes; ++i) groupTable[g].channel[i].Store(-1);
    CUR_COMMAND c{};
    c.nType = -1;
    planner[g].curCommand.Store(c);
  }
  for (int r = 0; r < kAxisRecords; ++r) pGain[r].Store(64);
  for (int i = 0; i < kAxes; ++i) maxPulseSpeedUse[i] = maxPulseAccUse[i] = 32767;
}

Library& L() { return *g_library; }

void ResetLibraryForTests() { g_library = std::make_unique<Library>(); }

}  // namespace pelmor
