#pragma once
// The program on the built motion library, bound by name as the program
// binds it, over the lockstep simulated card named by MARVEK_SIM_CONFIG (set
// before the first card is opened). Every call is recorded on its way.
#include <stdlib.h>

#include "marvek_sim/default_driver.h"
#include "platform/ui/sink_message_route.h"
#include "movanta/loaded_library.h"
#include "program_fixture.h"

namespace movanta_test {

// Names the bus configuration for the whole test process.
inline bool UseBusConfig(const char* file) { return ::setenv("MARVEK_SIM_CONFIG", file, 1) == 0; }

class CardTest : public ProgramTest {
 protected:
  void SetUp() override { Start(&recorded_); }
  void TearDown() override {
    if (program_->SystemStarted() && !program_->Ended()) program_->Press(movanta::MainButton::Exit);
  }
  marvek_sim::Bus& bus() { return *marvek_sim::DefaultBus(); }
  // Runs cycles until the group stands, at most the given count.
  bool RunUntilStopped(int limit = 20000) {
    for (int n = 0; n < limit; ++n) {
      if (loaded_.QMX_GetMotionStatus(movanta::kGroup) == QMX_STOPPED) return true;
      if (!bus().Advance(1)) return false;
    }
    return false;
  }
  // The simulated stage is the process's: earlier tests moved it. Whole
  // pulses since the last MarkStage.
  void MarkStage() {
    for (int i = 0; i < movanta::kAxes; ++i) stage_start_[i] = bus().card(0).AxisPosition(i);
  }
  std::int64_t StageMoved(int axis) { return bus().card(0).AxisPosition(axis) - stage_start_[axis]; }
  std::array<double, 4> PulsePositions() {
    double p[6]{};
    loaded_.QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], movanta::kGroup);
    return {p[0] * movanta::kPulsesPerUnit, p[1] * movanta::kPulsesPerUnit, p[2] * movanta::kPulsesPerUnit,
            p[3] * movanta::kPulsesPerUnit};
  }

  movanta::LoadedLibrary loaded_{movanta::kLibraryFile, [](const std::string& text) {
                                   std::fprintf(stderr, "%s\n", text.c_str());
                                 }};
  movanta::RecordingLibrary recorded_{&loaded_};
  platform::ui::SinkMessageRoute library_messages_{messages_};
  std::array<std::int64_t, movanta::kAxes> stage_start_{};
};

}  // namespace movanta_test
