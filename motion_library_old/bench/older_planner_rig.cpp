/*
 * Drives the planner with endless out-and-back moves so that its cost can be timed.
 * OlderPlannerRig calls the group planner directly and empties the pulse queue itself, while
 * OlderCycleRig advances the simulated bus and lets the card's cycle do the work. Both open their
 * groups through OpenGroups and queue moves through Enqueue, flipping a direction flag after each
 * one. They share the single global library state, which opening and closing reset, so only one
 * rig may exist at a time.
 */
#include "older_planner_rig.h"

#include <cstdint>
#include <vector>

#include "library_state.h"
#include "lifecycle.h"
#include "marvek_sim/bus.h"
#include "planner/planner.h"
#include "platform/kernel_driver.h"

namespace pelmor::bench {
namespace {

// Opens `groups` six-axis groups (up to `axes` axes) on lockstep simulated cards.
std::shared_ptr<marvek_sim::Bus> OpenGroups(int axes, bool& ok) {
  ResetLibraryForTests();
  // Rounds up to whole groups: 6 axes give 1, 8 give 2 and 72 give 12. The card array below has 12
  // entries, so 72 axes is the limit.
  const int groups = (axes + 5) / 6;
  marvek_sim::BusConfig config;
  config.time_mode = marvek_sim::TimeMode::Lockstep;
  config.cards.assign(static_cast<std::size_t>(groups), marvek_sim::CardConfig{});
  for (auto& c : config.cards) c.model = marvek_sim::CardModel::SixAxis;
  auto bus = marvek_sim::Bus::Create(config);
  platform::kdrv::InstallKernelDriver(bus);
  CARD_CONFIG cards[12]{};
  for (int g = 0; g < groups; ++g) {
    const int n = axes - g * 6 < 6 ? axes - g * 6 : 6;
    DefineGroup(g, g);
    // A partly filled last group leaves its remaining places at -1. With 8 axes, group 1 has n = 2
    // and maps channels 0 and 1 only.
    for (int i = 0; i < 6; ++i) SetGroupChannel(g, i, i < n ? i : -1);
    cards[g].wCardType = QMX_CARD_PCI_6;
  }
  Library& l = L();
  l.sysMaxSpeed.Store(1000.0);
  ok = InitCore(5.0, cards, static_cast<std::uint16_t>(groups)) == 0;
  for (int g = 0; g < groups; ++g) l.group[g].feedSpeed.Store(50.0);
  return bus;
}

// The system is closed while the driver is still installed, and the state is reset last.
void Close() {
  CloseSystem();
  platform::kdrv::InstallKernelDriver(nullptr);
  ResetLibraryForTests();
}

// The command goes in before the start request is raised, so a planner that sees the request finds
// something to fetch.
void Enqueue(QUEUED_COMMAND c, int group) {
  QueueInsert(L().commandQueue[group], &c);
  L().planner[group].bStartReq.Store(kRaised);
}

QUEUED_COMMAND Command(PlannedMotion motion, bool longMove, bool back) {
  QUEUED_COMMAND c{};
  const double reach = longMove ? 1e5 : 2.0;
  // Targets are absolute, so the return move simply aims at 0.
  const auto out = [&](double distance) { return back ? 0.0 : distance; };
  for (int axis = 0; axis < 6; ++axis) {
    c.bAccType[axis] = c.bDecType[axis] = 1;
    c.nAccSteps[axis] = c.nDecSteps[axis] = 60;
  }
  c.wSubCode = QMX_TARGET_ABSOLUTE;
  c.dfSpeed = 50.0;
  switch (motion) {
    case PlannedMotion::Line:
      c.wCode = QMX_CMD_LINE;
      // The axes travel different distances: with a reach of 2, axis 0 goes to 0.33 and axis 5 to
      // 2.
      for (int axis = 0; axis < 6; ++axis) c.dfTarget[axis] = out(reach * (axis + 1) / 6.0);
      break;
    case PlannedMotion::Arc:  // a full circle, with U, V, W along
      c.wCode = QMX_CMD_ARC;
      for (int axis = 3; axis < 6; ++axis) c.dfTarget[axis] = out(reach / 100);
      // X and Y targets stay 0, where each of these circles also starts, so the end equals the
      // start and the arc closes. The centre offset is then the radius.
      c.dfCentre[0] = longMove ? 1e4 : 0.5;
      c.nDirection = 1;
      c.wPlane = QMX_PLANE_XY;
      break;
    case PlannedMotion::Helix:
      c.wCode = QMX_CMD_HELIX;
      c.dfTarget[2] = out(reach / 100);
      c.dfCentre[0] = longMove ? 100.0 : 0.5;
      c.geometry.helix.nHelixDir = 1;
      c.geometry.helix.wHelixPlane = QMX_PLANE_XY;
      // The pitch takes the sign of the Z travel. Travel is reach / 100 and pitch reach / 1000, so
      // both lengths of move make ten turns.
      c.geometry.helix.dfHelixPitch = back ? -reach / 1000 : reach / 1000;
      break;
    case PlannedMotion::PointToPoint:
    case PlannedMotion::Jog:
      c.wCode = motion == PlannedMotion::Jog ? QMX_CMD_JOG : QMX_CMD_PTP;
      for (int axis = 0; axis < 6; ++axis) c.dfTarget[axis] = out(reach * (axis + 1) / 6.0);
      break;
  }
  return c;
}
// The newer build's cycle rig's moves, as this build queues them.
QUEUED_COMMAND CycleMove(PlannedMotion motion, int axes, bool back) {
  QUEUED_COMMAND c{};
  const double reach = back ? 0.0 : 40.0;
  for (int axis = 0; axis < 6; ++axis) {
    c.bAccType[axis] = c.bDecType[axis] = 1;
    // 300 / 4.9152 is about 61.04, rounded up to 62 steps.
    c.nAccSteps[axis] = c.nDecSteps[axis] = 62;  // 300 ms at 4.9152 ms
  }
  for (int axis = 0; axis < axes; ++axis) c.dfTarget[axis] = reach * (axis + 1) / 6.0;
  c.wSubCode = QMX_TARGET_ABSOLUTE;
  switch (motion) {
    case PlannedMotion::Line:
    // The cycle rig has no helix of its own; asking for one queues the line.
    case PlannedMotion::Helix:
      c.wCode = QMX_CMD_LINE;
      c.dfSpeed = 10.0;
      break;
    case PlannedMotion::Arc:
      c.wCode = QMX_CMD_ARC;
      c.dfSpeed = 10.0;
      // Clears the travel set above for X, Y and Z, so the circle closes on its start and only U,
      // V and W go out and back.
      c.dfTarget[0] = c.dfTarget[1] = c.dfTarget[2] = 0.0;
      c.dfCentre[0] = 50.0;
      c.nDirection = 1;
      c.wPlane = QMX_PLANE_XY;
      break;
    case PlannedMotion::PointToPoint:
    case PlannedMotion::Jog:
      c.wCode = motion == PlannedMotion::Jog ? QMX_CMD_JOG : QMX_CMD_PTP;
      c.dfSpeed = 50.0;
      break;
  }
  return c;
}

}  // namespace

struct OlderPlannerRig::Impl {
  std::shared_ptr<marvek_sim::Bus> bus;
  PlannedMotion motion;
  bool longMove = false;
  bool back = false;
  bool ok = false;
};

OlderPlannerRig::OlderPlannerRig(PlannedMotion motion, bool longMove) : impl_(std::make_unique<Impl>()) {
  impl_->motion = motion;
  impl_->longMove = longMove;
  impl_->bus = OpenGroups(6, impl_->ok);
}

// Close uninstalls the driver before the rig gives up its own hold on the bus.
OlderPlannerRig::~OlderPlannerRig() {
  Close();
  impl_->bus.reset();
}

bool OlderPlannerRig::ok() const { return impl_->ok; }

// The card's cycle does not run: the bench thread is the only one on the
// planner and the queues, and stands in for the output step.
void OlderPlannerRig::Step() {
  Library& l = L();
  // Both conditions are needed: a queued command may not have started yet, and an empty queue may
  // still have its last move running. Each move therefore starts from rest, one at a time.
  if (l.planner[0].bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) &&
      QueueIsEmpty(l.commandQueue[0])) {
    Enqueue(Command(impl_->motion, impl_->longMove, impl_->back), 0);
    impl_->back = !impl_->back;
  }
  planner::PlanGroupCycle(0, 0);
  PulseRecord taken;
  // Emptied on every step, or the records would pile up with no output step to take them.
  while (QueueRemove(l.pulseQueue[0], &taken) == kQueueDone) {
  }
  l.cycle[0].outputFlag.Store(0);  // every pulse out
}

bool OlderPlannerRig::refused() const { return L().planner[0].bErrorFlag.Load() != 0; }

struct OlderCycleRig::Impl {
  std::shared_ptr<marvek_sim::Bus> bus;
  PlannedMotion motion = PlannedMotion::Line;
  int axes = 0;
  int groups = 0;
  // One direction per group, so each group alternates on its own.
  std::vector<bool> back;
  bool ok = false;
};

OlderCycleRig::OlderCycleRig(int axes, PlannedMotion motion) : impl_(std::make_unique<Impl>()) {
  impl_->bus = OpenGroups(axes, impl_->ok);
  impl_->motion = motion;
  impl_->axes = axes;
  impl_->groups = (axes + 5) / 6;
  impl_->back.assign(static_cast<std::size_t>(impl_->groups), false);
  // Comes after the direction flags are sized, because Feed indexes them by group.
  Feed();
}

OlderCycleRig::~OlderCycleRig() {
  Close();
  impl_->bus.reset();
}

bool OlderCycleRig::ok() const { return impl_->ok; }
// Looks at group 0 alone, unlike refused(), which scans every group.
bool OlderCycleRig::running() const {
  return L().planner[0].bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Running);
}
bool OlderCycleRig::refused() const {
  for (int g = 0; g < impl_->groups; ++g)
    if (L().planner[g].bErrorFlag.Load() != 0) return true;
  return false;
}
// Does not refill the queues: the caller has to call Feed often enough that they do not run dry.
void OlderCycleRig::Tick() { impl_->bus->Advance(1); }

void OlderCycleRig::Feed() {
  Library& l = L();
  for (int g = 0; g < impl_->groups; ++g) {
    const int mapped = impl_->axes - g * 6 < 6 ? impl_->axes - g * 6 : 6;
    // Tops each group up to two commands, so one is waiting when the other ends. The flag flips
    // with every command queued, not with every call, which keeps out and back alternating however
    // many are added.
    while (l.queueCount[g].load() < 2) {
      Enqueue(CycleMove(impl_->motion, mapped, impl_->back[g]), g);
      impl_->back[g] = !impl_->back[g];
    }
  }
}

}  // namespace pelmor::bench
