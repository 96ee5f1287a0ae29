// Line and point-to-point commands: every queueing export builds one record
// the same way.
#include <cmath>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_build.h"
#include "motion_common/export_guard.h"
#include "posters.h"
#include "settings.h"
#include "target_range.h"

namespace pelmor {

// Checks the arguments, completes the record, pushes it and only then advances the group's index
// and target position. Because that advance comes last, a command refused by a check, by fill or
// by the queue does not move the start of the next one. Returns the new command's index, or the
// error that stopped it.
std::int32_t BuildMotionCommand(const MotionArgs& a, QUEUED_COMMAND& rec, int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  // Held from before targetPos and nextCommandIndex are read until both are written back. Without
  // it two threads posting to one group could build from the same start and use the same index.
  const PostersLock posters(group);
  if (!posters.Held()) return QMX_QUEUE_FULL;
  Library& l = L();
  GroupSettings& s = l.group[group];
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  // Only path commands need a feed speed; point-to-point ones run on ptpSpeedRatio, so a feed of
  // zero does not block them.
  if (a.path && !(s.feedSpeed.Load() > 0.0)) return QMX_BAD_SPEED;
  // Values of axes not taken are skipped, as they never reach the record.
  for (int i = 0; i < kAxes; ++i)
    if (a.takes[i] && !std::isfinite(a.values[i])) return QMX_BAD_ARGUMENT;
  for (double v : a.extra)
    if (!std::isfinite(v)) return QMX_BAD_ARGUMENT;
  // Runs before the pending abort is finished and before the record is touched, so a refusal here
  // leaves both as they were.
  if (a.check)
    if (const std::int32_t r = a.check(s, a.context)) return r;
  // Has to precede the first read of nextCommandIndex and targetPos, so that the record builds on
  // whatever the finished abort leaves in them.
  if (const std::int32_t r = FinishPendingAbort(group)) return r;
  rec.wCode = a.code;
  // One field with two meanings: a feed speed for path commands, a speed ratio for point-to-point.
  rec.dfSpeed = a.path ? s.feedSpeed.Load() : s.ptpSpeedRatio;
  rec.nIndex = s.nextCommandIndex + 1;
  rec.wSubCode = QMX_TARGET_ABSOLUTE;
  // Each axis starts at its current target and only taken axes are replaced. With targets 10, 20,
  // 30 and only Y taken, X stays 10 and Z stays 30 in the record. The subcode is absolute because
  // ByTargetRule has already been applied.
  for (int i = 0; i < kAxes; ++i) {
    rec.dfTarget[i] = s.targetPos[i];
    if (!a.takes[i]) continue;
    rec.dfTarget[i] = ByTargetRule(s, a.values[i], i);
  }
  // Sees the finished end point in rec and the start still in s.targetPos; moving it below the
  // commit would make both the same point.
  if (a.fill)
    if (const std::int32_t r = a.fill(rec, s, a.context)) return r;
  if (!TargetsRepresentable(rec, group)) return QMX_BAD_ARGUMENT;
  const std::int32_t r = PushCommand(rec, group, !a.path);
  // Only a negative result is a refusal; the index and targets stay unchanged then.
  if (r < 0) return r;
  s.nextCommandIndex = rec.nIndex;
  // Copied from the record, not from a.values, so the next command starts from the target after
  // ByTargetRule and after fill.
  for (int i = 0; i < kAxes; ++i) s.targetPos[i] = rec.dfTarget[i];
  return rec.nIndex;
}

namespace {
// Sets neither check nor fill, so a straight move is decided by its code, its taken axes and their
// values alone.
std::int32_t QueueStraight(std::uint16_t code, bool path, const bool takes[6], const double values[6],
                           int group) {
  MotionArgs a{};
  a.code = code;
  a.path = path;
  for (int i = 0; i < kAxes; ++i) {
    a.takes[i] = takes[i];
    a.values[i] = values[i];
  }
  QUEUED_COMMAND rec{};
  return BuildMotionCommand(a, rec, group);
}
}  // namespace

// The axis indexes the local arrays without a test, so it must lie in 0 to kAxes - 1. Every code
// but QMX_CMD_PTP counts as a path command and therefore needs a feed speed.
std::int32_t BuildSingleAxis(std::uint16_t code, double value, int axis, int group) {
  bool takes[kAxes]{};
  double values[kAxes]{};
  takes[axis] = true;
  values[axis] = value;
  return QueueStraight(code, code != QMX_CMD_PTP, takes, values, group);
}

std::int32_t BuildSingleAxisLine(double value, int axis, int group) {
  return BuildSingleAxis(QMX_CMD_LINE, value, axis, group);
}

std::int32_t BuildSingleAxisPtP(double value, int axis, int group) {
  return BuildSingleAxis(QMX_CMD_PTP, value, axis, group);
}

// Takes all six axes, so a single non-finite value refuses the whole command.
std::int32_t BuildAllAxes(std::uint16_t code, const double values[6], int group) {
  const bool takes[kAxes]{true, true, true, true, true, true};
  return QueueStraight(code, code != QMX_CMD_PTP, takes, values, group);
}

}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_Line(double x, double y, double z, double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double values[kAxes]{x, y, z, u, v, w};
    return BuildAllAxes(QMX_CMD_LINE, values, group);
  });
}
// The single-axis exports differ only in the slot they pass: 0, 1, 2 for X, Y, Z and 3, 4, 5 for
// U, V, W.
PELMOR_API QMX_RESULT QMX_LineX(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisLine(value, 0, group); });
}
PELMOR_API QMX_RESULT QMX_LineY(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisLine(value, 1, group); });
}
PELMOR_API QMX_RESULT QMX_LineZ(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisLine(value, 2, group); });
}
PELMOR_API QMX_RESULT QMX_LineU(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisLine(value, 3, group); });
}
PELMOR_API QMX_RESULT QMX_LineV(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisLine(value, 4, group); });
}
PELMOR_API QMX_RESULT QMX_LineW(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisLine(value, 5, group); });
}
PELMOR_API QMX_RESULT QMX_LineUVW(double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const bool takes[kAxes]{false, false, false, true, true, true};
    // The zeros for X, Y, Z are placeholders; with takes false those axes keep their target
    // positions.
    const double values[kAxes]{0.0, 0.0, 0.0, u, v, w};
    return QueueStraight(QMX_CMD_LINE, true, takes, values, group);
  });
}

PELMOR_API QMX_RESULT QMX_PtP(double x, double y, double z, double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double values[kAxes]{x, y, z, u, v, w};
    return BuildAllAxes(QMX_CMD_PTP, values, group);
  });
}
PELMOR_API QMX_RESULT QMX_PtPX(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisPtP(value, 0, group); });
}
PELMOR_API QMX_RESULT QMX_PtPY(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisPtP(value, 1, group); });
}
PELMOR_API QMX_RESULT QMX_PtPZ(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisPtP(value, 2, group); });
}
PELMOR_API QMX_RESULT QMX_PtPU(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisPtP(value, 3, group); });
}
PELMOR_API QMX_RESULT QMX_PtPV(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisPtP(value, 4, group); });
}
PELMOR_API QMX_RESULT QMX_PtPW(double value, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return BuildSingleAxisPtP(value, 5, group); });
}
