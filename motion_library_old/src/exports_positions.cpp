// Position reads and position definitions.
#include <thread>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

namespace {

// Reads a cycle may meet before the read gives up.
constexpr int kCountersReadAttempts = 1000;

// Runs `read` until no cycle ran while it did, so every axis comes from the
// same cycle (on the cycle's own thread they stand still); false when cycles
// kept meeting it.
template <class Read>
bool ReadOfOneCycle(Read read) {
  if (OnCycleThread()) {
    read();
    return true;
  }
  const Shared<std::uint32_t>& sequence = L().countersSequence;
  for (int attempt = 0; attempt < kCountersReadAttempts; ++attempt) {
    const std::uint32_t before = sequence.Load();
    // An odd count means a cycle is in progress, so nothing is read. With 8 before and 8 after,
    // the values belong together; 8 before and 10 after means a cycle ran in between, and the read
    // is repeated. `read` can therefore run several times and must overwrite whatever an earlier
    // pass left.
    if ((before & 1u) == 0) {
      read();
      if (sequence.Load() == before) return true;
    }
    std::this_thread::yield();  // a cycle is running; it takes microseconds
  }
  // What the last pass left in the caller's variables may mix two cycles, so callers must drop it
  // on false.
  return false;
}

// Pulse position of a slot: the card's output counter plus the group's offset
// (or the library's own count in place of the counter).
bool SlotPulses(int group, int slot, bool reference, std::int32_t& pulses, const CardAxis** axis) {
  const Library& l = L();
  const int card = l.groupTable[group].card.Load();
  const int ch = l.groupTable[group].channel[slot].Load();
  // An unmapped slot returns false with `pulses` and `axis` untouched; the callers decide what
  // such a slot reads as.
  if (!ValidCard(card) || !ValidChannel(ch)) return false;
  const CardAxis& a = l.axis[AxisRecord(card, ch)];
  const std::int32_t base = reference ? l.cycle[group].refPosOffset[slot].Load() : a.outputPulseCount.Load();
  // The sum is formed unsigned because signed overflow is undefined in C++; 2147483647 plus 1
  // wraps to -2147483648.
  pulses = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     static_cast<std::uint32_t>(l.cycle[group].groupCounter[slot].Load()));
  *axis = &a;
  return true;
}

// Clears the outputs before the first check, so a failed call leaves 0.0 behind each non-null
// pointer. Raw pulses are gathered inside the guarded read and converted after it, which keeps the
// stretch a cycle can disturb short.
std::int32_t Positions(double* const (&out)[kAxes], int group, bool reference) {
  for (double* p : out)
    if (p) *p = 0.0;
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  for (double* p : out)
    if (!p) return QMX_BAD_ARGUMENT;
  const Library& l = L();
  std::int32_t pulses[kAxes]{};
  const CardAxis* axes[kAxes]{};
  const bool read = ReadOfOneCycle([&] {
    // The null must be written on failure, because an earlier pass may have left a pointer for
    // this slot.
    for (int i = 0; i < kAxes; ++i)
      if (!SlotPulses(group, i, reference, pulses[i], &axes[i])) axes[i] = nullptr;
  });
  if (!read) return QMX_TIMEOUT;
  for (int i = 0; i < kAxes; ++i) {
    const CardAxis* a = axes[i];
    // A slot without a card axis keeps the 0.0 set at the top, and the call still succeeds.
    if (!a) continue;
    // 10000 pulses with pitch 5, ppr 2000 and gearRatio 1 give 25 at unitFactor 1, and about 0.984
    // at 25.4. A direction of 1 turns 25 into -25.
    double units = pulses[i] * a->pitch / (a->ppr * l.group[group].unitFactor * a->gearRatio);
    *out[i] = a->direction == 1 ? -units : units;
  }
  return QMX_OK;
}

}  // namespace

PELMOR_API QMX_RESULT QMX_GetCurPos(double* x, double* y, double* z, double* u, double* v, double* w,
                                    uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Positions({x, y, z, u, v, w}, group, false);
  });
}

PELMOR_API QMX_RESULT QMX_GetCurRefPos(double* x, double* y, double* z, double* u, double* v, double* w,
                                       uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Positions({x, y, z, u, v, w}, group, true);
  });
}

// Returns raw counts: pitch, gear ratio, unit factor and direction sign are not applied.
PELMOR_API QMX_RESULT QMX_GetPulsePos(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                      uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    int32_t* out[kAxes] = {x, y, z, u, v, w};
    for (int32_t* p : out)
      if (p) *p = 0;
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    for (int32_t* p : out)
      if (!p) return QMX_BAD_ARGUMENT;
    // Pulses go to a local array first, so the caller's variables stay 0 on a timeout and never
    // hold a mixed read.
    std::int32_t pulses[kAxes]{};
    const bool read = ReadOfOneCycle([&] {
      for (int i = 0; i < kAxes; ++i) {
        const CardAxis* a = nullptr;
        if (!SlotPulses(group, i, false, pulses[i], &a)) pulses[i] = 0;
      }
    });
    if (!read) return QMX_TIMEOUT;
    for (int i = 0; i < kAxes; ++i) *out[i] = pulses[i];
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_DefineOrigin(uint16_t slot, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    if (slot >= kAxes || !IsUsable(group)) return QMX_NO_GROUP;
    Library& l = L();
    if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
    // A group whose status is not 1 is turned away before AbortMotion is reached.
    if (GetMotionStatus(group) != 1) return QMX_NOT_STOPPED;
    if (const std::int32_t r = AbortMotion(group)) return r;
    if (!ValidCard(l.groupTable[group].card.Load()) || !ValidChannel(l.groupTable[group].channel[slot].Load()))
      return QMX_BAD_ARGUMENT;
    // The cycle owns the counters and positions: it clears them itself.
    if (const std::int32_t r =
            PostPositionRequest(group, static_cast<std::uint8_t>(PositionRequest::DefineOrigin), slot))
      return r;
    // Cleared once the request has succeeded, so a failed request leaves the queue-side target as
    // it was.
    l.group[group].targetPos[slot] = 0.0;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_RedefineCoord(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return AbortMotion(group); });
}

// Sets the queue-side target of one of X, Y, Z to where the axis is; 1 when done.
PELMOR_API QMX_RESULT QMX_SetPosHere(uint16_t axis, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    if (axis >= 3) return QMX_NO_GROUP;
    double pos[kAxes]{};
    if (const std::int32_t r = Positions({&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5]}, group, false)) return r;
    GroupSettings& s = L().group[group];
    // Positions divided by unitFactor, and targetPos is kept without that division: a reading of 2
    // at factor 25.4 is stored as 50.8.
    s.targetPos[axis] = pos[axis] * s.unitFactor;
    return 1;
  });
}

PELMOR_API QMX_RESULT QMX_DefinePosHere(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    if (GetMotionStatus(group) != 1) return QMX_NOT_STOPPED;
    // The flag is raised and not waited on, so QMX_OK means the request was made, not that it was
    // carried out.
    L().cycle[group].definePosReq.Store(kRaised);
    return QMX_OK;
  });
}
