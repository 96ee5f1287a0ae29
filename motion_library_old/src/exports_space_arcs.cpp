// Arcs through three points in space. Points that share the start's X, Y or
// Z go out as arcs in that coordinate plane.
#include <cmath>

#include "Pelmor.h"
#include "arc_building.h"
#include "cycle.h"
#include "library_state.h"
#include "motion_build.h"
#include "motion_common/export_guard.h"
#include "planner/machine_scale.h"
#include "planner/profile.h"
#include "planner/space_arc_direction.h"
#include "settings.h"

namespace pelmor {
namespace {

struct SpaceArc {
  double via[3];
};

// Feed limit and cycle period are loaded afresh on every call, and both ramp step counts become
// times through that same loaded period, so the values agree within one command.
planner::SpaceArcSettings SettingsOf(const GroupSettings& s, int group) {
  Library& l = L();
  planner::SpaceArcSettings a{};
  a.axes = kAxes;
  a.maxFeed = l.sysMaxSpeed.Load();
  a.period = l.interpPeriod.Load();
  a.stepLength = planner::StepLength(l.axisParams, l.groupTable[group]);
  std::int32_t acc = s.accSteps, dec = s.decSteps;
  a.accTime = planner::RampTimeFromSteps(acc, a.period);
  a.decTime = planner::RampTimeFromSteps(dec, a.period);
  return a;
}

// Lives on QueueSpaceArc's stack and is reached through MotionArgs::context, so the pointer is
// good only until that call returns.
struct SpaceArcFill {
  SpaceArc arc;
  int group;
};

// Serves as MotionArgs::fill. BuildMotionCommand runs such a step once rec.dfTarget is set and
// before targetPos advances, so targetPos is still the arc's start here and dfTarget its end.
std::int32_t FillSpaceArc(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const SpaceArcFill& c = *static_cast<const SpaceArcFill*>(context);
  double p0[3], via[3], end[3], centre[3], normal[3];
  for (int i = 0; i < 3; ++i) {
    p0[i] = s.targetPos[i];
    via[i] = ByTargetRule(s, c.arc.via[i], i);
    end[i] = rec.dfTarget[i];
  }
  // Three points in line fix no circle. The stamp records the cause, and the error return stops
  // the build before the record is pushed.
  if (ArcCentreFromThreePoints(p0, via, end, centre, normal) != 0) {
    s.errorStamp.Store(kCollinearStamp);
    return QMX_BAD_ARGUMENT;
  }
  for (int i = 0; i < 3; ++i) {
    rec.dfCentre[i] = centre[i];
    rec.geometry.dfVia[i] = via[i];
  }
  rec.wPlane = QMX_PLANE_SPACE;
  // Comes last because it is handed the record with its via point, centre and plane already filled
  // in.
  rec.nDirection = planner::SpaceArcDirectionForPlanner(rec, p0, SettingsOf(s, c.group));
  return QMX_OK;
}

// The checks every path export makes before it reads a target position.
std::int32_t CheckPathExport(int group, const double* values, int count) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  const GroupSettings& s = L().group[group];
  if (L().planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  // The negated comparison refuses a NaN feed as well as zero and negative ones.
  if (!(s.feedSpeed.Load() > 0.0)) return QMX_BAD_SPEED;
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return QMX_BAD_ARGUMENT;
  return FinishPendingAbort(group);
}

// `uvw` null: U, V, W stay at their target positions.
std::int32_t QueueSpaceArc(const double via[3], const double end[3], const double* uvw, int group) {
  // Absent U, V, W count as 0.0, so one finite check covers both forms of the call.
  const double values[9]{via[0], via[1], via[2], end[0], end[1], end[2],
                         uvw ? uvw[0] : 0.0, uvw ? uvw[1] : 0.0, uvw ? uvw[2] : 0.0};
  if (const std::int32_t r = CheckPathExport(group, values, 9)) return r;
  const GroupSettings& s = L().group[group];
  // Via and end on the start's coordinate of an axis: an arc in the plane normal to it.
  for (const Plane& plane : {kYZ, kZX, kXY}) {
    const int k = plane.normal;
    // The match is exact, after ByTargetRule: start Z 5 with via and end Z both coming out as 5
    // gives an XY arc, while 5.0001 in either rules that plane out. Points that match on two axes
    // take the first fitting plane in the list's order.
    if (ByTargetRule(s, end[k], k) == s.targetPos[k] && ByTargetRule(s, via[k], k) == s.targetPos[k])
      return QueueThreePoint(plane, via[plane.first], via[plane.second], end[plane.first], end[plane.second], uvw,
                             group);
  }
  const SpaceArcFill context{{{via[0], via[1], via[2]}}, group};
  MotionArgs a{};
  a.code = QMX_CMD_ARC;
  // Takes only X, Y and Z; uvw goes to QueueCurve separately, null included.
  for (int i = 0; i < 3; ++i) {
    a.takes[i] = true;
    a.values[i] = end[i];
    a.extra[i] = via[i];
  }
  a.fill = FillSpaceArc;
  a.context = &context;
  return QueueCurve(a, uvw, group);
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_ArcXYZUVW(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                                    double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double via[3]{viaX, viaY, viaZ}, end[3]{endX, endY, endZ}, uvw[3]{u, v, w};
    return QueueSpaceArc(via, end, uvw, group);
  });
}

PELMOR_API QMX_RESULT QMX_ArcXYZ(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                                 uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    const double via[3]{viaX, viaY, viaZ}, end[3]{endX, endY, endZ};
    return QueueSpaceArc(via, end, nullptr, group);
  });
}
