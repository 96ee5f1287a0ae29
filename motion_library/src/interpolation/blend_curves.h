#pragma once
// The curves of the path blends, as plain functions of the blend's normalised
// time, so that their end conditions can be checked on their own.
namespace qmx {

// Line into line. The blended position is C + LeaveWeight(h) d + JoinWeight(h) e,
// with C the corner, d the vector from the corner back to the blend start, e
// the whole following line, h in [0, 1] over leaveHalf + joinHalf ms:
//   leaveHalf  half the deceleration of the line being left,
//   joinHalf   half the acceleration of the following line,
//   joinTime   the following line's equivalent time (its length / cruise speed).
// At h = 0 the point is the blend start, moving at the first line's speed;
// at h = 1 it stands where the following line ends its acceleration, moving
// at its cruise speed; the acceleration is zero at both ends. A weight whose
// time is not positive has nothing to scale and is 0.
inline double LeaveWeight(double h, double leaveHalf, double joinHalf) {
  if (!(leaveHalf > 0.0)) return 0.0;
  const double m = h - 1.0;
  return ((3.0 * h + 1.0) * h * joinHalf - ((3.0 * h + 2.0) * h + 1.0) * leaveHalf) * m * m * m / leaveHalf;
}

inline double JoinWeight(double h, double leaveHalf, double joinHalf, double joinTime) {
  if (!(joinTime > 0.0)) return 0.0;
  return (((3.0 * h - 8.0) * h + 6.0) * joinHalf - (3.0 * h - 4.0) * (h - 1.0) * leaveHalf) * h * h * h / joinTime;
}

// A cubic Bezier curve through its control points p0..p3 (one coordinate).
inline double Bezier(double t, double p0, double p1, double p2, double p3) {
  const double s = 1.0 - t;
  return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

}  // namespace qmx
