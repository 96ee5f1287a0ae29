// The cycle's state machine, without a card.
#include <gtest/gtest.h>

#include "cycle.h"
#include "library_state.h"

namespace pelmor::test {
namespace {

// Puts the machine into a chosen state, raises event flags by hand and runs one ServiceStep, then
// reads the resulting state, the error and the flags. The step takes the raised flags, settles on
// one event and carries transitional states through to a resting one before it returns. The
// simulation flag keeps the step off the card; a library reset clears it, so it is set again after
// each one.
class StateMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryForTests();
    L().simStepFlag.Store(1);  // no card calls
  }
  void TearDown() override { ResetLibraryForTests(); }
  // Home-done has no case of its own and shares the default, so a new event needs its own case or
  // it would raise the home-done flag.
  Shared<std::uint8_t>& EventFlag(Event e) {
    Library& l = L();
    switch (e) {
      case Event::Start: return l.evStart;
      case Event::Hold: return l.evHold;
      case Event::Home: return l.evHome;
      case Event::Reset: return l.evReset;
      case Event::Continue: return l.evContinue;
      case Event::Stop: return l.evStop;
      default: return l.evHomeDone;
    }
  }
};

TEST_F(StateMachineTest, StateTimesEvent) {
  using S = SystemState;
  using E = Event;
  struct Case {
    S from;
    E event;
    S to;
    std::uint8_t error;
  };
  // Error 1 marks an event the state does not accept, and the state then stays as it was.
  // Repeating the event that led to the current state, such as a start while running, is no error.
  const Case cases[] = {
      {S::Idle, E::Start, S::Run, 0},       {S::Idle, E::Home, S::Homing, 0},   {S::Idle, E::Reset, S::Idle, 0},
      {S::Idle, E::Hold, S::Idle, 1},       {S::Run, E::Start, S::Run, 0},      {S::Run, E::Hold, S::Held, 0},
      {S::Run, E::Stop, S::Idle, 0},        {S::Run, E::Continue, S::Run, 1},   {S::Held, E::Hold, S::Held, 0},
      {S::Held, E::Continue, S::Run, 0},    {S::Held, E::Start, S::Held, 1},    {S::Homing, E::Home, S::Homing, 0},
      {S::Homing, E::HomeDone, S::Idle, 0}, {S::Homing, E::Start, S::Homing, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << " x " << int(c.event));
    // A state error outlives the step that set it, so without this reset one case's error would
    // show up in the next.
    ResetLibraryForTests();
    L().simStepFlag.Store(1);
    L().systemState.Store(static_cast<std::uint8_t>(c.from));
    EventFlag(c.event).Store(kRaised);
    ServiceStep();  // RUN -> HOLDING -> HELD completes in the same step's handler
    EXPECT_EQ(L().systemState.Load(), static_cast<std::uint8_t>(c.to));
    EXPECT_EQ(L().stateErrorOut.Load(), c.error);
    EXPECT_EQ(EventFlag(c.event).Load(), 0) << "taken";
  }
}

TEST_F(StateMachineTest, ResetWhileRunningAbortsToIdle) {
  L().systemState.Store(static_cast<std::uint8_t>(SystemState::Run));
  L().evReset.Store(kRaised);
  ServiceStep();
  EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
  // The start acknowledge is raised although no start was requested: the reset alone brings it.
  EXPECT_EQ(L().startAckOut.Load(), kRaised);
}

TEST_F(StateMachineTest, EventPrecedence) {
  // Start and hold together while running: start wins, the hold is lost, error 2.
  L().systemState.Store(static_cast<std::uint8_t>(SystemState::Run));
  L().evStart.Store(kRaised);
  L().evHold.Store(kRaised);
  ServiceStep();
  EXPECT_EQ(L().systemState.Load(), static_cast<std::uint8_t>(SystemState::Run));
  EXPECT_EQ(L().stateErrorOut.Load(), 2);
  EXPECT_EQ(L().evHold.Load(), 0);

  // Stop and home-done together while homing: home-done wins without an error.
  ResetLibraryForTests();
  L().simStepFlag.Store(1);
  L().systemState.Store(static_cast<std::uint8_t>(SystemState::Homing));
  L().evStop.Store(kRaised);
  L().evHomeDone.Store(kRaised);
  ServiceStep();
  EXPECT_EQ(L().systemState.Load(), static_cast<std::uint8_t>(SystemState::Idle));
  EXPECT_EQ(L().stateErrorOut.Load(), 0);

  // Reset replaces whatever was collected.
  ResetLibraryForTests();
  L().simStepFlag.Store(1);
  L().systemState.Store(static_cast<std::uint8_t>(SystemState::Held));
  // On its own, a continue would take the held machine to running; the reset discards it.
  L().evContinue.Store(kRaised);
  L().evReset.Store(kRaised);
  ServiceStep();
  EXPECT_EQ(L().systemState.Load(), static_cast<std::uint8_t>(SystemState::Idle)) << "aborting, then reset to idle";
}

TEST_F(StateMachineTest, AStateErrorStaysUntilTheResetRequest) {
  L().systemState.Store(static_cast<std::uint8_t>(SystemState::Idle));
  L().evContinue.Store(kRaised);
  ServiceStep();
  EXPECT_EQ(L().errorOut.Load(), kRaised);
  // No event is raised for this step, so an error still showing was kept, not caused again.
  ServiceStep();
  EXPECT_EQ(L().errorOut.Load(), kRaised);
  // This request is a flag of its own, separate from the reset event; one step clears both the
  // error and the request.
  L().resetRequest.Store(kRaised);
  ServiceStep();
  EXPECT_EQ(L().errorOut.Load(), 0);
  EXPECT_EQ(L().resetRequest.Load(), 0);
}

}  // namespace
}  // namespace pelmor::test
