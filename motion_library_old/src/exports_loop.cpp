// Position-loop gains and error counts, pitch-compensation records and the
// in-position check.
#include <cstring>

#include "Pelmor.h"
#include "compensation.h"
#include "in_position.h"
#include "io_checks.h"
#include "motion_common/export_guard.h"
#include "posters.h"
#include "settings.h"

using namespace pelmor;
using namespace pelmor::io;

namespace pelmor {
// The check lives in a function-local static, so it is built on the first call and that
// construction is thread-safe. The exports below reach the same object through here to store the
// cycle limit and to read the last wait.
InPosCheck& InPos() {
  static InPosCheck check;
  return check;
}
}  // namespace pelmor

namespace {

using U16 = std::uint16_t;

// In-position on or off, queued as a command of the group: its index, or the
// queueing refusal.
std::int32_t QueueInPosCommand(std::uint16_t code, int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  // The lock is taken before the target and the next index are read, and it is held until the
  // command is queued, so another poster that takes it cannot slip a command in between.
  const PostersLock posters(group);
  if (!posters.Held()) return QMX_QUEUE_FULL;
  Library& l = L();
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  QUEUED_COMMAND rec{};
  rec.wCode = code;
  rec.wSubCode = QMX_TARGET_ABSOLUTE;
  // The record is marked absolute, so it carries the group's present target on all axes; left
  // zeroed, it would name position 0 instead.
  for (int i = 0; i < kAxes; ++i) rec.dfTarget[i] = l.group[group].targetPos[i];
  return EnqueueAtNextIndex(rec, group);
}

// In position, or on the way there: neither moving nor in a motion segment.
bool Settled(int group) {
  // Only status 0 is ruled out, so a dwelling group (status 3, as QMX_CheckDelay reads it) counts
  // as settled once bMotionDone is raised. A negative status would pass this half too, so callers
  // run CheckReadyGroup first.
  return GetMotionStatus(group) != 0 && L().planner[group].bMotionDone.Load() == kRaised;
}

}  // namespace

/* ---- pitch compensation ---- */
PELMOR_API QMX_RESULT QMX_SetCompParam(COMP_PARAM* record, U16 axis, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (axis >= kChannels || card >= kCards || !record) return QMX_BAD_ARGUMENT;
    // This call only stores the record; the tables are updated separately, by QMX_UpdateCompParam.
    StoreCompRecord(*record, card, axis);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_UpdateCompParam(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = Guard()) return r;
    return UpdateCompTables();
  });
}

/* ---- position loop ---- */
PELMOR_API QMX_RESULT QMX_SetPGain(U16 x, U16 y, U16 z, U16 u, U16 v, U16 w, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = OpenCard(card)) return r;
    const U16 gains[kAxes] = {x, y, z, u, v, w};
    Library& l = L();
    for (int i = 0; i < kAxes; ++i) {
      // Gains are held to 1..16384: 0 becomes 1, 500 stays 500 and 20000 becomes 16384. The caller
      // is not told of the change, but QMX_GetPGain reads back the held value.
      const U16 g = gains[i] == 0 ? 1 : (gains[i] > 16384 ? 16384 : gains[i]);
      l.pGain[AxisRecord(card, i)].Store(g);
    }
    // Posted after the loop, so that all the gains are in place before the request that refers to
    // them goes out.
    return PostHwRequest(HwRequest::PGains, card);
  });
}

PELMOR_API QMX_RESULT QMX_GetPGain(U16* x, U16* y, U16* z, U16* u, U16* v, U16* w, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = OpenCard(card)) return r;
    if (const std::int32_t r = Guard()) return r;
    U16* out[kAxes] = {x, y, z, u, v, w};
    // All pointers are checked before the first write, so a refused call leaves the caller's
    // variables untouched.
    for (U16* p : out)
      if (!p) return QMX_BAD_ARGUMENT;
    for (int i = 0; i < kAxes; ++i) *out[i] = L().pGain[AxisRecord(card, i)].Load();
    return QMX_OK;
  });
}

// Each channel's count from the group slot that drives it; unused channels read 0.
PELMOR_API QMX_RESULT QMX_GetErrorCount(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                        U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = Guard()) return r;
    if (const std::int32_t r = OpenCard(card)) return r;
    int32_t* out[kAxes] = {x, y, z, u, v, w};
    for (int32_t* p : out)
      if (!p) return QMX_BAD_ARGUMENT;
    std::int32_t counts[kChannels]{};
    Library& l = L();
    for (int g = 0; g < kGroups; ++g) {
      if (!IsUsable(g) || l.groupTable[g].card.Load() != card) continue;
      for (int s = 0; s < kAxes; ++s) {
        const int ch = l.groupTable[g].channel[s].Load();
        // Counts are kept by slot but reported by channel: if slot 0 of a group drives channel 3,
        // its count lands in counts[3] and comes out through u. Should two usable groups name the
        // same channel, the higher-numbered group's count stands.
        if (ValidChannel(ch)) counts[ch] = l.cycle[g].pclErrorCount[s].Load();
      }
    }
    for (int i = 0; i < kAxes; ++i) *out[i] = counts[i];
    return QMX_OK;
  });
}

/* ---- in-position check ---- */
PELMOR_API QMX_RESULT QMX_SetInPosCheckTime(U16 cycles, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // Stored at once rather than queued, unlike the switching on and off of the check.
    InPos().limitCycles[group].Store(cycles);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_EnableInPos(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return QueueInPosCommand(QMX_CMD_INPOS_ON, group); });
}

// Off for both the in-position check and blending (the planner takes the
// command so); the group's blending setting follows, so a blending read is true.
PELMOR_API QMX_RESULT QMX_DisableInPos(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const std::int32_t r = QueueInPosCommand(QMX_CMD_BLEND_OFF, group);
    // Changed only when the command was accepted; a refusal is negative and leaves the setting as
    // it was.
    if (r >= 0) L().group[group].blendEnabled = 0;
    return r;
  });
}

PELMOR_API QMX_RESULT QMX_SetInPosTolerance(U16 x, U16 y, U16 z, U16 u, U16 v, U16 w, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    const U16 t[kAxes] = {x, y, z, u, v, w};
    for (int i = 0; i < kAxes; ++i) L().inPosTolerance[group][i].Store(t[i]);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetInPosTolerance(U16* x, U16* y, U16* z, U16* u, U16* v, U16* w, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    U16* out[kAxes] = {x, y, z, u, v, w};
    for (U16* p : out)
      if (!p) return QMX_BAD_ARGUMENT;
    for (int i = 0; i < kAxes; ++i) *out[i] = L().inPosTolerance[group][i].Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetInPosStatus(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                         U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    uint8_t* out[kAxes] = {x, y, z, u, v, w};
    for (uint8_t* p : out)
      if (!p) return QMX_BAD_ARGUMENT;
    // The flags are written before the group is judged, so the caller gets them even when the
    // result is QMX_NOT_STOPPED.
    for (int i = 0; i < kAxes; ++i) *out[i] = L().cycle[group].inPosOut[i].Load();
    return Settled(group) ? QMX_OK : QMX_NOT_STOPPED;
  });
}

PELMOR_API QMX_RESULT QMX_GetInPosStableTime(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    if (!Settled(group)) return QMX_NOT_STOPPED;
    // The pulse stock setting is taken off the last wait: a wait of 30 with a stock of 8 gives 22.
    // A wait of 5 would give -3, which a caller would read as an error code, so anything below
    // zero is returned as 0.
    const std::int32_t stable = InPos().lastWait[group].Load() - static_cast<std::int32_t>(L().maxPulseStock.Load());
    return stable > 0 ? stable : 0;
  });
}
