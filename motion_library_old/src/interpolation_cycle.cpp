// The cycle: user routine, limit poll, planner passes, FIFO stocks.
#include <cmath>

#include "cycle.h"
#include "driver_calls.h"
#include "library_state.h"
#include "limit_rules.h"

namespace pelmor {
namespace {

int FirstMappedChannel(int group) {
  const GroupSlotMap& m = L().groupTable[group];
  for (int i = 0; i < kAxes; ++i)
    if (ValidChannel(m.channel[i].Load())) return m.channel[i].Load();
  return -1;
}

// The most records any mapped axis of the group still holds on the card. The
// other channels are read only while the first one has run dry and the group
// is not yet drained: every cycle hands all of them one record together, so
// they can only lag the first while the last records leave.
int GroupStockLeft(int group, int card, short firstStock) {
  const Library& l = L();
  int most = firstStock;
  if (most > 0 || l.cycle[group].fifoState.Load() == static_cast<std::uint8_t>(FifoState::Drained)) return most;
  for (int i = 0; i < kAxes && most == 0; ++i) {
    const int ch = l.groupTable[group].channel[i].Load();
    if (!ValidChannel(ch)) continue;
    short stock = 0;
    Cards().DdaGetStockCount(static_cast<std::uint16_t>(ch), &stock, static_cast<std::uint16_t>(card));
    most = stock;
  }
  return most;
}

std::uint8_t NextFifoState(std::uint8_t state, int stock) {
  if (stock > 0) return static_cast<std::uint8_t>(FifoState::Holding);
  if (state == static_cast<std::uint8_t>(FifoState::Holding)) return static_cast<std::uint8_t>(FifoState::EmptyOnce);
  return static_cast<std::uint8_t>(FifoState::Drained);
}

void UpdateMoveDirection() {
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    const int card = l.groupTable[g].card.Load();
    if (!ValidCard(card)) continue;
    for (int i = 0; i < kAxes; ++i) {
      const int ch = l.groupTable[g].channel[i].Load();
      if (!ValidChannel(ch)) continue;
      CardAxis& a = l.axis[AxisRecord(card, ch)];
      int count = a.outputPulseCount.Load();
      const int before = count;
      Cards().DdaGetOutputPulse(static_cast<std::uint16_t>(ch), &count, static_cast<std::uint16_t>(card));
      a.outputPulseCount.Store(count);
      const bool reversed = a.direction != 0;
      if (count > before) a.axisMoveDir = reversed ? 1 : 2;
      else if (count < before) a.axisMoveDir = reversed ? 2 : 1;
      else a.axisMoveDir = 0;
    }
  }
}

void LimitStop(int card, int j) {
  Library& l = L();
  CardAxis& a = l.axis[AxisRecord(card, j)];
  if (!LimitStops(l.limitCheckMode.Load(), a.limitHitState, a.axisMoveDir)) return;
  short n = 0;
  Cards().DdaGetStockCount(static_cast<std::uint16_t>(j), &n, static_cast<std::uint16_t>(card));
  if (n <= 0) return;
  if (l.systemState.Load() == static_cast<std::uint8_t>(SystemState::Homing) && a.homeMode == 16) return;
  Cards().DdaEraseFifoCmd(static_cast<std::uint16_t>(j), static_cast<std::uint16_t>(n),
                          static_cast<std::uint16_t>(card));
  for (int i = 0; i < n; ++i) SendAxisPulse(static_cast<std::uint16_t>(j), 0, static_cast<std::uint16_t>(card));
}

void PollLimits() {
  Library& l = L();
  const int interval = LimitPollInterval(l.cyclePeriod.Load());
  if (++l.limitPollCounter < interval) return;
  l.limitPollCounter = 0;
  UpdateMoveDirection();
  for (int k = 0; k < l.cardListCount; ++k) {
    const int card = l.cardListNumber[k];
    std::uint32_t bits = 0;
    Cards().LioGetLdiInput(&bits, static_cast<std::uint16_t>(card));
    for (int j = 0; j < kChannels; ++j) {
      CardAxis& a = l.axis[AxisRecord(card, j)];
      a.upLimitState.Store(((bits >> j) & 1u) == a.upSensorMode ? 1 : 0);
      a.downLimitState.Store(((bits >> DownSwitchBit(l.cardType[k], j)) & 1u) == a.downSensorMode ? 1 : 0);
      // Kept while the check is off too: a switch already pressed when the
      // check is turned on holds back the sums toward it from the first cycle.
      a.limitHitState = LimitHit(a.upSensorMode, a.upLimitState.Load(), a.downSensorMode, a.downLimitState.Load());
    }
  }
  if (l.limitCheckMode.Load() == 0 || l.limitSuppress != 0) return;
  for (int k = 0; k < l.cardListCount; ++k)
    for (int j = 0; j < kChannels; ++j) LimitStop(l.cardListNumber[k], j);
}

// Marks the counter copies as changing for as long as a cycle runs.
class CountersChanging {
 public:
  CountersChanging() { L().countersSequence.FetchAdd(1); }
  ~CountersChanging() { L().countersSequence.FetchAdd(1); }
  CountersChanging(const CountersChanging&) = delete;
  CountersChanging& operator=(const CountersChanging&) = delete;
};

}  // namespace

void InterpolationCycle(int fromTimer) {
  const CountersChanging changing;
  Library& l = L();
  std::uint16_t threshold = l.maxPulseStock.Load();
  int passes = 2;
  l.cycleSeen.Store(1);
  if (auto routine = l.userCycleRoutine.Load()) routine();
  l.simStepFlag.Store(0);
  if (l.kernelReady.Load() == static_cast<std::uint8_t>(Kernel::NotReady)) return;
  ++l.cycleStamp;
  PollLimits();
  const double period = l.cyclePeriod.Load();
  if (fromTimer == 0) {
    if (l.systemState.Load() == static_cast<std::uint8_t>(SystemState::Homing)) threshold = 3;
  } else if (period != 0.0) {
    passes = 2 + static_cast<int>(std::trunc(5.0 / period)) + (period < 0.25 ? 1 : 0);
  }
  for (int p = 0; p < passes; ++p) {
    for (int k = 0; k < l.activeGroupCount; ++k) {
      const int g = l.activeGroupList[k];
      const int card = l.groupTable[g].card.Load();
      const int ch = FirstMappedChannel(g);
      if (!ValidCard(card) || ch < 0) continue;
      short stock = 0;
      Cards().DdaGetStockCount(static_cast<std::uint16_t>(ch), &stock, static_cast<std::uint16_t>(card));
      // Each group's FIFO state follows all of its own channels: drained only
      // once every axis has output its last count.
      if (p == 0)
        l.cycle[g].fifoState.Store(NextFifoState(l.cycle[g].fifoState.Load(), GroupStockLeft(g, card, stock)));
      if (stock < threshold) {
        PlanGroupCycle(g, p);
        ServiceStep();
      }
    }
  }
  for (int k = 0; k < l.cardListCount; ++k) {
    const int card = l.cardListNumber[k];
    for (int j = 0; j < kChannels; ++j) {
      short stock = 0;
      const int done = Cards().DdaGetStockCount(static_cast<std::uint16_t>(j), &stock,
                                                static_cast<std::uint16_t>(card));
      l.axis[AxisRecord(card, j)].stockCount.Store(done ? static_cast<std::uint16_t>(stock) : 0);
    }
  }
}

void SimulationCycle() {
  Library& l = L();
  // Simulated cycles never run beside the card's.
  if (l.cycleActive) return;
  if (l.kernelReady.Load() != static_cast<std::uint8_t>(Kernel::Ready) && !l.simStepFlag.Load()) return;
  const CountersChanging changing;
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < l.activeGroupCount; ++k) PlanGroupCycle(l.activeGroupList[k], 0);
    ServiceStep();
  }
}

int SendAxisPulse(std::uint16_t axis, std::int32_t pulses, std::uint16_t card) {
  if (L().kernelReady.Load() != static_cast<std::uint8_t>(Kernel::Ready)) return 0;
  return Cards().DdaSendPulse(axis, pulses, card);
}

}  // namespace pelmor
