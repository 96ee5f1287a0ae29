/*
 * Opens and closes the motion system and keeps the table that says which card channels each group
 * drives. Opening applies defaults, checks cards and groups, opens the cards, waits until the
 * cycle is seen running and then starts the kernel; closing takes down the cards first and the
 * kernel after them. The group table and the simulation mode can be changed only while the system
 * is closed, because the running cycle works from them. An object with static lifetime closes the
 * system at program exit.
 */
#include "system_lifecycle.h"

#include <cmath>
#include <mutex>

#include "conversions.h"
#include "default_axis_record.h"
#include "interpolators.h"
#include "kernel.h"
#include "lookups.h"
#include "motion_common/card_access.h"
#include "motion_common/interrupt_context.h"
#include "motion_control.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "system_open.h"

namespace qmx {
namespace {

// Either flag alone counts as busy, so a system that is only partly up still refuses changes and
// can still be closed.
bool SystemBusy() { return State().systemOpen.Load() || State().kernelReady.Load(); }

void ApplyGroupDefaults(std::int32_t periodMs) {
  LibraryState& s = State();
  // A default ramp lasts 300 ms, rounded up to whole steps: a period of 7 ms gives ceil(42.86) =
  // 43 steps, one of 50 ms gives 6. The period must not be 0; InitSystem admits 1 to 50.
  const std::int32_t steps = static_cast<std::int32_t>(std::ceil(300.0 / periodMs));
  for (int g = 0; g < kGroups; ++g) {
    GroupSettings& settings = s.groups[g];
    if (IsGroupDefined(g)) {
      settings.accShape.Store(1);
      settings.decShape.Store(1);
      settings.accSteps.Store(steps);
      settings.decSteps.Store(steps);
      for (int axis = 0; axis < kAxes; ++axis) {
        settings.ptpAccShape[axis].Store(1);
        settings.ptpDecShape[axis].Store(1);
        settings.ptpAccSteps[axis].Store(steps);
        settings.ptpDecSteps[axis].Store(steps);
      }
    }
  }
  // Unlike the ramps above, these values are reset for undefined groups too. The zeroed target is
  // the start that the first relative command builds on.
  for (GroupSettings& settings : s.groups) {
    settings.ptpRatio.Store(1.0);
    settings.feedSpeed.Store(1.0);
    settings.unitFactor.Store(1.0);
    settings.errorSlot.Store(0);
    settings.blendCheck.Store(0);
    settings.absolute.Store(1);
    for (Shared<double>& t : settings.target) t.Store(0.0);
  }
}

void ApplyRecordDefaults() {
  LibraryState& s = State();
  for (int slot = 0; slot < kAxisRecords; ++slot) {
    // A record the user has set keeps all its values, even across repeated openings.
    if (s.userMark[slot] == kUserSetMark) continue;
    MACH_PARAM& r = s.axisRecords[slot];
    // The fields a default sets; the rest of the record stays as it is.
    const MACH_PARAM d = DefaultAxisRecord();
    r.wDirection = d.wDirection;
    r.wRPM = d.wRPM;
    r.dwPPR = d.dwPPR;
    r.dfPitch = d.dfPitch;
    r.dfGearRatio = d.dfGearRatio;
    r.dfHighLimit = d.dfHighLimit;
    r.dfLowimit = d.dfLowimit;
    r.dfHighLimitMargin = d.dfHighLimitMargin;
    r.dfLowLimitMargin = d.dfLowLimitMargin;
    r.wPulseMode = d.wPulseMode;
    r.wPulseWidth = d.wPulseWidth;
    r.wCommandMode = d.wCommandMode;
    r.HomeConfig = d.HomeConfig;
    r.EncoderConfig.wInputRate = d.EncoderConfig.wInputRate;
    r.wOverTravelUpSensorMode = d.wOverTravelUpSensorMode;
    r.wOverTravelDownSensorMode = d.wOverTravelDownSensorMode;
  }
}

// PCI entries need only a known type. ISA entries must also give an address from 0x200 to 0x3F0
// and one of the listed interrupt lines; any other type is refused.
bool CardEntryValid(const CARD_CONFIG& c) {
  if (c.wCardType == QMX_CARD_PCI_4 || c.wCardType == QMX_CARD_PCI_6) return true;
  if (c.wCardType != QMX_CARD_ISA_4 && c.wCardType != QMX_CARD_ISA_6) return false;
  const std::uint16_t irq = c.wIRQ;
  return c.wAddress >= 0x200 && c.wAddress <= 0x3F0 &&
         (irq == 3 || irq == 5 || irq == 7 || irq == 10 || irq == 11 || irq == 12 || irq == 15);
}

// Every listed group must lie on a listed card, within the card's channels, and
// its axis records must convert between units and pulses.
bool GroupsUsable(const CardSetup& setup, bool openByGroups) {
  LibraryState& s = State();
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    const int card = s.groupTable.group[g].card;
    // Opening by groups passes no card list (the count is 0), and simulation needs no cards, so
    // neither can be held against the list. The scaling check below applies in every mode.
    const bool checkCards = !openByGroups && !s.simulationMode.Load();
    // With one card listed, only groups on card 0 pass.
    if (checkCards && card >= setup.count) return false;
    for (int axis = 0; axis < kAxes; ++axis) {
      const int channel = s.groupTable.group[g].channel[axis];
      if (channel < 0) continue;
      if (checkCards && channel >= AxisCountOfType(setup.type[card])) return false;
      if (!RecordScalable(s.axisRecords[card * kChannels + channel])) return false;
    }
  }
  return true;
}

// A change of the cycle counter is the proof that the cycle runs. The counter is read before the
// limit is tested, so a limit of N allows N sleeps and N + 1 looks, and a cycle arriving during
// the last sleep still counts.
bool WaitForFirstCycle() {
  LibraryState& s = State();
  const std::uint32_t start = s.cycleCounter.Load();
  const int limit = PollLimit();
  for (int poll = 0; s.cycleCounter.Load() == start; ++poll) {
    if (poll == limit) return false;
    platform::SleepMs(1);
  }
  return true;
}

}  // namespace

// QMX_BAD_ARGUMENT means refused input, QMX_FAILED a system already up or cards that did not
// start. The steps build on each other: groups are listed before they are checked, and their axes
// resolved before the cards open and the cycle can run.
std::int32_t InitSystem(std::int32_t periodMs, const CARD_CONFIG* cards, std::uint16_t count, bool openByGroups) {
  LibraryState& s = State();
  // A null card table is accepted only with a count of 0.
  if (periodMs < 1 || periodMs > 50 || count > kCards || (count > 0 && !cards)) return QMX_BAD_ARGUMENT;
  if (SystemBusy()) return QMX_FAILED;
  ApplyGroupDefaults(periodMs);
  ApplyRecordDefaults();

  CardSetup setup;
  setup.periodAsked = periodMs;
  setup.count = openByGroups ? 0 : count;
  for (int i = 0; i < setup.count; ++i) {
    if (!CardEntryValid(cards[i])) return QMX_BAD_ARGUMENT;
    setup.type[i] = cards[i].wCardType;
  }

  // The first listed card decides how many channels a default group may span; without a list, or
  // in simulation, it is the full channel count.
  const int defaultChannels = (setup.count > 0 && !s.simulationMode.Load()) ? AxisCountOfType(setup.type[0]) : kChannels;
  const bool madeDefault = ListDefinedGroups(defaultChannels);
  // The group made here was not defined when the defaults were applied.
  if (madeDefault) ApplyGroupDefaults(periodMs);
  if (!GroupsUsable(setup, openByGroups)) {
    // The default group sits in slot 0. It is taken back so that a refused opening does not leave
    // behind a group the caller never created.
    if (madeDefault) {
      s.groupInUse[0] = 0;
      s.groupTable.state[0] = -1;
    }
    s.groupCount = 0;
    return QMX_BAD_ARGUMENT;
  }

  ResolveGroupAxes();
  // Held until the return. CloseSystem takes the same lock before it takes anything down.
  std::unique_lock simulation(s.simulationStep);
  if (OpenCards(setup, openByGroups) <= 0.0) {
    CloseCards();
    return QMX_FAILED;
  }
  // Real cards must show a running cycle before the kernel is started; simulation has no card
  // interrupt to wait for.
  if (!s.simulationMode.Load() && !WaitForFirstCycle()) {
    CloseCards();
    platform::ShowMessage(kCannotOpenCaption, kCannotOpenText);
    return QMX_FAILED;
  }
  s.cycleCallbackInstalled.Store(1);

  KernelStart(s.systemMaxSpeed.Load());
  // Each opening numbers commands from 0 again and drops resync and abort requests left from an
  // earlier run.
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    s.groups[g].commandCounter.Store(0);
    s.groups[g].resyncMask.Store(0);
    s.groups[g].abortWithDeceleration.Store(0);
    SetPtpRatio(g, 10.0);
  }
  // Covers only cards from the caller's list, so it does nothing when the system was opened by
  // groups.
  for (std::uint16_t card = 0; card < setup.count; ++card)
    if (IsCardOpen(card)) Cards().LioDisablePrdy(card);
  return QMX_OK;
}

std::int32_t CloseSystem() {
  if (motion_common::OnInterruptThread()) return QMX_FAILED;  // closing would wait for this very thread
  LibraryState& s = State();
  // Closing a closed system succeeds, so the close at program exit does no harm after an explicit
  // one.
  if (!SystemBusy()) return QMX_OK;
  std::unique_lock simulation(s.simulationStep);
  // The cards go first because their interrupt threads run the cycle, which uses what
  // KernelRelease gives up.
  CloseCards();
  KernelRelease();
  return QMX_OK;
}

// Takes the lowest free slot and returns its number. A channel of -1 leaves that axis unused, as
// in {0, 1, -1, -1, -1, -1}, but at least one must be given. All checks come before the slot is
// claimed, so a refusal changes nothing.
std::int32_t CreateGroup(const std::int32_t channels[6], std::int32_t card) {
  LibraryState& s = State();
  if (SystemBusy()) return QMX_FAILED;
  if (card < 0 || card >= kCards) return QMX_BAD_ARGUMENT;
  bool any = false;
  for (int axis = 0; axis < kAxes; ++axis) {
    const std::int32_t ch = channels[axis];
    if (ch < -1 || ch >= kChannels) return QMX_BAD_ARGUMENT;
    if (ch < 0) continue;
    any = true;
    // Comparing with the earlier axes is enough to find each pair: in {0, 1, 0, ...} axis 2 meets
    // axis 0.
    for (int other = 0; other < axis; ++other)
      if (channels[other] == ch) return QMX_BAD_ARGUMENT;
    if (FindGroupOfChannel(card, ch, nullptr) >= 0) return QMX_BAD_ARGUMENT;
  }
  if (!any) return QMX_BAD_ARGUMENT;
  for (int g = 0; g < kGroups; ++g) {
    if (s.groupInUse[g]) continue;
    s.groupInUse[g] = 1;
    s.groupTable.state[g] = 0;
    s.groupTable.group[g].card = card;
    for (int axis = 0; axis < kAxes; ++axis) s.groupTable.group[g].channel[axis] = channels[axis];
    return g;
  }
  return QMX_NO_FREE_GROUP;
}

// Frees the slot for a later CreateGroup. Closing a group that was not defined also returns
// QMX_OK.
std::int32_t CloseGroup(std::uint16_t group) {
  if (SystemBusy()) return QMX_FAILED;
  if (group >= kGroups) return QMX_BAD_ARGUMENT;
  State().groupTable.state[group] = -1;
  State().groupInUse[group] = 0;
  return QMX_OK;
}

std::int32_t CloseAllGroups() {
  if (SystemBusy()) return QMX_FAILED;
  for (std::uint16_t g = 0; g < kGroups; ++g) CloseGroup(g);
  return QMX_OK;
}

// The whole table is checked before anything changes, so a refused table
// leaves both the library's groups and the caller's table as they were.
std::int32_t SetGroupConfig(GROUP_CONFIG* table) {
  if (SystemBusy()) return QMX_FAILED;
  if (!table) return QMX_BAD_ARGUMENT;
  // Shared by all groups of the table, so it catches a channel used twice within one group as well
  // as one claimed by two groups.
  bool used[kCards][kChannels]{};
  for (int g = 0; g < kGroups; ++g) {
    // State 0 marks a defined group; the contents of other entries are not checked, as they are
    // overwritten below.
    if (table->state[g] != 0) continue;
    const std::int32_t card = table->group[g].card;
    if (card < 0 || card >= kCards) return QMX_BAD_ARGUMENT;
    for (int axis = 0; axis < kAxes; ++axis) {
      const std::int32_t ch = table->group[g].channel[axis];
      if (ch == -1) continue;
      if (ch < 0 || ch >= kChannels || used[card][ch]) return QMX_BAD_ARGUMENT;
      used[card][ch] = true;
    }
  }
  LibraryState& s = State();
  for (int g = 0; g < kGroups; ++g) {
    const bool defined = table->state[g] == 0;
    s.groupInUse[g] = defined ? 1 : 0;
    if (defined) continue;
    // Undefined entries are set to -1 in the caller's table too, before it is copied, so both
    // tables end up equal.
    table->state[g] = -1;
    table->group[g].card = -1;
    for (std::int32_t& ch : table->group[g].channel) ch = -1;
  }
  s.groupTable = *table;
  return QMX_OK;
}

// Switching modes under an open system would leave its cards or its cycle
// behind, so the mode changes only while the system is closed.
void SetSimulation(bool on) {
  if (SystemBusy()) return;
  State().simulationMode.Store(on ? 1 : 0);
}

namespace {
// A program may end while its axes move, without closing the system. The
// cards' interrupt threads must stop before the library state goes away, or
// the cycle would run on freed memory. Constructed after the state, the card
// access and the interpolators the cycle uses (its constructor asks for them),
// so destroyed before them.
struct CloseAtExit {
  CloseAtExit() {
    State();
    motion_common::DriverCards();
    DefaultInterpolators();
  }
  ~CloseAtExit() { CloseSystem(); }
};
CloseAtExit g_closeAtExit;
}  // namespace

}  // namespace qmx
