/*
 * Drives one six-axis group through the library's own calls and snapshots its kernel after each
 * interpolation step. The constructor resets the global library state, picks a card, writes the
 * axis records, installs the recorder and opens the system; the destructor takes this down again.
 * Cycles consume the queued records, and the steps reach a test through the recorder's list or its
 * hook. Everything works on the one global State(), so two such groups alive together would
 * overwrite each other. The record builders all start from one zeroed command.
 */
#include "simulated_group.h"

#include <cstring>

#include "kernel.h"
#include "library_state.h"
#include "marvek_sim/bus.h"
#include "marvek_sim/card.h"
#include "motion_common/default_axis.h"
#include "queues.h"

namespace qmx::test {

// The interpolator has already run when this is entered, because its call is the argument for
// `result`; the snapshot therefore shows the group as the step left it. sentPulses still lacks
// this step's own pulses, which ExpectNoFractionLost relies on.
int StepRecorder::Note(GroupKernel& k, std::uint16_t code, int result) {
  Step s;
  s.code = code;
  s.result = result;
  s.phase = k.phase;
  s.segmentState = k.segmentState;
  for (int axis = 0; axis < 6; ++axis) {
    s.position[axis] = k.outputPosition.machine[axis];
    s.sentBefore[axis] = k.sentPulses[axis];
    s.axisCruise[axis] = k.axisPlans[axis].cruiseSpeed;
    s.axisAccTime[axis] = k.axisPlans[axis].accTime;
    s.axisDecTime[axis] = k.axisPlans[axis].decTime;
  }
  s.cruise = k.plan.cruiseSpeed;
  s.accTime = k.plan.accTime;
  s.decTime = k.plan.decTime;
  s.accShape = k.plan.accShape;
  s.decShape = k.plan.decShape;
  steps.push_back(s);
  // The hook runs after the snapshot is stored, so a request it raises cannot alter the step it is
  // given. Its reference into `steps` holds only until the next push_back.
  if (afterStep) afterStep(k, steps.back());
  return result;
}

SimulatedGroup::SimulatedGroup(int periodMs, AxisSetup axes, double maxSpeed, CardKind card) {
  // The reset comes first, since it would wipe the axis records and the maximum speed stored
  // below.
  ResetLibraryStateForTests();
  LibraryState& s = State();
  if (card == CardKind::kLockstep) {
    card_.emplace(qmx_testing::CardClock::kLockstep, [](marvek_sim::BusConfig& config) {
      config.cards.assign(1, marvek_sim::CardConfig{});
      config.cards[0].model = marvek_sim::CardModel::SixAxis;
    });
  } else {
    QMX_EnableSimulation();
  }
  QMX_CreateGroup(0, 1, 2, 3, 4, 5, 0);
  for (int channel = 0; channel < 6; ++channel) {
    MACH_PARAM& r = s.axisRecords[channel];
    r = MotionDefaultAxisRecord();
    // With the defaults, 6000 rpm / 60 * pitch 1 gives 100 units/s, and 1000 pulses per turn give
    // 1000 pulses per unit.
    r.wRPM = axes.rpm;
    r.dwPPR = axes.ppr;
    r.dfPitch = axes.pitch;
    r.dfGearRatio = axes.gear;
    s.userMark[channel] = kUserSetMark;
  }
  s.systemMaxSpeed.Store(maxSpeed);
  // Installed before the system opens, so that no step can run unrecorded.
  InstallInterpolators(&recorder);
  CARD_CONFIG six{QMX_CARD_PCI_6, 0, 0, 0};
  // A failed open does not throw; a test has to check opened() before it queues anything.
  opened_ = QMX_InitSystem(periodMs, &six, 1) == 0;
}

SimulatedGroup::~SimulatedGroup() {
  // The system closes before the recorder is taken out, and the recorder is taken out before this
  // object dies, as it is a member that the library only points to.
  QMX_CloseSystem();
  InstallInterpolators(nullptr);
  QMX_DisableSimulation();
  card_.reset();
  ResetLibraryStateForTests();
}

void SimulatedGroup::Cycle() {
  if (card_) {
    card_->Advance(1);
  } else {
    QMX_SimulationRoutine();
  }
}

void SimulatedGroup::UsePeriod(double ms) {
  LibraryState& s = State();
  // The kernel is released before the period changes and started after it, so that no kernel runs
  // on a mixture of the old and the new period. The maximum speed is the one the constructor
  // stored.
  KernelRelease();
  s.interpolationPeriod.Store(ms);
  KernelStart(s.systemMaxSpeed.Load());
}

GroupKernel& SimulatedGroup::kernel() { return State().kernel[group()]; }

double SimulatedGroup::period() const { return State().kernel[0].geometry.period; }

double SimulatedGroup::pulsesPerUnit(int axis) { return kernel().geometry.pulsesPerUnit[axis]; }

bool SimulatedGroup::Queue(const IPO_COMMAND& record) {
  // The enqueue call takes a pointer to a non-const record, so it gets a copy and the caller's
  // record can be queued again.
  IPO_COMMAND copy = record;
  return QMX_EnqueueIPOCommand(group(), &copy) == 1;
}

// The condition is tested before each cycle and once more after the last: a limit of 3 means at
// most 3 cycles and 4 tests, and a limit of 0 only tests.
bool SimulatedGroup::RunUntil(const std::function<bool()>& done, int cycleLimit) {
  for (int cycle = 0; cycle < cycleLimit; ++cycle) {
    if (done()) return true;
    Cycle();
  }
  return done();
}

bool SimulatedGroup::RunToIdle(int cycleLimit) {
  return RunUntil(
      [this] {
        GroupKernel& k = kernel();
        // An idle state alone is not enough, as commands may still be queued or pulses staged but
        // not yet sent.
        if (k.state.Load() != kGroupIdle || CommandCount(group()) > 0 || PulsesPending(group())) return false;
        // With the lockstep card, pulses in its FIFO are not yet in the output counter, and
        // PulsesSent would read short. Without that card the loop ends at once.
        for (int axis = 0; card_ && axis < 6; ++axis)
          if (card_->Card().FifoStock(axis) > 0) return false;
        return true;
      },
      cycleLimit);
}

std::int32_t SimulatedGroup::PulsesSent(int axis) {
  if (card_) return card_->Card().OutputCounter(axis);
  int count = 0;
  State().idealCard.DdaGetOutputPulse(static_cast<std::uint16_t>(axis), &count, 0);
  return count;
}

Axes SimulatedGroup::Position() {
  Axes p{};
  // This is the nominal position, whereas the recorded steps hold the output position.
  for (int axis = 0; axis < 6; ++axis) p[axis] = kernel().nominalPosition.machine[axis];
  return p;
}

// Only raises the flag; the kernel serves it in a later cycle, so the caller must keep cycling.
void SimulatedGroup::RaiseHold() { kernel().holdRequest.Store(kRaised); }

void SimulatedGroup::RaiseContinue() { kernel().continueRequest.Store(kRaised); }

// ---- records ----------------------------------------------------------------

namespace {

IPO_COMMAND Record(std::uint16_t code, const Axes& target, double speed, Ramps ramps) {
  IPO_COMMAND c;
  // Fields a builder does not set, such as the centre of a line, are zero rather than stack
  // contents.
  std::memset(&c, 0, sizeof c);
  c.code = code;
  for (int axis = 0; axis < 6; ++axis) {
    c.accShape[axis] = ramps.accShape;
    c.decShape[axis] = ramps.decShape;
    c.accSteps[axis] = ramps.accSteps;
    c.decSteps[axis] = ramps.decSteps;
    c.target[axis] = target[axis];
  }
  c.speed = speed;
  return c;
}

}  // namespace

IPO_COMMAND LineRecord(const Axes& target, double feed, Ramps ramps) {
  return Record(QMX_CMD_LINE, target, feed, ramps);
}

IPO_COMMAND ArcRecord(const Axes& target, const std::array<double, 3>& centre, std::int32_t direction,
                      std::uint16_t plane, double feed, Ramps ramps) {
  IPO_COMMAND c = Record(QMX_CMD_ARC, target, feed, ramps);
  for (int i = 0; i < 3; ++i) c.centre[i] = centre[i];
  c.direction = direction;
  c.plane = plane;
  return c;
}

IPO_COMMAND SpaceArcRecord(const Axes& target, const std::array<double, 3>& centre, const std::array<double, 3>& via,
                           std::int32_t direction, double feed, Ramps ramps) {
  // A space arc is an arc whose plane is QMX_PLANE_SPACE, with the via point added.
  IPO_COMMAND c = ArcRecord(target, centre, direction, QMX_PLANE_SPACE, feed, ramps);
  for (int i = 0; i < 3; ++i) c.via[i] = via[i];
  return c;
}

IPO_COMMAND HelixRecord(const Axes& target, const std::array<double, 3>& centre, std::int32_t direction,
                        std::uint16_t plane, double pitch, double feed, Ramps ramps) {
  IPO_COMMAND c = Record(QMX_CMD_HELIX, target, feed, ramps);
  for (int i = 0; i < 3; ++i) c.centre[i] = centre[i];
  // A helix has its own direction and plane fields; the arc's fields stay zero.
  c.helixDirection = direction;
  c.helixPlane = plane;
  c.helixPitch = pitch;
  return c;
}

IPO_COMMAND PointToPointRecord(const Axes& target, double ratio, const std::array<Ramps, 6>& ramps) {
  // The first axis's ramps only serve to fill the record; the loop then gives each axis its own.
  IPO_COMMAND c = Record(QMX_CMD_PTP, target, ratio, ramps[0]);
  for (int axis = 0; axis < 6; ++axis) {
    c.accShape[axis] = ramps[axis].accShape;
    c.decShape[axis] = ramps[axis].decShape;
    c.accSteps[axis] = ramps[axis].accSteps;
    c.decSteps[axis] = ramps[axis].decSteps;
  }
  return c;
}

IPO_COMMAND PointToPointRecord(const Axes& target, double ratio, Ramps ramps) {
  std::array<Ramps, 6> all;
  all.fill(ramps);
  return PointToPointRecord(target, ratio, all);
}

IPO_COMMAND JogRecord(const Axes& target, double ratio, Ramps ramps) {
  return Record(QMX_CMD_JOG, target, ratio, ramps);
}

// Target and speed are zero, but the default ramps of 60 steps are still written.
IPO_COMMAND SwitchRecord(std::uint16_t code) { return Record(code, Axes{}, 0.0, Ramps{}); }

}  // namespace qmx::test
