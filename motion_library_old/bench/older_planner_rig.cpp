#include "older_planner_rig.h"

#include <cstdint>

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
    for (int i = 0; i < 6; ++i) SetGroupChannel(g, i, i < n ? i : -1);
    cards[g].wCardType = QMX_CARD_PCI_6;
  }
  Library& l = L();
  l.sysMaxSpeed.Store(1000.0);
  ok = InitCore(5.0, cards, static_cast<std::uint16_t>(groups)) == 0;
  for (int g = 0; g < groups; ++g) l.group[g].feedSpeed.Store(50.0);
  return bus;
}

void Close() {
  CloseSystem();
  platform::kdrv::InstallKernelDriver(nullptr);
  ResetLibraryForTests();
}

void Enqueue(QUEUED_COMMAND c, int group) {
  QueueInsert(L().commandQueue[group], &c);
  L().planner[group].bStartReq.Store(kRaised);
}

QUEUED_COMMAND Command(PlannedMotion motion, bool longMove, bool back) {
  QUEUED_COMMAND c{};
  const double reach = longMove ? 1e5 : 2.0;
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
      for (int axis = 0; axis < 6; ++axis) c.dfTarget[axis] = out(reach * (axis + 1) / 6.0);
      break;
    case PlannedMotion::Arc:  // a full circle, with U, V, W along
      c.wCode = QMX_CMD_ARC;
      for (int axis = 3; axis < 6; ++axis) c.dfTarget[axis] = out(reach / 100);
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

OlderPlannerRig::~OlderPlannerRig() {
  Close();
  impl_->bus.reset();
}

bool OlderPlannerRig::ok() const { return impl_->ok; }

// The card's cycle does not run: the bench thread is the only one on the
// planner and the queues, and stands in for the output step.
void OlderPlannerRig::Step() {
  Library& l = L();
  if (l.planner[0].bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) &&
      QueueIsEmpty(l.commandQueue[0])) {
    Enqueue(Command(impl_->motion, impl_->longMove, impl_->back), 0);
    impl_->back = !impl_->back;
  }
  planner::PlanGroupCycle(0, 0);
  PulseRecord taken;
  while (QueueRemove(l.pulseQueue[0], &taken) == kQueueDone) {
  }
  l.cycle[0].outputFlag.Store(0);  // every pulse out
}

bool OlderPlannerRig::refused() const { return L().planner[0].bErrorFlag.Load() != 0; }

struct OlderCircleRig::Impl {
  std::shared_ptr<marvek_sim::Bus> bus;
  int groups = 0;
  bool ok = false;
};

OlderCircleRig::OlderCircleRig(int axes) : impl_(std::make_unique<Impl>()) {
  impl_->bus = OpenGroups(axes, impl_->ok);
  impl_->groups = (axes + 5) / 6;
  Feed();
}

OlderCircleRig::~OlderCircleRig() {
  Close();
  impl_->bus.reset();
}

bool OlderCircleRig::ok() const { return impl_->ok; }
bool OlderCircleRig::running() const {
  return L().planner[0].bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Running);
}
void OlderCircleRig::Tick() { impl_->bus->Advance(1); }

// A circle of radius 50 at 10 units/s: about 6400 cycles each.
void OlderCircleRig::Feed() {
  Library& l = L();
  for (int g = 0; g < impl_->groups; ++g) {
    if (!QueueIsEmpty(l.commandQueue[g]) ||
        l.planner[g].bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Running))
      continue;
    QUEUED_COMMAND circle{};
    circle.wCode = QMX_CMD_ARC;
    circle.wSubCode = QMX_TARGET_ABSOLUTE;
    circle.dfSpeed = 10.0;
    circle.dfCentre[0] = 50.0;
    circle.nDirection = 1;
    circle.wPlane = QMX_PLANE_XY;
    Enqueue(circle, g);
  }
}

}  // namespace pelmor::bench
